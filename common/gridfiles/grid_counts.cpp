#include "gridfiles/grid_counts.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal {

namespace {

// Fixed-column rows hold at most this many fields to a line.
constexpr std::int64_t kFieldsPerLine = 999;

// A count that sets no bound: what a file's size or lines are taken as when
// they cannot be told.
constexpr std::int64_t kNoBound = std::int64_t{1} << 62;

struct LinesAfter {
  std::int64_t all = 0;
  std::int64_t filled = 0;  // lines that hold something besides blanks
};

// The lines of a file after its line `after_line`: all of them, and those
// that hold something besides blanks, tabs and carriage returns (a free-format
// reader passes the others over). One pass over the bytes.
LinesAfter count_lines_after(std::string_view file, std::size_t after_line) {
  std::optional<recio::InputFile> f = recio::InputFile::open(std::string(file));
  if (!f) return {kNoBound, kNoBound};

  LinesAfter n;
  std::size_t line = 1;
  bool started = false, filled = false;  // the current line has a byte, a byte besides blanks
  const auto end_line = [&] {
    if (line > after_line) {
      ++n.all;
      if (filled) ++n.filled;
    }
    ++line;
    started = filled = false;
  };
  std::vector<char> buf(std::size_t{1} << 16);
  for (std::size_t got; (got = f->read(buf.data(), buf.size(), line)) > 0;) {
    const char* p = buf.data();
    const char* const end = p + got;
    while (p < end) {
      started = true;
      if (!filled) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
        if (p == end) break;
        if (*p == '\n') {
          end_line();
          ++p;
          continue;
        }
        filled = true;
      }
      const void* const feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (feed == nullptr) break;
      end_line();
      p = static_cast<const char*>(feed) + 1;
    }
  }
  if (started) end_line();  // a last line without a line feed
  return n;
}

// Reads the lines before the first row and the first row of `xcount` values as
// their reader will. Returns the number of the file's last line when the file
// ends before that row is complete; 0 when the row is there, or when the file
// cannot be opened here (its reader reports that).
std::size_t end_before_first_row(std::string_view file, const GridRows& rows, std::int64_t xcount) {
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
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return kNoBound;  // not a plain file
  return static_cast<std::int64_t>(std::min<std::uintmax_t>(bytes, kNoBound));
}

namespace {

// Stops the run when the grid cannot stand in the file as `rows` says.
void check_against_file(std::string_view file, const std::string& head, std::int64_t nx, std::int64_t ny,
                        const GridRows& rows) {
  const std::int64_t cells = nx * ny;

  // Blocks of no more values than the file has bytes are sized like the file:
  // a file that ends early is left to its reader, which names the row it
  // misses.
  const std::int64_t bytes = bytes_in_file(file);
  if (rows.blocks < 1 || cells <= bytes / rows.blocks) return;

  // Every row begins on a line of its own; in free format that line holds
  // something (blank lines are passed over), in fixed columns a row may be
  // blank but takes a line for every 999 values.
  const std::string cannot = head + "cannot stand in the file: ";
  const LinesAfter have = count_lines_after(file, rows.after_line);
  const std::string after = " after line " + std::to_string(rows.after_line);
  const std::string blocks = std::to_string(rows.blocks);
  if (!rows.fixed_columns && ny > have.filled / rows.blocks)
    recio::stop(cannot +
                (rows.blocks == 1 ? "its " + std::to_string(ny) + " rows each take"
                                  : "its " + blocks + " blocks need " + std::to_string(ny) +
                                        " rows each, and every row takes") +
                " a line that is not blank: the file has " + std::to_string(have.filled) + " such lines" + after);
  const std::int64_t lines_a_row =
      rows.fixed_columns ? std::max<std::int64_t>(1, (nx + kFieldsPerLine - 1) / kFieldsPerLine) : 1;
  const std::int64_t lines_a_block = (rows.titled ? 1 : 0) + ny * lines_a_row;
  if (lines_a_block > have.all / rows.blocks) {
    std::string need = rows.blocks == 1 ? "its rows need " + std::to_string(lines_a_block) + " lines"
                                        : "its " + blocks + " blocks need " + std::to_string(lines_a_block) +
                                              " lines each";
    if (rows.titled) need += " (a title line and " + std::to_string(ny) + " rows";
    if (lines_a_row > 1) need += " of " + std::to_string(lines_a_row) + " lines, 999 values a line";
    if (rows.titled) need += ")";
    recio::stop(cannot + need + ": the file has " + std::to_string(have.all) + " lines" + after);
  }

  // A row's values cannot be counted by its lines (repeat counts, a "/"), but
  // the first row must be there.
  if (!rows.fixed_columns) {
    if (const std::size_t last = end_before_first_row(file, rows, nx))
      recio::stop(cannot + "it ends after line " + std::to_string(last) + ", before the first row of " +
                  std::to_string(nx) + " values is complete");
  }
}

}  // namespace

void check_grid_counts(std::string_view file, std::string_view where, std::int32_t xcount, std::int32_t ycount,
                       const GridRows& rows) {
  const std::int64_t nx = std::max(xcount, 0), ny = std::max(ycount, 0);
  const std::int64_t numbered = std::numeric_limits<std::int32_t>::max();
  const std::string head =
      std::string(where) + ": the grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells ";
  if (nx * ny > numbered)
    recio::stop(head + "has more cells than can be numbered (" + std::to_string(numbered) + ")");
  check_against_file(file, head, nx, ny, rows);

#ifdef ZAL_FUZZ_LARGEST_GRID
  // The fuzzing build runs each input in 2 GB and a few seconds. A few bytes
  // of repeat counts ("2147483647*0") can describe a grid that really stands
  // in its file and needs gigabytes; there such a grid ends the run as a stop
  // of its own. The bound counts every cell with its border once for each
  // block, as the grids a run allocates grow with both.
  const std::int64_t blocks = std::max<std::int64_t>(rows.blocks, 1);
  if ((nx + 2) * (ny + 2) > ZAL_FUZZ_LARGEST_GRID / blocks)
    recio::stop(head + "is larger than the fuzzing build takes");
#endif
}

}  // namespace zal
