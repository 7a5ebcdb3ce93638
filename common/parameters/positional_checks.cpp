/*
 * Goes over the parameter store after a read and deals with values outside their limits: some are
 * replaced by defaults, some are only reported, and some stop the run. The coefficient checks hand
 * a pause mark on to the river-class checks, where it changes from a request to wait into a sign
 * of failure. Class names are brought to one spelling before they are compared, and the last
 * function fills the tables computed from the parameters. Range tests of the form !(x >= limit)
 * also catch a NaN, because any ordered comparison with it is false.
 */
#include "parameters/positional_checks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "io/recio.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"
#include "parameters/derived_values.hpp"
#include "parameters/parameter_tables.hpp"

namespace zal::positional {

namespace {

using recio::FreeLine;
using recio::Layout;

constexpr int kRunLog = 51;

// Turns an int class number into a table index. The loops here start at 1, and a negative number
// would wrap to a huge index.
std::size_t at(int j) { return static_cast<std::size_t>(j); }

void log_lines(recio::Channels& ch, std::initializer_list<std::string_view> lines) {
  for (const std::string_view l : lines) ch.write(kRunLog, l);
}

// The pause that follows a block of defaults; the mark is cleared either way.
void pause_if_marked(char& pauseflg, recio::Console& con, std::initializer_list<std::string_view> lines,
                     std::string_view pause_text) {
  if (pauseflg == 'y') {
    for (const std::string_view l : lines) l.empty() ? con.say() : con.say(l);
    con.pause(pause_text);
  }
  // Without this reset a default taken for a7 would make the a9 and a10 block pause too, and with
  // wetlands on it would trigger the stop at the end of check_river_classes.
  pauseflg = 'n';
}

// a9 or a10 outside its range: notice, default, run-log lines.
void out_of_range(float& v, float fallback, recio::Console& con, recio::Channels& ch, std::string_view range,
                  std::string_view assumed, std::string_view between, std::string_view log_text) {
  static const Layout assumed_row("(F10.3,' assumed')");
  con.say();
  con.say(range);
  con.say(FreeLine() << " value found is" << v);
  con.say(assumed);
  con.say(" If this default value is unsuitable, please");
  con.say(" edit the zalm.par file and enter proper value");
  con.say(between);
  con.say();
  // v refers to the value in the store, so this assignment must follow the line that prints the
  // value found and precede the log row, which prints the default.
  v = fallback;
  log_lines(ch, {"", "", log_text});
  ch.write(kRunLog, assumed_row.format(v));
}

// Works in three passes: repairs and notices that let the run go on, then the width/depth stop
// that applies to any run, then the stricter limits for routed wetlands. pauseflg must come in as
// 'n', since the last pass reads it as its failure mark.
void check_river_classes(Store& s, recio::Console& con, char& pauseflg, std::string_view file) {
  ParamStore& p = s.par;
  for (int j = 1; j <= s.nrvr; ++j) {
    // A negative or NaN flz_o becomes a tiny positive number. A value of exactly 0 passes here and
    // is left for the notice in derive_tables.
    if (!(p.flz_o(at(j)) >= 0.0f)) p.flz_o(at(j)) = 1.0e-31f;
    const float pwr = p.pwr_o(at(j));
    if (!(0.1f <= pwr && pwr <= 4.0f)) {
      con.say();
      con.say(FreeLine() << "The value of pwr for land cover class " << j);
      con.say(FreeLine() << "is " << pwr << " which");
      con.say("is not in the range of 0.1 - 4.0");
      con.say("Please check all values");
      con.say();
      // The value is kept as read. The run waits for the user only when both ddsflg and numa are
      // 0; with either one set it goes on after the message.
      if (p.ddsflg == 0 && p.numa == 0) con.pause("Hit enter to continue with this value (@ 607)");
    }
  }
  if (s.iopt == 2) con.say("in rdpar @ 712");
  for (int j = 1; j <= s.nrvr; ++j) {
    if (!(p.widep_o(at(j)) > 0.0f)) {
      con.say("Width/depth ratio must be specified when using");
      con.say("Manning n as the roughness parameter.");
      con.say("Please fix the par file");
      con.say();
      recio::stop_because(class_value_reason(file, "widep", "river class", j, p.widep_o(at(j)), kWidthDepthRule),
                          "Program aborted in rdpar @ 715");
    }
  }
  if (p.wetland_flag != 'y') return;
  // Every river class is reported before the stop; the first value is its reason.
  std::string failed;
  const auto too_small = [&](std::string_view name, int j, float v, std::string_view reasonable) {
    // Only the first failure fills the reason, while later ones still reach the console and set
    // the mark.
    if (failed.empty())
      failed = class_value_reason(file, name, "river class", j, v,
                                  "too close to 0 when wetlands are routed (reasonable: " + std::string(reasonable) +
                                      ")");
    pauseflg = 'y';
  };
  for (int j = 1; j <= s.nrvr; ++j) {
    // The absolute value is tested, so only closeness to zero fails: -0.3 passes and 0.000001 does
    // not.
    if (!(std::fabs(p.theta_o(at(j))) >= 1.0e-5f)) {
      con.say(FreeLine() << " Value for theta for river class " << j);
      con.say(" too close to zero. Please provide reasonable");
      con.say(" value  (0.01 to 0.5)");
      too_small("theta", j, p.theta_o(at(j)), "0.01 to 0.5");
    }
    // Values of 0 or less have already stopped the run above, so this catches what lies between 0
    // and 1. A ratio of 0.5 passes the first test and fails here.
    if (!(std::fabs(p.widep_o(at(j))) >= 1.0f)) {
      con.say(FreeLine() << " Value for width/depth ratio for river class" << j);
      con.say(" too close to zero. Please provide reasonable");
      con.say(" value say (1 to 100)");
      too_small("widep", j, p.widep_o(at(j)), "1 to 100");
    }
    // The limit lies just under the 1.0e-09 quoted to the user, because that number in single
    // precision is slightly smaller than 1.0e-09 and must still be accepted.
    if (!(std::fabs(p.kcond_o(at(j))) >= 9.9e-10f)) {
      con.say(FreeLine() << " Value for kcond for river class " << j);
      con.say(" too close to zero. Please provide reasonable");
      con.say(" value  (1.0e-09 to 1.00)");
      too_small("kcond", j, p.kcond_o(at(j)), "1.0e-09 to 1.00");
    }
  }
  if (pauseflg == 'y') recio::stop_because(failed, "Program aborted in rdpar @ 595");
}

}  // namespace

void spread_river_classes(Store& s, recio::Console& con) {
  spread_channel_parameters(s, con);
  // Clearing iopt after the call lets the spreading see the value as it was. From here on the
  // trace lines that ask for iopt == 2 stay silent in a run with ddsflg 1.
  if (s.par.ddsflg == 1) s.iopt = 0;
}

// Tests the coefficients in two blocks, each closed by one pause that covers all defaults marked
// in it, and then moves on to the river classes. The second pause leaves pauseflg at 'n', as
// check_river_classes requires.
void check_coefficients_and_river_classes(Store& s, recio::Console& con, recio::Channels& ch, std::string_view file) {
  ParamStore& p = s.par;
  char pauseflg = 'n';
  // Both ends of the range are accepted. A value of 0.4 is replaced by 0.5 and marks the block for
  // a pause.
  if (!(0.5f <= p.a7 && p.a7 <= 0.99f)) {
    con.say(" Value for weighting factor - old vs. new sca value");
    con.say(" a7 not between 0.5-0.99in the par file");
    con.say(FreeLine() << " value found is" << p.a7);
    con.say(" a7=0.50 assumed - matches hvq8 results");
    log_lines(ch, {" ", " WARNING - in rdpar", "Value for weighting factor - old vs. new sca value",
                   "a7 not between 0.5-0.99in the par file", "a7=0.50 assumed - matches hvq8 results", " "});
    p.a7 = 0.5f;
    pauseflg = 'y';
  }
  // a3 and a4 are tested only when ddsflg is 1, and their defaults do not set pauseflg, so such a
  // run is not held up by them. Zero is accepted for both.
  if (p.ddsflg == 1 && !(p.a3 >= 0.0f)) {
    con.say("a3 < 0   Must be = or > 0 to use DDS");
    con.say(FreeLine() << " value found is" << p.a3);
    con.say("Please correct the par file");
    p.a3 = 0.05f;
    con.say("a3=0.05 assumed");
    con.say();
  }
  if (p.ddsflg == 1 && !(p.a4 >= 0.0f)) {
    con.say("a4 < 0   Must be = or > 0 to use DDS");
    con.say(FreeLine() << " value found is" << p.a4);
    con.say("Please correct the par file");
    p.a4 = 0.03f;
    con.say();
  }
  if (p.a12_check_flag == 'y' && !(p.a12 > 0.0f)) {
    con.say(" Value for a12 not defined in the paramerter file");
    con.say(" a12=0.001 assumed - matches previous results");
    con.say(" Paused in rdpar after reading aNN values");
    con.say();
    p.a12 = 0.001f;
    pauseflg = 'y';
  }
  pause_if_marked(pauseflg, con, {" Hit enter to accept default & continue"}, " Program paused in rdpar @ 480");

  if (!(0.3f <= p.a9 && p.a9 <= 5.0f)) {
    out_of_range(p.a9, 0.333f, con, ch, " a9 (heat deficit / swe ratio outside range 0.333 - 5.0",
                 " a9 = .333 assumed", " between 0.333 and 5.0", " Value for a9 heat deficit to swe outside range");
    pauseflg = 'y';
  }
  if (s.iopt == 2) con.say("in rdpar @ 637");
  // Both ends are allowed, so 3.0 stays while 3.5 becomes 1.0. The mark is shared with a9, and one
  // pause serves both.
  if (!(0.5f <= p.a10 && p.a10 <= 3.0f)) {
    out_of_range(p.a10, 1.0f, con, ch, " a10 uz discharge exponent outside range 0.5 - 3.0", " a10 = 1.0 assumed",
                 " between 0.5 and 3.0", " Value for a10 uz exponent outside range");
    pauseflg = 'y';
  }
  pause_if_marked(pauseflg, con,
                  {"", " To continue with the default value(s) hit enter",
                   " To prevent this message from reoccurring, please enter",
                   " values for a9 and/or a10 in the parameter .par file", ""},
                  "  Program paused in rdpar @ 512");
  if (s.iopt == 2) con.say("in rdpar @ 660");
  check_river_classes(s, con, pauseflg, file);
}

// Rewrites the known spellings of glacier, wetland and water in the store itself, then records the
// glacier class and tests the place of the wetland class. The renaming has to come first, because
// both later steps compare with the lower-case names only.
void set_class_roles(Store& s, recio::Console& con, std::string_view file) {
  ParamStore& p = s.par;
  // Compared on all 10 characters: the rest of each name is blank.
  struct Rename {
    std::string_view from, to;
  };
  static const Rename kGlacier[] = {{"GLACIER", "glacier"},  {"Glacier", "glacier"}, {" glacier", "glacier"},
                                    {" GLACIER", "glacier"}, {" Glacier", "glacier"}};
  static const Rename kOthers[] = {{"WETLAND", "wetland"},  {"Wetland", "wetland"},  {" wetland", "wetland"},
                                   {" WETLAND", "wetland"}, {" Wetland", "wetland"}, {"WATER", "water"},
                                   {"Water", "water"},      {" water", "water"},     {" WATER", "water"},
                                   {" Water", "water"}};
  const int cc = s.classcount;
  // Classes count from 1, so 0 means that there is no glacier class. Setting it here also drops a
  // number left by an earlier read.
  p.glacier_class = 0;
  for (int i = 1; i <= cc; ++i) {
    Text10& name = p.nclass(at(i));
    for (const Rename& r : kGlacier)
      if (name == r.from) name = r.to;
    // The test follows the glacier renaming, so "GLACIER" counts as well. If several classes carry
    // the name, the last one is kept.
    if (name == "glacier") p.glacier_class = i;
    for (const Rename& r : kOthers)
      if (name == r.from) name = r.to;
  }

  // Tracing glacier melt needs a glacier class. Without one the tracer is switched off and the run
  // continues after a pause.
  if (p.glacier_class == 0 && p.itrace == 1 && p.trcflg == 'y') {
    p.trcflg = 'n';
    con.say("Tracer is set to track glacier melt");
    con.say("and the tracer flag (trcflg) is set to \"y\"");
    con.say("but there is no glacier class");
    con.say("trcflg is set to \"n\" ");
    con.say();
    con.pause("Continue by hitting enter");
  }

  if (p.wetland_flag != 'y') return;
  // The wetland class is expected third from the end: with 6 classes it is class 4.
  const int w = cc - 2;
  // With 2 classes w would be 0 and with 1 class -1, neither of which is a class number, so the
  // run stops before the name is looked up.
  if (w < 1)
    recio::stop("the wetland check needs at least 3 land-cover classes; the watershed has " + std::to_string(cc) +
                ". Program aborted in rdpar");
  if (p.nclass(at(w)) == "wetland") return;
  con.say(FreeLine() << " Class no. " << w << " is expected to be");
  con.say(" the wetland class and be labelled as such");
  // The console shows the name with its blanks between the asterisks, so that a shifted name can
  // be seen. The stop reason further down uses the trimmed name.
  con.say(FreeLine() << " Name found ***" << recio::shown_text(p.nclass(at(w)).view()) << "***");
  con.say(" It should be ***wetland   ***");
  con.say(" Please be sure that the order of the parameters");
  con.say(" and the land cover data are in the same order");
  con.say(" Please fix the parameter file and try again");
  con.say();
  recio::stop_because("parameter file " + std::string(file) + ": class " + std::to_string(w) +
                          " (the third last) must be the wetland class, named \"wetland\"; found \"" +
                          recio::shown_text(p.nclass(at(w)).trimmed()) + "\"",
                      " Program aborted in rdpar at line ~217");
}

// The outcome depends on the parameter: a bad rec or spore stops the run at the first such class,
// ffcap and the sublimation factor are corrected in place, and the water class notices leave the
// values as read.
void check_class_parameters(Store& s, recio::Console& con, std::string_view file) {
  ParamStore& p = s.par;
  const int cc = s.classcount;
  for (int i = 1; i <= cc; ++i) {
    if (!(p.rec(at(i)) >= 0.0f)) {
      con.say("the value for rec can not be less than 0.00");
      con.say(FreeLine() << "class=" << i << " value=" << p.rec(at(i)));
      con.say("Please change the value in the par file");
      con.say();
      recio::stop_because(class_value_reason(file, "rec", "class", i, p.rec(at(i)), "it must be 0 or more"),
                          "Program aborted in rdpar @ 1040");
    }
  }
  const int w = cc - 1;  // the water class
  if (!(p.ak(at(w)) < 0.0f && p.akfs(at(w)) < 0.0f)) {
    con.say("Water class not specified");
    con.say("ak and akfs NOT given a -ve value");
    con.say(FreeLine() << "ak   value found =" << p.ak(at(w)));
    con.say(FreeLine() << "akfs value found =" << p.akfs(at(w)));
    con.say("Please correct the par file");
    con.say(FreeLine() << "No of classed expected =" << cc - 1);
    con.say();
  }
  if (s.iopt == 2) con.say("param 9");
  // A limit of exactly 0 counts as not set, and one missing limit is enough to switch the
  // adjustment off. With fmadjust 0.5, fmalow 0 and fmahigh 3, fmadjust becomes 0.
  if (p.fmadjust > 0.0f && (p.fmalow == 0.0f || p.fmahigh == 0.0f)) {
    con.say(FreeLine() << "fmadjust,fmalow,fmahigh/" << p.fmadjust << p.fmalow << p.fmahigh);
    con.say("fmadjust is set to 0.0");
    con.say(" because there are no limits set in zalm.par");
    p.fmadjust = 0.0f;
    con.prompt(" hit enter to continue");
  }
  if (!(p.fpet(at(w)) > 0.0f)) {
    con.say();
    con.say("WARNING");
    con.say(FreeLine() << "Value for fpet for water class =" << p.fpet(at(w)));
    con.say("This value is multiplied by the pet for water");
    con.say("so for this value there will be no evaporation");
    con.say("from water bodies");
    con.say("Reasonable values are 0.5-1.0");
    con.say("Please change the par file accordingly");
    con.say();
  }
  for (int i = 1; i <= cc; ++i) {
    // The messages call this table pwp. A value of 0, a negative one or a NaN falls through to the
    // repair, and the run goes on with 0.01.
    if (p.ffcap(at(i)) > 0.0f) continue;
    con.say(FreeLine() << "pwp(" << i << ") Permanent Wilting Point set too low.");
    con.say(FreeLine() << "pwp(" << i << ")  Must be > 0.0");
    con.say(FreeLine() << "pwp(" << i << ") set to 0.01");
    con.say();
    p.ffcap(at(i)) = 0.01f;
  }
  for (int i = 1; i <= cc; ++i) {
    if (!(p.spore(at(i)) > 0.0f)) {
      con.say(FreeLine() << "spore(" << i << ")=" << p.spore(at(i)));
      con.say(" This value can not be .le. 0.0");
      con.say(" Please correct the parameter file");
      con.say();
      recio::stop_because(class_value_reason(file, "spore", "class", i, p.spore(at(i)), "it must be above 0"),
                          "Program aborted in rdpar at ~1254");
    }
  }
  // The cap below applies only to input kind 1; for other kinds sublim_factor is left untouched.
  if (p.sublim_input_kind != 1) return;
  for (int i = 1; i <= cc; ++i) {
    float& v = p.sublim_factor(at(i));
    if (v <= 0.75f) continue;
    // Only the warning depends on numa and ddsflg. The cap itself is applied in every case, so 0.9
    // becomes 0.75 silently when either of them is set.
    if (p.numa == 0 && p.ddsflg == 0) {
      con.say(FreeLine() << "Warning: sublimation factor for class" << i);
      con.say(FreeLine() << "and is given as " << v);
      con.say("is set too high. Sublim reduced to 0.75");
    }
    v = 0.75f;
  }
}

// Limits tempa3 before the monthly factors are computed, tests ak2 and ak2fs for each class, and
// ends with the infiltration potentials and the latitude tables. A class that fails stops the run,
// so the steps after it are not reached.
void derive_tables(Store& s, recio::Console& con, recio::Channels& ch, std::string_view file) {
  ParamStore& p = s.par;
  const int cc = s.classcount;
  if (!(p.tempa3 >= 0.0001f)) {
    p.tempa3 = 0.0001f;
    log_lines(ch, {"WARNING:", "Temp3 <0.0001  set temp3=0.001", ""});
  }
  monthly_interception_factors(s, ch);
  if (s.iopt == 2) con.say("param 10a");
  interception_floor(s);

  static const Layout ak2_row("(' AK2(',I5,') =',E12.3)");
  static const Layout ak2fs_row("(' AK2fs(',I5,') =',E12.3)");
  for (int c = 1; c <= cc; ++c) {
    // Exactly 1 is accepted. The row with the value goes to the console before the stop, since
    // stop_because ends the run.
    if (!(p.ak2(at(c)) <= 1.0f)) {
      con.raw(ak2_row.format(c, p.ak2(at(c))));
      recio::stop_because(class_value_reason(file, "ak2", "class", c, p.ak2(at(c)), "it must be 1 or less"),
                          " Please change value for AK2- must be lt 1");
    }
    if (!(p.ak2fs(at(c)) <= 1.0f)) {
      con.raw(ak2fs_row.format(c, p.ak2fs(at(c))));
      recio::stop_because(class_value_reason(file, "ak2fs", "class", c, p.ak2fs(at(c)), "it must be 1 or less"),
                          " Please change value for AK2fs - must be lt 1");
    }
  }

  static const Layout flz_row("('In read_par,flz(',I2,')=',F12.7,' wrong parameter value - change flz(i) to +ve value')");
  // nrvr_par may be larger than the table, so the smaller of the two bounds the loop and keeps the
  // index inside flz_o.
  const int rivers = std::min(p.nrvr_par, static_cast<std::int32_t>(p.flz_o.size()));
  // This is a notice only: the value stays as it is and the run continues.
  for (int r = 1; r <= rivers; ++r)
    if (!(p.flz_o(at(r)) > 0.0f)) con.raw(flz_row.format(r, p.flz_o(at(r))));

  infiltration_potentials(s);

  // sinlat stands for all three tables, which are made together. On a later call they are reused
  // at their first size, and a negative na is taken as 0 entries.
  if (!p.sinlat.allocated()) {
    const auto n = static_cast<std::size_t>(s.na > 0 ? s.na : 0);
    allocate_group("Error with allocation of sinlat arrays in read_par", [&] {
      p.sinlat.allocate(n);
      p.coslat.allocate(n);
      p.tanlat.allocate(n);
    });
  }
  // Converts degrees to radians: a latitude of 45 gives 0.7854, with sine and cosine near 0.707
  // and tangent near 1. There is one latitude for the whole basin, so each table holds a single
  // repeated value.
  const float angle = 3.1416f * p.lat / 180.0f;
  // Entries count from 1, so filling size() values from data() + 1 covers 1 to size() and leaves
  // slot 0 alone.
  std::fill_n(p.sinlat.data() + 1, p.sinlat.size(), std::sin(angle));
  std::fill_n(p.coslat.data() + 1, p.coslat.size(), std::cos(angle));
  std::fill_n(p.tanlat.data() + 1, p.tanlat.size(), std::tan(angle));
}

}  // namespace zal::positional
