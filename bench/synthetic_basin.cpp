#include "synthetic_basin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <queue>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zal_bench {

namespace {

// D8 steps by drainage code; index 0 is unused.
struct Step {
  int drow, dcol;
};
constexpr std::array<Step, 9> kSteps{{{0, 0}, {+1, +1}, {0, +1}, {-1, +1}, {-1, 0}, {-1, -1}, {0, -1}, {+1, -1}, {+1, 0}}};

// The code that leads back along step `code`: north-east (1) against south-west (5), and so on.
std::int32_t reverse(std::int32_t code) { return (code + 3) % 8 + 1; }

constexpr float kOutletElevation = 1.0f;
constexpr float kResolution = 0.1f;  // elevations are held in steps of 0.1 m

// A well-mixed 64-bit hash (splitmix64): deterministic noise per cell.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

float unit_noise(std::uint32_t seed, std::size_t position) {
  return static_cast<float>(mix((std::uint64_t{seed} << 40) ^ position) >> 40) / static_cast<float>(1 << 24);
}

// The terrain the network is carved from: a rise away from the outlet, a few
// broad hills whose phases follow the seed, and up to 3 m of noise per cell.
class Terrain {
 public:
  Terrain(const BasinShape& shape, int outlet_row, int outlet_col)
      : seed_(shape.seed), outlet_row_(outlet_row), outlet_col_(outlet_col) {
    const float two_pi = 6.2831853f;
    row_wave_ = two_pi / std::max(8.0f, static_cast<float>(shape.rows) / 3.0f);
    col_wave_ = two_pi / std::max(8.0f, static_cast<float>(shape.cols) / 2.5f);
    row_phase_ = two_pi * unit_noise(seed_, 1);
    col_phase_ = two_pi * unit_noise(seed_, 2);
    rise_per_cell_ = 0.02f * shape.cell_side;  // 2 % towards the divides
    if (shape.relief) {
      relief_ = shape.relief;
      border_ = shape.border;
      relief_cols_ = shape.cols - 2 * shape.border;
    }
  }
  // The relief's elevation of a cell inside the border.
  float relief_at(int row, int col) const {
    const auto k = static_cast<std::size_t>(row - border_ - 1) * static_cast<std::size_t>(relief_cols_) +
                   static_cast<std::size_t>(col - border_ - 1);
    return (*relief_)[k];
  }

  float at(int row, int col, std::size_t position) const {
    if (relief_) return relief_at(row, col);
    const float dr = static_cast<float>(row - outlet_row_), dc = static_cast<float>(col - outlet_col_);
    const float rise = rise_per_cell_ * std::sqrt(dr * dr + dc * dc);
    const float hills = 25.0f * std::sin(static_cast<float>(row) * row_wave_ + row_phase_) *
                        std::cos(static_cast<float>(col) * col_wave_ + col_phase_);
    return kOutletElevation + rise + hills + 3.0f * unit_noise(seed_, position + 3);
  }

 private:
  std::uint32_t seed_;
  int outlet_row_, outlet_col_;
  float row_wave_ = 0, col_wave_ = 0, row_phase_ = 0, col_phase_ = 0, rise_per_cell_ = 0;
  const std::vector<float>* relief_ = nullptr;
  int border_ = 0, relief_cols_ = 0;
};

float quantized(float z) { return std::round(z / kResolution) * kResolution; }

}  // namespace

SyntheticBasin fill_synthetic_basin(zal::Store& s, const BasinShape& shape) {
  const int b = shape.border;
  if (b < 1 || shape.rows - 2 * b < 2 || shape.cols - 2 * b < 2)
    throw std::invalid_argument("a synthetic basin needs a border of at least 1 and 2 x 2 cells inside it");
  s.ycount = shape.rows;
  s.xcount = shape.cols;
  s.al = shape.cell_side;
  zal::allocate_area17(s);

  const int first_row = b + 1, last_row = shape.rows - b;
  const int first_col = b + 1, last_col = shape.cols - b;
  const auto inside = [&](int row, int col) {
    return row >= first_row && row <= last_row && col >= first_col && col <= last_col;
  };

  SyntheticBasin result;
  result.outlet_row = first_row;
  result.outlet_col = (first_col + last_col) / 2;
  float outlet_elevation = kOutletElevation;
  const Terrain terrain(shape, result.outlet_row, result.outlet_col);
  if (shape.relief) {
    const auto cells =
        static_cast<std::size_t>(last_row - first_row + 1) * static_cast<std::size_t>(last_col - first_col + 1);
    const auto above_0 = [](float z) { return z > 0.0f; };
    if (shape.relief->size() != cells || !std::all_of(shape.relief->begin(), shape.relief->end(), above_0))
      throw std::invalid_argument("a relief gives an elevation above 0 for every cell inside the border");
    for (int c = first_col; c <= last_col; ++c)
      if (terrain.relief_at(first_row, c) < terrain.relief_at(first_row, result.outlet_col)) result.outlet_col = c;
    outlet_elevation = quantized(terrain.relief_at(first_row, result.outlet_col));
  }
  const float cell_area = shape.cell_side * shape.cell_side;

  // Priority flood from the outlet: the lowest cell reached so far is taken
  // next, and each neighbour not yet reached drains into it, raised one step
  // above it where the terrain would not fall towards it. Elevation above 0
  // marks a cell as reached.
  using Open = std::pair<float, std::size_t>;  // elevation, flat position; ties by position
  std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
  s.elv_2d(result.outlet_row, result.outlet_col) = outlet_elevation;
  s.s_2d(result.outlet_row, result.outlet_col) = 4;  // south, into the border
  open.emplace(outlet_elevation, s.elv_2d.index(result.outlet_row, result.outlet_col));
  const std::size_t stride = s.elv_2d.stride();
  while (!open.empty()) {
    const auto [low, position] = open.top();
    open.pop();
    const int row = static_cast<int>(position / stride), col = static_cast<int>(position % stride);
    for (std::int32_t code = 1; code <= 8; ++code) {
      const int r = row + kSteps[static_cast<std::size_t>(code)].drow;
      const int c = col + kSteps[static_cast<std::size_t>(code)].dcol;
      if (!inside(r, c) || s.elv_2d(r, c) > 0.0f) continue;
      float z = quantized(terrain.at(r, c, s.elv_2d.index(r, c)));
      // Compared by half a step: both are on the 0.1 m steps, and a value
      // one rounding above `low` would read back equal to it from text.
      if (!(z > low + 0.5f * kResolution)) z = quantized(low + kResolution);
      s.elv_2d(r, c) = z;
      s.s_2d(r, c) = reverse(code);
      s.frac_2d(r, c) = cell_area;
      s.ch_length_2d(r, c) = shape.cell_side;
      ++result.basin_cells;
      open.emplace(z, s.elv_2d.index(r, c));
    }
  }

  // The lake: an ellipse in the north-west of the basin.
  const float centre_row = static_cast<float>(first_row) + 0.65f * static_cast<float>(last_row - first_row);
  const float centre_col = static_cast<float>(first_col) + 0.35f * static_cast<float>(last_col - first_col);
  const float radius_row = std::max(1.0f, static_cast<float>(last_row - first_row + 1) / 8.0f);
  const float radius_col = std::max(1.0f, static_cast<float>(last_col - first_col + 1) / 8.0f);
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_col; c <= last_col; ++c) {
      const float u = (static_cast<float>(r) - centre_row) / radius_row;
      const float v = (static_cast<float>(c) - centre_col) / radius_col;
      if (u * u + v * v > 1.0f || (r == result.outlet_row && c == result.outlet_col)) continue;
      s.ireach_2d(r, c) = 1;
      ++result.lake_cells;
    }
  return result;
}

}  // namespace zal_bench
