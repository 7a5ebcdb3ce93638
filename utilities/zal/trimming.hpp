#pragma once
#include <string>
#include <string_view>

#include "run.hpp"

namespace zal {

// The trimmed window every grid output shares: rows row_first..row_last and
// columns col_first..col_last of the full grids, with the origin moved to the
// window's south-west corner. The grids themselves are never shrunk.
struct Window {
  int row_first = 1, row_last = 0;
  int col_first = 1, col_last = 0;
  float xorigin = 0.0f, yorigin = 0.0f;
  int cols() const { return col_last - col_first + 1; }
  int rows() const { return row_last - row_first + 1; }
};
Window trimmed_window(const Store& s, const RunValues& v);

// The opening records of the basin builder's r2c grid headers, from the line
// of "#" to ":SourceFileName", appended to `text`. `application` and
// `version` are the whole 40-column lines; `source` the file name shown, in
// 40 columns or whole when longer.
void put_r2c_opening(std::string& text, const Store& s, std::string_view application, std::string_view version,
                     const FileName& source);

// After the sub-watershed extraction: reports the trimming, fixes classcount
// and allocates the snow tables, reads a keyword ("csv") parameter file when
// one was named (another type stops the run) without keeping its latitude
// tables, releases what only the reader needed (ibn) and the per-cell lists
// no later step reads (pool, rlake), and clears every attribute of the
// window's cells outside the basin (rank_2d 0).
void trim_and_hand_off(Run& run);

}  // namespace zal
