#include "drainage/grade.hpp"

#include <array>

#include "io/recio.hpp"

namespace zal {

namespace {

constexpr int kErrorChannel = 39;

// The first drainage error of a run is reported with a heading; every later one
// with the last line only.
constexpr std::string_view kFirstError =
    "(' ERROR: grid does not drain to lower grid'/' next(i,j) set to n+1 <<<<<<FIX FIX FIX'/"
    "' please fix - location n,row,col,next(i,j)/',4I5)";
constexpr std::string_view kLaterError = "(' please fix - location n,row,col,next(i,j)/',4I5)";

// Where each drainage code leads: the step to the receiving cell and whether
// the step is diagonal. Index 0 is unused: code 0 drains nowhere.
struct Outflow {
  int drow, dcol;
  bool diagonal;
};
constexpr std::array<Outflow, 9> kOutflows{{
    {0, 0, false},
    {+1, +1, true},   // 1 north-east
    {0, +1, false},   // 2 east
    {-1, +1, true},   // 3 south-east
    {-1, 0, false},   // 4 south
    {-1, -1, true},   // 5 south-west
    {0, -1, false},   // 6 west
    {+1, -1, true},   // 7 north-west
    {+1, 0, false},   // 8 north
}};

// Any code other than 0..8 drains north-east, like code 1.
const Outflow& outflow(std::int32_t code) {
  return kOutflows[code >= 1 && code <= 8 ? static_cast<std::size_t>(code) : 1];
}

// Follows the code of the cell at (row, col) to its receiving cell and sets
// the cell's channel length, unfloored slope and receiving rank. A receiving
// cell off the grid is unranked, at elevation 0 like the blank border.
void follow_code(Store& s, int row, int col, std::int32_t code) {
  const Outflow& step = outflow(code);
  const int to_row = row + step.drow;
  const int to_col = col + step.dcol;
  const bool inside = to_row >= 1 && to_row <= s.ycount && to_col >= 1 && to_col <= s.xcount;
  float& length = s.ch_length_2d(row, col);
  length = step.diagonal ? s.al * 1.4142f : s.al;
  s.slope_2d(row, col) = (s.elv_2d(row, col) - (inside ? s.elv_2d(to_row, to_col) : 0.0f)) / length;
  s.next_2d(row, col) = inside ? s.rank_2d(to_row, to_col) : 0;
}

// Steps 1 to 4 for the cell at (row, col): follow its code (none for code 0)
// and raise its slope to 1.0e-7 and then to the minimum slope.
void grade_cell(Store& s, int row, int col, float slopemin) {
  const std::int32_t code = s.s_2d(row, col);
  if (code != 0) follow_code(s, row, col, code);
  float& slope = s.slope_2d(row, col);
  if (slope < 1.0e-7f) slope = 1.0e-7f;
  if (slope < slopemin) slope = slopemin;
}

}  // namespace

// A cell's length, slope and receiving rank depend on the cell and its
// neighbour alone, so they are set in one sweep in grid order, which reads the
// grids front to back. The drainage errors are counted, reported and repaired
// in rank order, in a second pass that runs only when the sweep met one.
void grade(Store& s, recio::Channels& channels, float slopemin, std::int32_t& no_errors) {
  const std::int32_t naa = s.naa;
  bool any_error = false;
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      const std::int32_t n = s.rank_2d(row, col);
      if (n < 1 || n > naa) continue;
      grade_cell(s, row, col, slopemin);
      any_error = any_error || s.next_2d(row, col) <= n;
    }
  if (!any_error) return;

  const recio::Layout first_error(kFirstError);
  const recio::Layout later_error(kLaterError);
  for (std::int32_t n = 1; n <= naa; ++n) {
    const std::int32_t row = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t col = s.xxx(static_cast<std::size_t>(n));
    std::int32_t& next = s.next_2d(row, col);
    if (next > n) continue;
    ++no_errors;
    const recio::Layout& report = no_errors == 1 ? first_error : later_error;
    channels.write(kErrorChannel, report.format(n, row, col, next));
    next = n + 1;
    s.slope_2d(row, col) = -s.slope_2d(row, col);
  }
}

}  // namespace zal
