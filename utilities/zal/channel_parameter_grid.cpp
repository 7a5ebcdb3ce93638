/*
 * Writes the channel parameters as an r2c text grid with one frame for each entry of kAttributes.
 * That table drives the header's attribute lines, the frames and the final release, so its order
 * is the order in the file. The values are indexed by rank; write_grid spreads them over the
 * shared grid dummy by way of yyy and xxx, then prints only the trimmed window. The lists must
 * still hold their values when this step starts, and whatever dummy held before is lost when the
 * grid is written.
 */
#include "channel_parameter_grid.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "io/clock.hpp"
#include "renumbering.hpp"
#include "trimming.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

// values is a pointer to member: it names a list without needing a Store, which lets the table be
// constexpr, and s.*a.values picks that list from a given store.
struct Attribute {
  std::string_view line;       // ":AttributeName ..." as the header names it
  CellList<float> Store::*values;
  std::string_view layout;     // of each row
};

// The number in each name is the position of its frame, so names and order must change together.
// The blank before each value keeps neighbours apart when a number fills its field: 0.035 takes
// all five places of F5.3.
constexpr Attribute kAttributes[11] = {
    {":AttributeName 1 Flz", &Store::flz, "(999(' ',E10.3))"},
    {":AttributeName 2 Pwr", &Store::pwr, "(999(' ',F5.3))"},
    {":AttributeName 3 R1n", &Store::r1n, "(999(' ',F5.3))"},
    {":AttributeName 4 R2n", &Store::r2n, "(999(' ',F5.3))"},
    {":AttributeName 5 mndr", &Store::mndr, "(999(' ',F5.1))"},
    {":AttributeName 6 aa2", &Store::aa2, "(999(' ',F10.5))"},
    {":AttributeName 7 aa3", &Store::aa3, "(999(' ',F10.5))"},
    {":AttributeName 8 aa4", &Store::aa4, "(999(' ',F10.5))"},
    {":AttributeName 9 theta", &Store::theta, "(999(' ',F5.3))"},
    {":AttributeName 10 widep", &Store::widep, "(999(' ',F5.0))"},
    {":AttributeName 11 kcond", &Store::kcond, "(999(' ',F5.3))"},
};

// Builds the whole header in memory and returns it; nothing reaches the file here.
std::string header(const Run& run, const Window& w) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  std::string text;
  const auto line = [&](std::string_view layout, const auto&... values) {
    text += Layout(layout).format(values...);
    text += '\n';
  };
  const auto a40 = [&](std::string_view literal) { line("(A40)", Text40(literal)); };

  put_r2c_opening(text, s, ":Application                    QUILDARN", ":Version                 2.1.23",
                  s.fln[2]);
  line("(':NominalGridSize_AL ',F12.3)", s.al);
  line("(':ContourInterval    ',F12.3)", v.cintv);
  line("(':ImperviousArea     ',F12.3)", v.aimpr);
  line("(':ClassCount         ',I12)", 0);
  line("(':NumRiverClasses    ',I12)", s.nrvr);
  line("(':ElevConversion     ',F12.3)", v.elvconv);
  const bool removed = v.new_grid_count != s.na;
  line("(':TotalNumOfGrids    ',I12)", removed ? v.new_grid_count : s.na);
  line("(':numGridsInBasin    ',I12)", cells_draining_on(s));
  // Whole-number division: 51 cells give 25.
  line("(':DebugGridNo        ',I12)", s.na / 2);
  a40("#");
  a40("#");
  line("(A20,A10)", ":Projection         ", s.coordsys);
  if (s.coordsys == "UTM") line("(A20,A10)", ":Zone               ", s.zone);
  line("(A20,A10)", ":Ellipsoid          ", s.datum);
  a40("#");
  // Origin and counts come from the window, because the rows below cover only that part; the cell
  // sizes come from the store, as trimming leaves them unchanged.
  line("(A20,F15.5)", ":xOrigin            ", w.xorigin);
  line("(A20,F15.5)", ":yOrigin            ", w.yorigin);
  a40("#");
  for (const Attribute& a : kAttributes) line("(A30)", FixedText<29>(a.line));
  a40("#          5");
  line("(A20,I12)", ":xCount             ", static_cast<std::int32_t>(w.cols()));
  line("(A20,I12)", ":yCount             ", static_cast<std::int32_t>(w.rows()));
  line("(A20,F15.5)", ":xDelta             ", s.xdelta);
  line("(A20,F15.5)", ":yDelta             ", s.ydelta);
  a40("#");
  a40(":EndHeader");
  return text;
}

void write_grid(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  // A failed open ends the run here, before dummy is touched.
  if (!run.ch.open_write(channel::watershed_file, "new_ch_par.r2c")) {
    con.say(" Problems opening the new_par.r2c file ");
    con.say(" Possible cause: file open or read only");
    con.say();
    recio::stop_because(run.ch.unopened("new_ch_par.r2c could not be opened for writing"),
                        " Program ZAL aborted @ 2358");
  }
  const Window w = trimmed_window(s, run.v);
  // The header stays in this buffer and goes out ahead of the first frame's rows.
  std::string text = header(run, w);
  // Clearing once is enough: each frame sets the same cells, ranks 1 to naa, so nothing of an
  // earlier frame remains, and the other cells print as 0.
  s.dummy.fill(0.0f);
  // A negative column count would turn into a huge size in the cast, so it is first raised to 0.
  const auto cols = static_cast<std::size_t>(std::max(w.cols(), 0));
  std::int32_t frame = 1;
  for (const Attribute& a : kAttributes) {
    const CellList<float>& values = s.*a.values;
    for (std::int32_t n = 1; n <= s.naa; ++n) {
      const auto rank = static_cast<std::size_t>(n);
      s.dummy(s.yyy(rank), s.xxx(rank)) = values(rank);
    }
    const Layout layout(a.layout);
    for (int i = w.row_first; i <= w.row_last; ++i) {
      // row_ptr(i) points at column 1, so the span starts col_first - 1 floats further on: a
      // window from column 4 skips three.
      layout.write_row(text, std::span<const float>(s.dummy.row_ptr(i) + (w.col_first - 1), cols));
      run.ch.write_when_full(channel::watershed_file, text);
    }
    // Writes what is left of the frame; the clear after it keeps those rows from going out again
    // with the next one.
    run.ch.write_raw(channel::watershed_file, text);
    text.clear();
    con.say(FreeLine() << " frame= " << frame << " written");
    ++frame;
  }
  con.say();
  run.ch.close(channel::watershed_file);
  con.say("new_ch_par.r2c written");
  con.say();
}

}  // namespace

void write_channel_parameter_grid(Run& run) {
  Store& s = run.s;
  // write_grid reads the lists, so the release below has to stay after this call.
  if (s.par_wanted == 'y') write_grid(run);
  // The channel parameters have no later reader; dummy keeps the last frame
  // until the next step releases it.
  for (const Attribute& a : kAttributes) (s.*a.values).release();
}

}  // namespace zal
