/*
 * Fills grids from the map file row by row and prints them to the run log under column rulers. A
 * block passes through read_title, then read_rows, which picks free or fixed-column parsing from
 * run.v.free_format and the number type by overload. A title or row that cannot be read stops the
 * run, so callers check no status. The file is read forward, so blocks must be asked for in the
 * order they stand in it; read_first_blocks does this for the first three and runs the conversions
 * between them.
 */
#include "grid_blocks.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "cell_areas.hpp"
#include "io/shown_text.hpp"
#include "map_file.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

// Fixed-column rows hold at most this many fields to a line; a wider row goes
// on over the next lines.
constexpr int kFieldsPerLine = 999;

// The run log has no record limit: a row wider than the layout's 999 values
// is written whole.
std::string widened(std::string_view head, int values, std::string_view field) {
  // The repeat count never drops below 999: "(" and "i2" give "(999i2)" for 40 values and
  // "(1200i2)" for 1200.
  return std::string(head) + std::to_string(std::max(kFieldsPerLine, values)) + std::string(field) + ")";
}

// The overloads on the span's element type let read_rows serve both grid types with one body; the
// integer one has no use for spec.decimals.
recio::ReadResult read_fixed_row(std::string_view line, const BlockSpec& spec, std::span<float> row) {
  return recio::read_fixed_floats(line, spec.width, spec.decimals, row);
}
recio::ReadResult read_fixed_row(std::string_view line, const BlockSpec& spec, std::span<std::int32_t> row) {
  return recio::read_fixed_ints(line, spec.width, row);
}
recio::ReadResult read_free_row(recio::ListReader& reader, std::span<float> row) { return reader.read_floats(row); }
recio::ReadResult read_free_row(recio::ListReader& reader, std::span<std::int32_t> row) {
  return reader.read_ints(row);
}

// A missing line comes back from the source without a status, so this makes one and row_failed can
// report both kinds of failure.
recio::ReadResult end_of_file() {
  recio::ReadResult r;
  r.status = recio::Status::end;
  return r;
}

// Does not return, so read_rows may use the line or go on to the next row right after the check.
[[noreturn]] void row_failed(Run& run, MapFile& map, const BlockSpec& spec, int row, const recio::ReadResult& r) {
  // Rows are indexed from the south but read from the north: with ycount 10, row 10 is reported as
  // 1 and row 1 as 10. The reason built below keeps the row index in either case.
  const std::int32_t number = spec.error_counts_lines ? run.s.ycount - row + 1 : row;
  run.con.say(FreeLine() << spec.error_text << number);
  if (!spec.error_note.empty()) run.con.say(spec.error_note);
  std::string reason;
  if (r.status == recio::Status::end) {
    reason = map.label() + " ends after line " + std::to_string(map.source().line_no()) + ", in row " +
             std::to_string(row) + " of the " + std::string(spec.what) + " block";
  } else {
    reason = map.where() + ": " + std::string(r.reason());
    if (!r.token.empty()) reason += ", found \"" + recio::shown_text(r.token) + "\"";
    reason += " in the " + std::string(spec.what) + " block";
  }
  run.con.say(reason);
  run.con.say();
  recio::stop_because(reason, " Program aborted");
}

void read_title(Run& run, const BlockSpec& spec) {
  Store& s = run.s;
  MapFile map(run);
  const auto title = map.source().next();
  if (!title)
    recio::stop(map.label() + " ends before the " + std::string(spec.what) +
                " block: expected its title line after line " + std::to_string(map.source().line_no()));
  s.block_title = *title;
  if (!run.v.free_format) run.ch.write(channel::converted_map, Layout("(a80)").format(s.block_title));
}

template <class T>
void read_rows(Run& run, Grid<T>& grid, const BlockSpec& spec) {
  Store& s = run.s;
  MapFile map(run);

  std::string out;
  std::vector<std::int32_t> whole;
  const Layout copy_layout(spec.copy_layout);
  const Layout show_layout(widened("(", s.xcount, "i2"));

  const int nx = s.xcount;
  for (int i = s.ycount; i >= 1; --i) {
    // The span lies over the grid's own storage, so the parsers write straight into the grid and
    // no copy back is needed.
    const std::span<T> row(grid.row_ptr(i), static_cast<std::size_t>(nx));
    if (run.v.free_format) {
      const recio::ReadResult r = read_free_row(map.reader(), row);
      if (!r) row_failed(run, map, spec, i, r);
      // Free-format rows skip the converted copy and the console display below; both belong to
      // fixed-column files.
      continue;
    }
    // One line per 999 fields; a row always takes at least one line.
    int first = 0;
    // With 2000 columns, first goes 0, 999, 1998 and the three lines give 999, 999 and 2 fields.
    do {
      const auto line = map.source().next();
      if (!line) row_failed(run, map, spec, i, end_of_file());
      const std::size_t n = static_cast<std::size_t>(std::min(kFieldsPerLine, nx - first));
      const recio::ReadResult r = read_fixed_row(*line, spec, row.subspan(static_cast<std::size_t>(first), n));
      if (!r) row_failed(run, map, spec, i, r);
      first += kFieldsPerLine;
    } while (first < nx);
    out.clear();
    if constexpr (std::is_same_v<T, float>) {
      // Only the copy loses the fraction: whole is a separate buffer, and the grid keeps the real
      // values as read.
      if (spec.copy_whole_part) {
        whole.resize(row.size());
        // A whole part past the 32-bit range is held at its end, which the
        // copy's narrow fields show as asterisks, as for any number too wide.
        std::transform(row.begin(), row.end(), whole.begin(), recio::whole_part_held);
        copy_layout.write_row(out, std::span<const std::int32_t>(whole));
      } else {
        copy_layout.write_row(out, std::span<const float>(row));
      }
    } else {
      copy_layout.write_row(out, std::span<const std::int32_t>(row));
    }
    run.ch.write_raw(channel::converted_map, out);
    if constexpr (std::is_same_v<T, std::int32_t>) {
      if (spec.show_rows) {
        out.clear();
        show_layout.write_row(out, std::span<const std::int32_t>(row));
        if (!out.empty()) out.pop_back();  // the console adds its own line feed
        run.con.raw(out);
      }
    }
  }
}

// K: the step of the ruler coordinates, the whole part of al/1000 (al is
// above 0); one past the 32-bit range is held at the largest.
std::int64_t ruler_step(const Store& s) { return recio::whole_part_held(s.al / 1000.0f); }

// The coordinate (index - 1) * K + base. One too large for a whole number is
// held at the largest, which every ruler field shows as asterisks anyway.
std::int32_t ruler_coordinate(int index, std::int64_t k, std::int32_t base) {
  // The product is formed in 64 bits, since a large step times the index can pass the 32-bit range
  // before the clamp. With al 10000 the step is 10, so index 3 on base 500 gives 520.
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>((index - 1) * k + base, lo, hi));
}

void write_heading(Run& run, std::initializer_list<std::string_view> heading) {
  for (std::string_view h : heading) run.ch.write(channel::run_log, h);
}

// Gives either the column numbers 1 to xcount or their coordinates, the first column falling on
// jxmin.
std::vector<std::int32_t> ruler(const Store& s, bool coordinates) {
  std::vector<std::int32_t> r(static_cast<std::size_t>(s.xcount));
  const std::int64_t k = ruler_step(s);
  for (int j = 1; j <= s.xcount; ++j)
    r[static_cast<std::size_t>(j - 1)] = coordinates ? ruler_coordinate(j, k, s.jxmin) : j;
  return r;
}

}  // namespace

void read_block(Run& run, Grid<float>& grid, const BlockSpec& spec) {
  read_title(run, spec);
  read_rows(run, grid, spec);
}
void read_block(Run& run, Grid<std::int32_t>& grid, const BlockSpec& spec) {
  read_title(run, spec);
  read_rows(run, grid, spec);
}
// No title is read or copied here; read_class, for one, writes the class name to the converted map
// itself before this call.
void read_block_rows(Run& run, Grid<std::int32_t>& grid, const BlockSpec& spec) { read_rows(run, grid, spec); }

namespace {

// Real grids: ruler lines in (2i4,999i5), rows in (2i4,999f5.0). Codes: all in (999i4).
template <class T>
void echo_rows(Run& run, std::initializer_list<std::string_view> heading, const Grid<T>& grid) {
  const Store& s = run.s;
  write_heading(run, heading);
  constexpr bool real = std::is_same_v<T, float>;
  // Column widths must match those of row_layout, or the rulers would not stand over their cells.
  // In the code layout the two labels count as fields, hence xcount + 2: 1200 columns give
  // "(1202i4)".
  const Layout ruler_layout(real ? widened("(2i4,", s.xcount, "i5") : widened("(", s.xcount + 2, "i4"));
  const Layout row_layout(real ? widened("(2i4,", s.xcount, "f5.0") : widened("(", s.xcount + 2, "i4"));
  const std::int64_t k = ruler_step(s);
  std::string out;
  // Fills the two label columns on the ruler lines, so that the first ruler number stands over
  // column 1.
  const recio::Value edge[2] = {s.xcount + 1, s.xcount + 1};
  ruler_layout.write_row(out, edge, std::span<const std::int32_t>(ruler(s, false)));
  ruler_layout.write_row(out, edge, std::span<const std::int32_t>(ruler(s, true)));
  for (int i = s.ycount; i >= 1; --i) {
    const recio::Value lead[2] = {ruler_coordinate(i, k, s.iymin), i};
    row_layout.write_row(out, lead, std::span<const T>(grid.row_ptr(i), static_cast<std::size_t>(s.xcount)));
    run.ch.write_when_full(channel::run_log, out);
  }
  // Writes what is still gathered in out after the last row.
  run.ch.write_raw(channel::run_log, out);
}

}  // namespace

// Rows that a caller puts below these rulers need two i4 labels in front to line up.
void echo_code_rulers(Run& run) {
  const Store& s = run.s;
  const Layout ruler_layout(widened("(", s.xcount + 2, "i4"));
  std::string out;
  const recio::Value edge[2] = {s.xcount + 1, s.xcount + 1};
  ruler_layout.write_row(out, edge, std::span<const std::int32_t>(ruler(s, false)));
  ruler_layout.write_row(out, edge, std::span<const std::int32_t>(ruler(s, true)));
  run.ch.write_raw(channel::run_log, out);
}

void echo_grid(Run& run, std::initializer_list<std::string_view> heading, const Grid<float>& grid) {
  echo_rows(run, heading, grid);
}
void echo_grid(Run& run, std::initializer_list<std::string_view> heading, const Grid<std::int32_t>& grid) {
  echo_rows(run, heading, grid);
}

void read_first_blocks(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;

  run.con.say("before allocating area17");
  allocate_area17(s);
  run.con.say("area17 allocated");
  // A share not above 0 becomes 100, which move_impervious_share turns into f = 1 - 1 = 0, so no
  // area moves to class 1; a share of 30 would move 0.7 of it.
  if (!(v.aimpr > 0.0f)) v.aimpr = 100.0f;
  if (v.elvconv == 0.0f) v.elvconv = 1.0f;

  read_block(run, s.elv_2d,
             {4, 0, "(999(' ',f5.0))", false, " Problems reading the elevations on line", true, "elevation"});
  convert_elevations(run);

  read_block(run, s.frac_2d, {4, 0, "(999(i4))", true, " Problems reading the fractions in row", false, "fraction"});
  // Echoed before convert_fractions, so the log shows the fractions as the map file gives them.
  echo_grid(run, {"", " fraction of the elemement within the basin"}, s.frac_2d);
  convert_fractions(run);

  read_block(run, s.s_2d, {2, 0, "(999i2)", false, " Problems reading the directions on line", false, "direction"});
  echo_grid(run, {"", " drainage directions", " 1=ne,2=e,3=se,4=s,5=sw,6=w,7=nw,8=n"}, s.s_2d);
  compute_cell_areas(run);
}

}  // namespace zal
