#include "drainage/fetch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "io/recio.hpp"

namespace zal {

namespace {

constexpr char kAllocationFailed[] = "**Allocation failed  in fetch_2d @41**";

// The eight rays, in the order of the drainage codes and of the fetch planes.
struct Ray {
  int drow, dcol;
  bool diagonal;
};
constexpr std::array<Ray, 8> kRays{{
    {+1, +1, true},   // 1 north-east
    {0, +1, false},   // 2 east
    {-1, +1, true},   // 3 south-east
    {-1, 0, false},   // 4 south
    {-1, -1, true},   // 5 south-west
    {0, -1, false},   // 6 west
    {+1, -1, true},   // 7 north-west
    {+1, 0, false},   // 8 north
}};

// Fetch after `steps` steps along a ray, in cell sides: steps + 0.5
// orthogonally, sqrt(2 steps^2) + 0.7 diagonally (the start values at 0).
float fetch_after(const Ray& ray, std::int32_t steps) {
  if (!ray.diagonal) return static_cast<float>(steps) + 0.5f;
  const std::int64_t s = steps;
  return std::sqrt(static_cast<float>(s * s + s * s)) + 0.7f;
}

// Marks a cell that starts walks until its fetch is known. Fetch values are
// never negative.
constexpr float kStartsWalk = -1.0f;

std::int32_t largest_reach(const Store& s) {
  std::int32_t reachcount = 0;
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      const std::int32_t reach = s.ireach_2d(row, col);
      if (reach != 0) reachcount = std::max(reachcount, reach);
    }
  return reachcount;
}

// Fills one plane. A walk from a cell steps along the ray while the target lies
// in the walkable range (rows 2..ycount-1 for a ray that moves north or south,
// columns 2..xcount-1 for one that moves east or west) and carries the cell's
// reach number. The number of steps from a cell is therefore 0 when its first
// target ends the walk, and one more than the steps from that target
// otherwise. Rows and columns are swept so that every target is counted
// before the cells that step onto it, keeping the counts of the current row
// and of the row the ray steps into; each marked cell then takes its fetch.
void fill_plane(const Store& s, const Ray& ray, Grid<float>& plane) {
  const int rows = s.ycount, cols = s.xcount;
  std::vector<std::int32_t> here(static_cast<std::size_t>(cols) + 2, 0);
  std::vector<std::int32_t> ahead(here.size(), 0);  // the row the ray steps into
  const auto walkable = [](int moved, int last) { return moved >= 2 && moved <= last - 1; };

  const int first_row = ray.drow > 0 ? rows : 1;
  const int row_step = ray.drow > 0 ? -1 : 1;
  const int first_col = ray.dcol > 0 ? cols : 1;
  const int col_step = ray.dcol > 0 ? -1 : 1;
  for (int i = 0, row = first_row; i < rows; ++i, row += row_step) {
    const std::vector<std::int32_t>& target_row = ray.drow == 0 ? here : ahead;
    for (int j = 0, col = first_col; j < cols; ++j, col += col_step) {
      const int to_row = row + ray.drow, to_col = col + ray.dcol;
      std::int32_t steps = 0;
      if ((ray.drow == 0 || walkable(to_row, rows)) && (ray.dcol == 0 || walkable(to_col, cols)) &&
          s.ireach_2d(to_row, to_col) == s.ireach_2d(row, col))
        steps = 1 + target_row[static_cast<std::size_t>(to_col)];
      here[static_cast<std::size_t>(col)] = steps;
      float& fetch = plane(row, col);
      if (fetch == kStartsWalk) fetch = fetch_after(ray, steps);
    }
    std::swap(here, ahead);
  }
}

}  // namespace

void ftch(Store& s, recio::Console& console) {
  console.say(recio::FreeLine() << "reachcount=" << largest_reach(s) << " in ftch");

  if (s.fetch_2d.allocated())
    recio::stop_because("the fetch grid is allocated already: fetch over water is found once per run",
                        kAllocationFailed);
  allocate_group(kAllocationFailed, [&] {
    s.fetch_2d.allocate(std::max(s.ycount, 0), std::max(s.xcount, 0), static_cast<int>(kRays.size()));
  });

  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const std::int32_t row = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t col = s.xxx(static_cast<std::size_t>(n));
    if (s.ireach_2d(row, col) == 0) continue;
    for (int d = 1; d <= s.fetch_2d.planes(); ++d) s.fetch_2d(row, col, d) = kStartsWalk;
  }
  for (std::size_t d = 0; d < kRays.size(); ++d)
    fill_plane(s, kRays[d], s.fetch_2d.plane_at(static_cast<int>(d) + 1));
}

}  // namespace zal
