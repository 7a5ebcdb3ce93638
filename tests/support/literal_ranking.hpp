#pragma once
// The cell ranking done the slow way: find the highest value left (starting
// from 0, so nothing at or below 0 and no NaN is ever found), number every
// cell that holds exactly that value, row by row from the south and west to
// east within a row, set those cells to 0 and start again, until nothing above
// 0 is left. Cells whose basin area is 0 or less are counted as they are
// numbered. It makes two sweeps of the grid per distinct elevation: the
// reference the sorted ranking must match, and the baseline of its benchmark.
#include <cstdint>
#include <vector>

#include "store/grid.hpp"

namespace testing_zal {

struct LiteralRanking {
  std::vector<std::int32_t> yyy, xxx;  // rank n at entry n - 1
  zal::Grid<std::int32_t> rank;        // 0 for a cell not ranked
  zal::Grid<float> dummy;              // the work copy of the elevations afterwards
  std::int32_t na = 0;
  std::int32_t naa = 0;
};

inline LiteralRanking literal_ranking(const zal::Grid<float>& elv, const zal::Grid<float>& frac) {
  LiteralRanking out;
  const int rows = elv.rows(), cols = elv.cols();
  out.rank.allocate(rows, cols);
  out.dummy.allocate(rows, cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) out.dummy(r, c) = elv(r, c);

  std::int32_t k = 0, no_area = 0;
  for (;;) {
    float m = 0.0f;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c)
        if (out.dummy(r, c) > m) m = out.dummy(r, c);
    if (m == 0.0f) break;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        if (out.dummy(r, c) != m) continue;
        ++k;
        out.yyy.push_back(r);
        out.xxx.push_back(c);
        out.rank(r, c) = k;
        out.dummy(r, c) = 0.0f;
        if (frac(r, c) <= 0.0f) ++no_area;
      }
  }
  out.na = k;
  out.naa = k - no_area;
  return out;
}

}  // namespace testing_zal
