#pragma once
// A small basin filled by hand as the ranking, the outlets, the sub-watershed
// extraction and the trimming leave it: yyy, xxx, na and naa in the ranking's
// numbering; rank_2d, next_2d, newrank and newnext in the new numbering, 0 at
// dropped cells; frac_2d 0 at every cell without a new downstream cell.
#include <vector>

#include "zal/run.hpp"

namespace testing_zal {

// One ranked cell, listed in the order of the ranking (old rank 1 first).
struct RankedCell {
  int row, col;
  float elv;
  float frac;   // basin fraction (square metres)
  int newrank;  // 0 when dropped
  int newnext;  // new rank of the downstream cell, 0 when none
  int reach = 0;
};

inline void fill_basin(zal::Store& s, int rows, int cols, int naa, const std::vector<RankedCell>& cells) {
  s.ycount = rows;
  s.xcount = cols;
  zal::allocate_area17(s);
  s.na = static_cast<int>(cells.size());
  s.naa = naa;
  for (std::size_t n = 1; n <= cells.size(); ++n) {
    const RankedCell& c = cells[n - 1];
    s.yyy(n) = c.row;
    s.xxx(n) = c.col;
    s.elv_2d(c.row, c.col) = c.elv;
    s.frac_2d(c.row, c.col) = c.frac;
    s.rank_2d(c.row, c.col) = c.newrank;
    s.next_2d(c.row, c.col) = c.newnext;
    s.ireach_2d(c.row, c.col) = c.reach;
    s.newrank(n) = c.newrank;
    s.newnext(n) = c.newnext;
  }
}

}  // namespace testing_zal
