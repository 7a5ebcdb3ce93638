#include "gridfiles/grid_counts.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal {

namespace {

// Fixed-column rows hold at most this many fields to a line.
constexpr std::int64_t kFieldsPerLine = 999;

// Reads the lines before the first row and the first row of `xcount` values as
// their reader will. Returns the number of the file's last line when the file
// ends before that row is complete; 0 when the row is there, or when the file
// cannot be opened here (its reader reports that).
std::size_t end_before_first_row(std::string_view file, const GridRows& rows, std::int32_t xcount) {
  auto src = recio::LineSource::open(std::filesystem::path(file));
  if (!src) return 0;
  const std::size_t skip = rows.after_line + (rows.titled ? 1 : 0);
  while (src->line_no() < skip)
    if (!src->next()) return src->line_no();
  recio::ListReader reader(*src);
  const recio::ReadResult r = reader.pass_values(static_cast<std::size_t>(xcount));
  return r.status == recio::Status::end ? std::max<std::size_t>(r.line, 1) : 0;
}

}  // namespace

std::int64_t bytes_in_file(std::string_view file) {
  constexpr std::int64_t no_bound = std::int64_t{1} << 62;
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return no_bound;  // not a plain file
  return static_cast<std::int64_t>(std::min<std::uintmax_t>(bytes, no_bound));
}

void check_grid_counts(std::string_view file, std::string_view where, std::int32_t xcount, std::int32_t ycount,
                       const GridRows& rows) {
  const std::int64_t nx = std::max(xcount, 0), ny = std::max(ycount, 0);
  const std::int64_t cells = nx * ny;
  const std::int64_t numbered = std::numeric_limits<std::int32_t>::max();
  const std::string head =
      std::string(where) + ": the grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells ";
  if (cells > numbered)
    recio::stop(head + "has more cells than can be numbered (" + std::to_string(numbered) + ")");

  const std::int64_t bytes = bytes_in_file(file);
  const std::int64_t lines_a_row =
      rows.fixed_columns ? std::max<std::int64_t>(1, (nx + kFieldsPerLine - 1) / kFieldsPerLine) : 1;
  const std::int64_t lines_a_block = (rows.titled ? 1 : 0) + ny * lines_a_row;
  if (rows.blocks > 0 && lines_a_block > bytes / rows.blocks) {
    std::string need = rows.blocks == 1 ? "its rows need " + std::to_string(lines_a_block) + " lines"
                                        : "its " + std::to_string(rows.blocks) + " blocks need " +
                                              std::to_string(lines_a_block) + " lines each";
    if (rows.titled) need += " (a title line and " + std::to_string(ny) + " rows";
    if (lines_a_row > 1) need += " of " + std::to_string(lines_a_row) + " lines, 999 values a line";
    if (rows.titled) need += ")";
    recio::stop(head + "cannot stand in the file: " + need + ", more than its " + std::to_string(bytes) +
                " bytes can hold (a line takes a byte at the least)");
  }

  if (cells > bytes && !rows.fixed_columns) {
    if (const std::size_t last = end_before_first_row(file, rows, xcount))
      recio::stop(head + "cannot stand in the file: it ends after line " + std::to_string(last) +
                  ", before the first row of " + std::to_string(nx) + " values is complete");
  }
}

}  // namespace zal
