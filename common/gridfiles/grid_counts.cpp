#include "gridfiles/grid_counts.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "io/stop.hpp"

namespace zal {

std::int64_t values_a_file_holds(std::string_view file) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return std::numeric_limits<std::int64_t>::max();  // not a plain file: no bound
  return static_cast<std::int64_t>(std::min<std::uintmax_t>(bytes, std::uintmax_t{1} << 62) / 2 + 1);
}

void check_grid_counts(std::string_view file, std::string_view where, std::int32_t xcount, std::int32_t ycount) {
  const std::int64_t nx = std::max(xcount, 0), ny = std::max(ycount, 0);
  const std::int64_t cells = nx * ny;
  const std::int64_t numbered = std::numeric_limits<std::int32_t>::max();
  const std::string head =
      std::string(where) + ": the grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells ";
  if (cells > numbered)
    recio::stop(head + "has more cells than can be numbered (" + std::to_string(numbered) + ")");
  const std::int64_t limit = values_a_file_holds(file);
  if (cells > limit || nx > limit || ny > limit)
    recio::stop(head + "does not fit the file: it can hold at most " + std::to_string(limit) +
                " values (2 bytes or more each), fewer than the grid's cells, rows or columns");
}

}  // namespace zal
