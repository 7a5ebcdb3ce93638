// The watershed file new_shd.r2c.
#include "watershed_file.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "io/clock.hpp"
#include "renumbering.hpp"
#include "trimming.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

// The twenty attributes every watershed file carries, before the classes.
constexpr std::string_view kFixedAttributes[20] = {
    ":AttributeName 1 Rank",       ":AttributeName 2 Next",       ":AttributeName 3 DA",
    ":AttributeName 4 Bankfull",   ":AttributeName 5 ChnlSlope",  ":AttributeName 6 Elev",
    ":AttributeName 7 ChnlLength", ":AttributeName 8 IAK",        ":AttributeName 9 IntSlope",
    ":AttributeName 10 Chnl",      ":AttributeName 11 Reach",     ":AttributeName 12 GridArea",
    ":AttributeName 13 FetchNE",   ":AttributeName 14 FetchE",    ":AttributeName 15 FetchSE",
    ":AttributeName 16 FetchS",    ":AttributeName 17 FetchSW",   ":AttributeName 18 FetchW",
    ":AttributeName 19 FetchNW",   ":AttributeName 20 FetchN"};

// An integer field of five columns, wider when a value from `low` to `high`
// needs it, so that a blank always stands before a number and numbers never
// run together.
int spaced_width(std::int32_t low, std::int32_t high) {
  const auto width = [](std::int32_t value) {
    int columns = value < 0 ? 2 : 1;
    for (std::int64_t v = value < 0 ? -std::int64_t{value} : value; v >= 10; v /= 10) ++columns;
    return columns;
  };
  return std::max(5, std::max(width(low), width(high)) + 1);
}

// The integer layout of a frame whose values run from `low` to `high`.
std::string spaced_layout(std::int32_t low, std::int32_t high) {
  return "(999I" + std::to_string(spaced_width(low, high)) + ")";
}

// A class name, blank when the class table holds no such class.
std::string_view class_name(const Store& s, int c) {
  static const Text20 blank;
  const auto k = static_cast<std::size_t>(c);
  return (k < s.class_name.size() ? s.class_name[k] : blank).view();
}

// Split classes must be 0 to 3 of the classes there are, with the
// non-contributing shares read, and every class frame must have an attribute
// number; checked before the file replaces a good one.
void check_class_frames(Run& run) {
  const Store& s = run.s;
  const std::int32_t split = run.v.nca_classcount;
  if (split < 0 || split > 3) {
    run.con.say("Too many class splits - ony first 3 allowed");
    recio::stop_because("the answers split " + std::to_string(split) +
                            " land-cover classes into contributing and non-contributing parts; 0 to 3 may be split",
                        "Program aborted in ZAL @ 2504");
  }
  if (split > s.ntype + 1)
    recio::stop("the answers split " + std::to_string(split) + " land-cover classes but the watershed has " +
                std::to_string(s.ntype + 1) + ". Program aborted");
  if (split >= 1 && !s.nca.allocated())
    recio::stop_because("the answers split " + std::to_string(split) +
                            " land-cover classes by their non-contributing areas, but no nca.r2s was read",
                        "nca not allocated");
  // Attribute numbers are written in three digits (I3): class frames are
  // numbered from 21, after the fixed attributes, up to 999.
  const std::int32_t frames = s.ntype + 1 + split;
  constexpr std::int32_t kMostFrames = 999 - 20;
  if (frames > kMostFrames)
    recio::stop("new_shd.r2c cannot number " + std::to_string(frames) + " class frames (" +
                std::to_string(s.ntype + 1) + " land-cover classes, " + std::to_string(split) +
                " of them split in two): its attribute numbers have three digits, so at most " +
                std::to_string(kMostFrames) + " class frames can follow the 20 fixed attributes. Program aborted");
}

void write_header(Run& run, const Window& w) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  std::string text;
  const auto line = [&](std::string_view layout, const auto&... values) {
    text += Layout(layout).format(values...);
    text += '\n';
  };
  // A literal through A40 (A30) is held at 40 (30) characters: padded with
  // trailing blanks, so every keyword starts in column 1.
  const auto a40 = [&](std::string_view literal) { line("(A40)", Text40(literal)); };

  put_r2c_opening(text, s, ":Application             QUILDARN", ":Version                 10", v.fn1);
  line("(':NominalGridSize_AL ',F12.3)", s.al);
  line("(':ContourInterval    ',F12.3)", v.cintv);
  line("(':ImperviousArea     ',F12.3)", v.aimpr);
  line("(':ClassCount         ',I12)", s.ntype + v.nca_classcount + 1);
  line("(':NumRiverClasses    ',I12)", s.nrvr);
  line("(':ElevConversion     ',F12.3)", v.elvconv);
  const bool removed = v.new_grid_count != s.na;
  const std::int32_t total = removed ? v.new_grid_count : s.na;
  line("(':TotalNumOfGrids    ',I12)", total);
  line("(':numGridsInBasin    ',I12)", cells_draining_on(s));
  line("(':DebugGridNo        ',I12)", total / 2);
  a40("#");
  line("(A20,F15.5)", "#effective nca %    ", 100.0f * s.nca_frac);
  // The centre cell's size is computed for LATLONG maps; for UTM and
  // CARTESIAN maps every cell is xdelta by ydelta metres.
  const std::string_view c = s.coordsys.view();
  const bool metric = c.substr(0, 3) == "UTM" || c.substr(0, 9) == "CARTESIAN";
  line("(A20,F15.5)", "#center deltaX  km  ", metric ? s.xdelta / 1000.0f : v.centre_width_km);
  line("(A20,F15.5)", "#center deltaY  km  ", metric ? s.ydelta / 1000.0f : v.centre_height_km);
  a40("#");
  line("(A20,A10)", ":Projection         ", s.coordsys);
  if (s.coordsys == "UTM") line("(A20,A10)", ":Zone               ", s.zone);
  line("(A20,A10)", ":Ellipsoid          ", s.datum);
  a40("#");
  line("(A20,F15.5)", ":xOrigin            ", w.xorigin);
  line("(A20,F15.5)", ":yOrigin            ", w.yorigin);
  a40("#");
  for (const std::string_view attribute : kFixedAttributes) line("(A30)", FixedText<30>(attribute));

  const std::int32_t split = v.nca_classcount;
  for (std::int32_t k = 1; k <= split; ++k) {
    line("(A14,I3,1X,A20)", ":AttributeName", 20 + 2 * k - 1, class_name(s, k));
    line("(A14,I3,1X,A4,A20)", ":AttributeName", 20 + 2 * k, "nca_", class_name(s, k));
  }
  for (std::int32_t k = split + 1; k <= s.ntype + 1; ++k)
    line("(A14,I3,1X,A20)", ":AttributeName", 20 + split + k, class_name(s, k));

  a40("#");
  line("(A20,I12)", ":xCount             ", static_cast<std::int32_t>(w.cols()));
  line("(A20,I12)", ":yCount             ", static_cast<std::int32_t>(w.rows()));
  line("(A20,F15.5)", ":xDelta             ", s.xdelta);
  line("(A20,F15.5)", ":yDelta             ", s.ydelta);
  a40("#");
  a40(":EndHeader");
  run.ch.write_raw(channel::watershed_file, text);
}

// Writes frames: one record per window row, south first, through one
// reusable text buffer written out in large chunks.
class FrameWriter {
 public:
  FrameWriter(Run& run, const Window& w)
      : run_(run), w_(w), row_(static_cast<std::size_t>(std::max(w.cols(), 0))) {}

  template <class T>
  void grid(const Grid<T>& g, const Layout& layout) {
    const auto n = static_cast<std::size_t>(std::max(w_.cols(), 0));
    for (int i = w_.row_first; i <= w_.row_last; ++i) {
      layout.write_row(text_, std::span<const T>(g.row_ptr(i) + (w_.col_first - 1), n));
      flush_if_full();
    }
    done();
  }

  // A frame of values computed per cell: value(i, j).
  template <class F, class BeforeRow>
  void computed(const Layout& layout, F&& value, BeforeRow&& before_row) {
    for (int i = w_.row_first; i <= w_.row_last; ++i) {
      before_row(i);
      for (int j = w_.col_first; j <= w_.col_last; ++j) row_[static_cast<std::size_t>(j - w_.col_first)] = value(i, j);
      layout.write_row(text_, std::span<const float>(row_));
      flush_if_full();
    }
    done();
  }
  template <class F>
  void computed(const Layout& layout, F&& value) {
    computed(layout, std::forward<F>(value), [](int) {});
  }

 private:
  void flush_if_full() { run_.ch.write_when_full(channel::watershed_file, text_); }
  void done() {
    run_.ch.write_raw(channel::watershed_file, text_);
    text_.clear();
    run_.con.say(FreeLine() << " frame= " << frame_ << " written");
    ++frame_;
  }

  Run& run_;
  Window w_;
  std::vector<float> row_;
  std::string text_;
  std::int32_t frame_ = 1;
};

// Basin cells of the window whose channel slope is not above 0 may take the
// minimum slope, if the user accepts.
void negative_slopes(Run& run, const Window& w) {
  Store& s = run.s;
  Console& con = run.con;
  const auto negative = [&](int i, int j) {
    const float slope = s.slope_2d(i, j);
    return !std::isnan(slope) && slope <= 0.0f && s.frac_2d(i, j) > 0.0f;
  };
  bool found = false;
  for (int i = w.row_first; i <= w.row_last && !found; ++i)
    for (int j = w.col_first; j <= w.col_last && !found; ++j) found = negative(i, j);
  if (!found) return;

  con.say();
  con.say("-ve slopes found");
  con.say("You must fix the drainage directions &/or elevations");
  con.say("to fix the problem. However, you can allow zal.exe to");
  con.say("set these as the min. slope");
  con.say("Would you like to proceed this way");
  con.say("and accept responsibility  y/n");
  std::string answer = "n";
  const recio::Target target = recio::Text{&answer, 1};
  con.ask("the question on negative slopes (y/n)", std::span<const recio::Target>(&target, 1));
  if (answer != "y") return;
  for (int i = w.row_first; i <= w.row_last; ++i)
    for (int j = w.col_first; j <= w.col_last; ++j)
      if (negative(i, j)) s.slope_2d(i, j) = run.v.slopemin;
  con.say();
  con.say("-ve slopes eliminated");
}

void write_frames(Run& run, const Window& w) {
  Store& s = run.s;
  const RunValues& v = run.v;
  Console& con = run.con;
  FrameWriter frames(run, w);

  const Layout ranks(spaced_layout(0, v.new_grid_count));
  std::int32_t reach_low = 0, reach_high = 0;
  for (int i = w.row_first; i <= w.row_last; ++i)
    for (int j = w.col_first; j <= w.col_last; ++j) {
      reach_low = std::min(reach_low, s.ireach_2d(i, j));
      reach_high = std::max(reach_high, s.ireach_2d(i, j));
    }
  const Layout reaches(spaced_layout(reach_low, reach_high));
  const Layout i5("(999I5)"), i4("(999I4)");
  const Layout e12_7("(999(' ',E12.7))"), f10_3("(999(' ',F10.3))"), f10_7("(999(' ',F10.7))");
  const Layout f8_1("(999(' ',F8.1))"), f8_0("(999(' ',F8.0))"), f10_0("(999F10.0)"), f8_3("(999(' ',F8.3))");

  s.dummy.fill(0.0f);
  frames.grid(s.rank_2d, ranks);
  frames.grid(s.next_2d, ranks);
  frames.grid(s.nca_use_frac ? s.da_nca_2d : s.da_2d, e12_7);
  frames.grid(s.bnkfll_2d, f10_3);
  negative_slopes(run, w);
  frames.grid(s.slope_2d, f10_7);
  frames.grid(s.elv_2d, f8_1);
  frames.grid(s.ch_length_2d, f8_0);
  frames.grid(s.iak, i5);
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const auto k = static_cast<std::size_t>(n);
    s.dummy(s.yyy(k), s.xxx(k)) = s.sl1(k);
  }
  frames.grid(s.dummy, f10_7);
  frames.grid(s.ichnl_2d, i4);
  frames.grid(s.ireach_2d, reaches);
  frames.grid(s.nca_use_frac ? s.frac_nca_2d : s.frac_2d, e12_7);

  // Fetch in metres, worked out as each row is written: the planes keep it in
  // cell sides, so that their pages away from the water are never written.
  for (int k = 1; k <= 8; ++k) {
    const Grid<float>& f = s.fetch_2d.plane_at(k);
    frames.computed(f10_0, [&](int i, int j) { return f(i, j) * s.al; });
  }

  // Land-cover classes.
  const auto share = [&](int i, int j, int c) { return s.aclass_3d(i, j, c); };
  const std::int32_t split = v.nca_classcount;
  if (split >= 1)
    con.say(FreeLine() << v.cols_removed_west << v.cols_removed_east << s.ycount << s.xcount);
  for (std::int32_t c = 1; c <= split; ++c) {
    con.say(FreeLine() << "# " << class_name(s, c));
    frames.computed(
        f8_3, [&](int i, int j) { return share(i, j, c) * (1.0f - s.nca(i, j)); },
        [&](int i) {
          if (c == 1)
            con.say(FreeLine() << static_cast<std::int32_t>(i) << c << static_cast<std::int32_t>(w.col_first)
                               << static_cast<std::int32_t>(w.col_last));
        });
    con.say(FreeLine() << "# nca_" << class_name(s, c));
    frames.computed(f8_3, [&](int i, int j) { return share(i, j, c) * s.nca(i, j); });
  }
  if (split >= 1) con.say("end of writing split classes");
  for (std::int32_t c = split + 1; c <= s.ntype + 1; ++c) {
    con.say(FreeLine() << "# " << class_name(s, c));
    frames.grid(s.aclass_3d.plane_at(c), f8_3);
  }
}

}  // namespace

void write_watershed_file(Run& run) {
  Store& s = run.s;
  const RunValues& v = run.v;
  Console& con = run.con;
  const Window w = trimmed_window(s, v);

  con.say("2nd time");
  con.say(FreeLine() << "No. of rows removed north side = " << v.rows_removed_north);
  con.say(FreeLine() << "No. of rows removed south side = " << v.rows_removed_south);
  con.say(FreeLine() << "No. of columns removed west side = " << v.cols_removed_west);
  con.say(FreeLine() << "No. of columns removed east side = " << v.cols_removed_east);
  con.say();

  check_class_frames(run);
  if (!run.ch.open_write(channel::watershed_file, "new_shd.r2c")) {
    con.say(" Problems opening the new_shd.r2c file ");
    con.say(" Possible cause: file open or read only");
    con.say();
    recio::stop_because(run.ch.unopened("new_shd.r2c could not be opened for writing"),
                        " Program ZAL aborted @ 1966");
  }
  write_header(run, w);
  write_frames(run, w);
  run.ch.close(channel::watershed_file);
  con.say("new_shd.r2c written");
  con.say();
  // The attributes that only this file shows: no later step reads them. The
  // channel slopes, which the question may have changed, stay with what this
  // step leaves; the next step releases them.
  release_all(s.da_2d, s.da_nca_2d, s.bnkfll_2d, s.ch_length_2d, s.iak, s.sl1, s.ichnl_2d, s.frac_nca_2d,
              s.fetch_2d, s.nca, s.aclass_3d);
}

}  // namespace zal
