// The closing checks of a run and the reach outlet locations.
#include "reach_locations.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "map_file.hpp"
#include "renumbering.hpp"

namespace zal {

namespace {

constexpr const char* kFileName = "1D_reach_locations.xyz";

void say_lines(Console& con, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) con.say(line);
}

void split_note(Run& run) {
  if (!(run.v.split > 0.0f)) return;
  Console& con = run.con;
  con.say();
  // The split is 0 to 1 (read_map_header stops on any other).
  con.say(recio::FreeLine() << "The value entered for \"split\" ="
                            << static_cast<std::int32_t>(run.v.split * 100.0f));
  say_lines(con, {"Another land cover class was be added to the", "new_shd.r2c file",
                  "Please ensure that the par & sdc files are modified", "to accomodate the extra wetland class"});
  con.say();
}

// Every ranked cell with no basin fraction must have no downstream cell;
// each one that has is reported before the run stops.
void check_cells_without_fraction(Run& run) {
  const Store& s = run.s;
  Console& con = run.con;
  std::string first;  // the first such cell, the reason of the stop
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const std::int32_t row = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t col = s.xxx(static_cast<std::size_t>(n));
    if (s.frac_2d(row, col) == 0.0f && s.next_2d(row, col) >= 1) {
      con.say("ERROR:");
      con.say("A grid with frac = 0.0 and with a downstream grid");
      con.say(recio::FreeLine() << "with frac > 0 is found in row " << row << " and col " << col);
      con.say(recio::FreeLine() << "in grid # " << n);
      if (first.empty())
        first = map_file_label(run) + ": the cell in row " + std::to_string(row) +
                ", column " + std::to_string(col) + " (rank " + std::to_string(n) +
                ") has a basin fraction of 0 but drains to another cell; give it a fraction or an elevation of 0";
    }
  }
  if (first.empty()) return;
  con.say();
  say_lines(con, {"Please correct by either setting frac to a proper",
                  "value if this(these) grid(s) is(are) in a watershed", "OR ",
                  "set its(their) elevation to 0.0 if not in the watershed"});
  recio::stop_because(first, "Program aborted in ZAL @ 3836");
}

}  // namespace

void run_closing_checks(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  split_note(run);
  check_cells_without_fraction(run);

  con.say();
  con.say();
  say_lines(con, {"If you have gotten this far, you probably will have", "a good shd file - i.e. there will be a shd file"});
  con.say();
  say_lines(con, {"The rest of the program tends to work only if you have", "a single watershed outlet"});
  con.say();
  con.say();

  s.maxreach = 0;
  for (std::int32_t row = s.ycount; row >= 1; --row) {
    const std::int32_t* reach = s.ireach_2d.row_ptr(row);
    for (std::int32_t col = 0; col < s.xcount; ++col) s.maxreach = std::max(s.maxreach, reach[col]);
  }
  // The basin fractions have had their last check.
  s.frac_2d.release();
}

void write_reach_locations(Run& run) {
  Store& s = run.s;
  Console& con = run.con;

  if (!run.ch.open_write(channel::reach_locations, kFileName)) {
    con.say(std::string("Unable to create ") + kFileName + " in the working folder");
    con.say("Possible cause: file open or read only, or no write permission");
    const std::string text = std::string(kFileName) + " could not be opened for writing";
    recio::stop_because(run.ch.unopened(text), "Program aborted: " + text);
  }

  if (run.v.no_outlets != s.na - s.naa) {
    con.say();
    say_lines(con, {"There is more than one outlet", "so river profiles are not computed"});
    con.say();
    con.say();
    con.say();
    recio::stop("Normal ending @ 3807", 0);
  }

  // The outlet cells of every reach: a reach cell whose downstream cell has
  // another reach number. Gathered in one visit of the ranks from naa down
  // to 1, then ordered by reach number, keeping the visiting order within a
  // reach: the same list as visiting the ranks once per reach number.
  const OldRanks old_rank(s);
  std::vector<std::pair<std::int32_t, std::int32_t>> outlets;  // reach, rank
  for (std::int32_t n = s.naa; n >= 1; --n) {
    const std::int32_t row = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t col = s.xxx(static_cast<std::size_t>(n));
    const std::int32_t reach = s.ireach_2d(row, col);
    if (reach < 1) continue;
    const std::int32_t m = old_rank(s.next_2d(row, col));
    if (m < 1) continue;
    const std::int32_t ii = s.yyy(static_cast<std::size_t>(m));
    const std::int32_t jj = s.xxx(static_cast<std::size_t>(m));
    if (s.ireach_2d(ii, jj) != reach) outlets.emplace_back(reach, n);
  }
  std::stable_sort(outlets.begin(), outlets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string text;
  recio::FreeLine line;
  for (const auto& [reach, n] : outlets) {
    line.clear();
    line << centre_x(s, s.xxx(static_cast<std::size_t>(n))) << centre_y(s, s.yyy(static_cast<std::size_t>(n))) << reach;
    text += line.str();
    text += '\n';
  }
  run.ch.write_raw(channel::reach_locations, text);
  // The list is complete: closing it puts it in place, so a stop in the river
  // profiles keeps it.
  run.ch.close(channel::reach_locations);
  // The river profiles do not read the reach numbers.
  s.ireach_2d.release();
}

}  // namespace zal
