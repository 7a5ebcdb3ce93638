#include "class_shares.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

void log(Run& run, std::string_view text) { run.ch.write(channel::run_log, (FreeLine() << text).str()); }

// Class 1 takes the pervious part of the impervious class.
void move_impervious_share(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;
  v.aimpr = v.aimpr / 100.0f;
  if (!(v.aimpr > 0.0f)) return;
  const float f = 1.0f - v.aimpr;
  Grid<float>& first = s.aclass_read.plane_at(1);
  Grid<float>& urban = s.aclass_read.plane_at(s.ntype + 1);
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      first(row, col) += urban(row, col) * f;
      urban(row, col) = urban(row, col) * v.aimpr;
    }
  Console& con = run.con;
  con.say("Note:    impervious area > 0 in the header");
  // aimpr is above 0 and at most 1 (the header's check): f x 100 is 0 to 100.
  con.say(FreeLine() << static_cast<std::int32_t>(f * 100.0f) << "% of the impervious class (urban)");
  con.say(FreeLine() << "has been subtracted from class" << s.ntype + 1);
  con.say("and added to class 1");
  con.say("Class 1 should be a land cover compatible with");
  con.say("the pervious areas in urban areas (eg. grass)");
  con.say();
}

// Class `read` of the map becomes class `kept` of aclass_3d. Each plane of
// aclass_read is used here once and never read again, so aclass_3d takes it
// over instead of a copy: the run holds one plane a class, not two.
void take_class(Store& s, std::int32_t read, std::int32_t kept) {
  s.aclass_3d.plane_at(kept) = std::move(s.aclass_read.plane_at(read));
}

void take_classes(Store& s, std::int32_t from, std::int32_t to) {
  for (std::int32_t k = std::max(from, 1); k <= to; ++k) take_class(s, k, k);
}

// The split option; anything but "1" or "2" is refused and option 2 used.
char split_option(Run& run) {
  Console& con = run.con;
  const char type = run.s.split_type;
  con.say();
  con.say("NEW  June 22/11");
  con.say("Wetland split options:");
  con.say("Option 1: Old way - split % of wetland - 1% minimum");
  con.say("Option 2: New way - split % =  max % wetland coupled");
  con.say("                  - wetland >  split % not coupled");
  con.say("                  - wetland <= split % all coupled");
  con.say();
  con.say(FreeLine() << "You have entered " << type);
  if (type == '1' || type == '2') return type;
  con.say("invaled answer");
  con.say("default =2 assumed");
  con.say();
  con.pause("Hit enter to continue with this entry");
  return '2';
}

// The wetland class N-2 (N the raised ntype) becomes an uncoupled part (class
// N-2) and a part coupled to the channel (class N-1); in a lake cell the
// coupled part joins the water.
void split_wetland(Run& run) {
  Store& s = run.s;
  const float split = run.v.split;
  const char option = split_option(run);

  s.ntype += 1;
  const std::int32_t n = s.ntype;
  auto name = [&](std::int32_t k) -> Text20& { return s.class_name[static_cast<std::size_t>(k)]; };
  name(n + 1) = name(n);
  name(n) = name(n - 1);
  name(n - 1) = name(n - 2);
  log(run, "Wetland stuff:");

  // The map's water and impervious classes move up one place; the wetland
  // plane becomes the uncoupled part, each cell read before it is written.
  take_class(s, n - 2, n - 2);
  take_class(s, n - 1, n);
  take_class(s, n, n + 1);
  Grid<float>& uncoupled = s.aclass_3d.plane_at(n - 2);
  Grid<float>& coupled = s.aclass_3d.plane_at(n - 1);
  Grid<float>& water = s.aclass_3d.plane_at(n);
  std::string out;
  FreeLine rec;
  for (int row = 1; row <= s.ycount; ++row) {
    for (int col = 1; col <= s.xcount; ++col) {
      const float w = uncoupled(row, col);
      if (option == '1') {
        if (w * split >= 0.01f) {
          uncoupled(row, col) = w * (1.0f - split);
          coupled(row, col) = w * split;
        } else {
          uncoupled(row, col) = w;
          coupled(row, col) = 0.0f;
        }
      } else {
        coupled(row, col) = std::min(100.0f * split, w);
        uncoupled(row, col) = std::max(0.0f, w - coupled(row, col));
      }
      rec.clear();
      rec << s.rank_2d(row, col) << static_cast<std::int32_t>(row) << static_cast<std::int32_t>(col) << split
          << uncoupled(row, col) << coupled(row, col);
      out += rec.str();
      out += '\n';
      if (s.ireach_2d(row, col) >= 1) {
        water(row, col) += coupled(row, col);
        coupled(row, col) = 0.0f;
      }
    }
    run.ch.write_when_full(channel::run_log, out);
  }
  run.ch.write_raw(channel::run_log, out);

  Console& con = run.con;
  con.say();
  // The split is 0 to 1 (read_map_header stops on any other).
  con.say(FreeLine() << "The value entered for \"split\" =" << static_cast<std::int32_t>(split * 100.0f));
  con.say("Another land cover class was be added to the");
  con.say("new_shd.r2c file");
  con.say("Please ensure that the par & sdc files are modified");
  con.say("to accomodate the extra wetland class");
  con.say();
}

// Every class plane to the run log, south row first, in percent.
void echo_frames(Run& run) {
  const Store& s = run.s;
  log(run, "Wetland split now incorporated");
  const Layout row_layout("(" + std::to_string(std::max(999, s.xcount)) + "(' ',F8.3))");
  std::string out;
  for (std::int32_t k = 1; k <= s.ntype + 1; ++k) {
    out += (FreeLine() << "frame" << k).str();
    out += '\n';
    const Grid<float>& plane = s.aclass_3d.plane_at(k);
    for (int row = 1; row <= s.ycount; ++row) {
      row_layout.write_row(out, std::span<const float>(plane.row_ptr(row), static_cast<std::size_t>(s.xcount)));
      run.ch.write_when_full(channel::run_log, out);
    }
    run.ch.write_raw(channel::run_log, out);
    out.clear();
    run.con.say(FreeLine() << " frame= " << k << " written to zal_info");
  }
}

void normalise(Store& s) {
  const std::int32_t classes = s.ntype + 1;
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      float sum = 0.0f;
      for (std::int32_t k = 1; k <= classes; ++k) sum += s.aclass_3d(row, col, k);
      if (sum == 0.0f) continue;
      for (std::int32_t k = 1; k <= classes; ++k) s.aclass_3d(row, col, k) = s.aclass_3d(row, col, k) / sum;
    }
}

// Ranked cells of (nearly) all water need a reach number; without one they
// keep 1 % of class 1 so that a resumed run does not fail on them.
void water_without_reach(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  const std::int32_t water = s.ntype;
  std::int32_t changed = 0;
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const int row = s.yyy(static_cast<std::size_t>(n));
    const int col = s.xxx(static_cast<std::size_t>(n));
    if (!(s.aclass_3d(row, col, water) >= 0.99999f) || s.ireach_2d(row, col) != 0) continue;
    if (changed == 0) {
      con.say("A grid with 100% water has not been assigned ");
      con.say("a reach number. Program will crash if you try");
      con.say("to use a resume file");
      log(run, "A grid with 100% water has not been assigned");
      log(run, "(a) reach number. Program will crash ");
      log(run, "if you try to use a resume file");
      con.pause("Hit enter to continue but you have been warned");
    }
    const FreeLine where = FreeLine() << "grid,row,col" << n << static_cast<std::int32_t>(row)
                                      << static_cast<std::int32_t>(col);
    run.ch.write(channel::run_log, where.str());
    con.say(where);
    s.aclass_3d(row, col, 1) = 0.01f;
    s.aclass_3d(row, col, water) = 0.99f;
    ++changed;
  }
  if (changed == 0) return;
  con.say(FreeLine() << changed << " grid(s) with 100% water has(ve)");
  con.say(" not been assigned ");
  con.say("a reach number(s). The water class has been changed");
  con.say("99% and class 1 has been changed to 1%");
  con.pause("Hit enter to continue but you have been warned AGAIN!");
}

}  // namespace

void adjust_class_shares(Run& run) {
  Store& s = run.s;
  const bool split = run.v.split > 0.0f;
  // Water is class ntype and the impervious class ntype+1; a split needs a
  // wetland class before the water.
  if (s.ntype < 1)
    recio::stop("land cover: the classes must include a water and an impervious class (at least 2); found " +
                std::to_string(s.ntype + 1));
  if (split && s.ntype < 2)
    recio::stop("land cover: a wetland split needs a wetland, a water and an impervious class (at least 3); found " +
                std::to_string(s.ntype + 1));

  move_impervious_share(run);
  take_classes(s, 1, s.ntype - 2);
  if (split) split_wetland(run);
  else take_classes(s, s.ntype - 1, s.ntype + 1);
  echo_frames(run);
  normalise(s);
  log(run, "passed line 1375");
  water_without_reach(run);
  // aclass_3d has taken over every class read: nothing reads aclass_read again.
  s.aclass_read.release();
}

}  // namespace zal
