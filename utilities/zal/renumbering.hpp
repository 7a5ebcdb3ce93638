#pragma once
// Cells after the sub-watershed extraction. rank_2d, next_2d and newnext hold
// the new numbering, while yyy, xxx, chainage and channel keep the ranking's
// numbering; a downstream number taken from next_2d or newnext is turned back
// into the ranking's number before it indexes the cell lists, so that every
// look-up names the cell it means.
#include <algorithm>
#include <cstdint>

#include "store/store.hpp"

namespace zal {

class OldRanks {
 public:
  // From newrank: old rank n carries new rank newrank(n), 0 when dropped.
  explicit OldRanks(const Store& s) : old_(static_cast<std::size_t>(s.na > 0 ? s.na : 0) + 1, 0) {
    const auto last = std::min<std::size_t>(s.newrank.size(), old_.size() - 1);
    for (std::size_t n = 1; n <= last; ++n) {
      const std::int32_t r = s.newrank(n);
      if (r >= 1 && static_cast<std::size_t>(r) < old_.size()) old_[static_cast<std::size_t>(r)] = static_cast<std::int32_t>(n);
    }
  }
  // The ranking's number of the kept cell numbered `new_rank`; 0 when no kept
  // cell carries that number (0 itself included).
  std::int32_t operator()(std::int32_t new_rank) const {
    if (new_rank < 1 || static_cast<std::size_t>(new_rank) >= old_.size()) return 0;
    return old_[static_cast<std::size_t>(new_rank)];
  }

 private:
  ZeroedVector<std::int32_t> old_;  // one entry a cell, from the system at 0
};

// The kept cells that drain on to another kept cell: every kept cell less the
// outlets and kept receiving cells, whose newnext is 0 (one of each sub-basin
// at the least). newnext is 0 for every dropped cell as well.
inline std::int32_t cells_draining_on(const Store& s) {
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= s.na; ++n) count += s.newnext(static_cast<std::size_t>(n)) != 0;
  return count;
}

// Centre of a column or row of the full grid, measured from the map header's
// origin (not the trimmed window's), in single precision.
inline float centre_x(const Store& s, std::int32_t column) {
  return static_cast<float>(column) * s.xdelta + s.xorigin - 0.5f * s.xdelta;
}
inline float centre_y(const Store& s, std::int32_t row) {
  return static_cast<float>(row) * s.ydelta + s.yorigin - 0.5f * s.ydelta;
}

}  // namespace zal
