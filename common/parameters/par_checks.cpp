// The tests of the parameter values after the last section is read, in their
// fixed order, with the derived values between them: some values are
// replaced by a default (with notices and a pause), some only warned about,
// and some stop the run.
#include <algorithm>
#include <string>

#include "io/stop.hpp"
#include "parameters/derived_values.hpp"
#include "parameters/par_file.hpp"
#include "parameters/parameter_tables.hpp"

namespace zal::par {

namespace {

using recio::FreeLine;
using recio::Layout;

// Changes only the type, not the number: class 1 is element 1 of its list.
std::size_t at(int j) { return static_cast<std::size_t>(j); }

// ak and akfs positive for every class but water (class classcount - 1).
void check_infiltration(ParFile& f) {
  const ParamStore& p = f.p;
  const int cc = f.s.classcount;
  const std::string rule = "it must be above 0 for every class but water (class " + std::to_string(cc - 1) + ")";
  const auto test = [&](const CellList<float>& t, std::string_view name, std::string_view stop_text) {
    for (int j = 1; j <= cc; ++j) {
      // Water is left out because check_soil_and_water() later demands the opposite of it, values
      // below 0.
      if (j == cc - 1) continue;
      // Written as a negated test so that a NaN, for which every such comparison is false, stops
      // the run too. Many tests below have this form for the same effect.
      if (!(t(at(j)) > 0.0f)) {
        f.say(FreeLine() << std::string(name) + "(" << j << ")<= 0.0");
        recio::stop_because(class_value_reason(f.name, name, "class", j, t(at(j)), rule), stop_text);
      }
    }
  };
  test(p.ak, "ak", "program aborted in read_par_parser @ 1195");
  test(p.akfs, "akfs", "program aborted in read_par_parser @ 1201");
}

// Every failing class is reported before the stop; the first one is its reason.
void check_fratio(ParFile& f) {
  const ParamStore& p = f.p;
  const int cc = f.s.classcount;
  // Holds the reason of the first failing class and is shared by the three sweeps. It is still
  // empty when a later sweep begins, because after() ends the run as soon as it is set.
  std::string failed;
  const auto fail = [&](std::string_view name, int j, float v, std::string_view rule) {
    if (failed.empty()) failed = class_value_reason(f.name, name, "class", j, v, rule);
  };
  // Closes a sweep: returns quietly when no class failed, otherwise waits for the user and stops.
  // So fratiohgh is looked at only once every fratio has passed, and fratiolow only after both.
  const auto after = [&](std::string_view fix, std::string_view stop_text) {
    if (failed.empty()) return;
    f.say(fix);
    f.con.say();
    f.con.pause("Hit enter to abort");
    recio::stop_because(failed, stop_text);
  };
  for (int j = 1; j <= cc; ++j) {
    const float v = p.fratio(at(j));
    if (!(0.001f <= v && v <= 10.0f)) {
      f.say("WARNING:");
      f.say(FreeLine() << "fratio for class" << j << "=" << v);
      f.say(" out of range 0.01 - 10.0");
      fail("fratio", j, v, "it must be 0.001 to 10");
    }
  }
  after("Please correct h & fratio values", "Program aborted in read_par_parser @ 1204");
  for (int j = 1; j <= cc; ++j) {
    // Only the upper limit is tested here, and only the lower one for fratiolow below.
    if (!(p.fratiohgh(at(j)) <= 10.0f)) {
      f.say("WARNING:");
      f.say(FreeLine() << "fratiohgh for class" << j << " above range 0.01 - 10.0");
      fail("fratiohgh", j, p.fratiohgh(at(j)), "it must be 10 or less");
    }
  }
  after("Please correct fratiohgh values", "Program aborted in read_par_parser @ 1219");
  for (int j = 1; j <= cc; ++j) {
    if (!(p.fratiolow(at(j)) >= 0.01f)) {
      f.say("WARNING:");
      f.say(FreeLine() << "fratiolow for class" << j << " below range 0.01 - 10.0");
      f.say(FreeLine() << "Value =" << p.fratiolow(at(j)));
      fail("fratiolow", j, p.fratiolow(at(j)), "it must be 0.01 or more");
    }
  }
  after("Please correct fratiolow values", "Program aborted in read_par_parser @ 1234");
}

// a7 (returns whether it was defaulted).
bool check_a7(ParFile& f) {
  ParamStore& p = f.p;
  // Both ends are accepted. An a7 of 1.0 falls outside and becomes 0.5, with the notice going to
  // the console and the log.
  if (0.5f <= p.a7 && p.a7 <= 0.99f) return false;
  f.say(" Value for weighting factor - old vs. new sca value");
  f.say(" a7 not between 0.5-0.99in the par file");
  f.say(" a7=0.50 assumed - matches hvq8 results");
  for (const std::string_view l : {" ", " WARNING - in rdpar", "Value for weighting factor - old vs. new sca value",
                                   "a7 not between 0.5-0.99in the par file", "a7=0.50 assumed - matches hvq8 results",
                                   " "})
    f.log(l);
  p.a7 = 0.5f;
  return true;
}

// a3 and a4 in a DDS optimisation run.
void check_penalties(ParFile& f) {
  ParamStore& p = f.p;
  // Any value of ddsflg other than 1 leaves a3 and a4 as read, even when they are negative.
  if (p.ddsflg != 1) return;
  const auto test = [&](float& v, std::string_view name, float fallback, std::string_view assumed) {
    // Zero is a valid penalty and stays. The parameter comes in by reference, so the fallback
    // below is stored in the parameter itself.
    if (v >= 0.0f) return;
    f.say(std::string(name) + " < 0   Must be = or > 0 to use DDS");
    f.say("Please correct the par file");
    v = fallback;
    f.say(assumed);
    f.con.say();
  };
  test(p.a3, "a3", 0.05f, "a3=0.05 assumed");
  test(p.a4, "a4", 0.03f, "a4=0.03 assumed");
}

// a9, then a10 (returns whether either was defaulted).
bool check_a9_a10(ParFile& f) {
  ParamStore& p = f.p;
  static const Layout assumed("(F10.3,' assumed')");
  bool defaulted = false;
  // Does all the work for one parameter: notice, replacement through the reference v, log lines
  // and the flag for the caller. It does not pause; check_and_derive() pauses once for both
  // parameters.
  const auto fallback = [&](float& v, float value, std::string_view range, std::string_view set,
                            std::string_view between, std::string_view log_text) {
    f.con.say();
    f.say(range);
    f.say(set);
    f.say(" If this default value is unsuitable, please");
    f.say(" edit the zalm.par file and enter proper value");
    f.say(between);
    f.con.say();
    v = value;
    f.log("");
    f.log("");
    f.log(log_text);
    // Must follow the assignment to v, since it prints the value now in force: for a9 this is
    // 0.333 in a field ten wide, then "assumed".
    f.log(assumed.format(v));
    defaulted = true;
  };
  // An a9 of 6 becomes 0.333, while 0.3 and 5 are kept.
  if (!(0.3f <= p.a9 && p.a9 <= 5.0f))
    fallback(p.a9, 0.333f, " a9 (heat deficit / swe ratio outside range 0.333 - 5.0", " a9 = .333 assumed",
             " between 0.333 and 5.0", " Value for a9 heat deficit to swe outside range");
  if (!(0.5f <= p.a10 && p.a10 <= 3.0f))
    fallback(p.a10, 1.0f, " a10 uz discharge exponent outside range 0.5 - 3.0", " a10 = 1.0 assumed",
             " between 0.5 and 3.0", " Value for a10 uz exponent outside range");
  return defaulted;
}

// Repairs flz, warns about pwr and insists on widep, for river classes 1 to nrvr.
void check_river_classes(ParFile& f) {
  ParamStore& p = f.p;
  for (int i = 1; i <= f.s.nrvr; ++i) {
    // A negative or NaN flz becomes a tiny positive number. An exact 0 passes unchanged and is
    // named later by report_zero_flz().
    if (!(p.flz_o(at(i)) >= 0.0f)) p.flz_o(at(i)) = 1.0e-31f;
    // Skips the pwr test, whose pause would hold up a run that repeats without a user. It has to
    // stand after the flz repair, which applies to those runs as well.
    if (p.ddsflg != 0 || p.numa != 0) continue;
    const float pwr = p.pwr_o(at(i));
    // Only a warning: the value is kept after the pause.
    if (!(0.1f <= pwr && pwr <= 4.0f)) {
      f.con.say();
      f.say(FreeLine() << "The value of pwr for land cover class " << i);
      f.say(FreeLine() << "is " << pwr << " which");
      f.say("is not in the range of 0.1 - 4.0");
      f.say("Please check all values");
      f.say("This msg not printed for DDS & PS runs");
      f.con.say();
      f.con.pause("Hit enter to continue with this value (@ 607)");
    }
  }
  // A loop of its own, since the continue above would otherwise skip this test when ddsflg or numa
  // is set. It also lets every pwr warning appear before a stop.
  for (int i = 1; i <= f.s.nrvr; ++i) {
    if (!(p.widep_o(at(i)) > 0.0f)) {
      f.say("Width/depth ratio must be specified when using");
      f.say("Manning n as the roughness parameter.");
      f.say("Please fix the par file");
      f.con.say();
      recio::stop_because(class_value_reason(f.name, "widep", "river class", i, p.widep_o(at(i)), kWidthDepthRule),
                          "Program aborted in rdpar @ 715");
    }
  }
}

// Glacier, wetland and water names in one spelling; the glacier class found.
void normalise_class_names(ParFile& f) {
  ParamStore& p = f.p;
  struct Rename {
    std::string_view first;  // compared on its own length
    std::string_view name;
  };
  // The six glacier spellings must stay the first six rows, because the loop below tests for a
  // glacier right after row 5, counted from 0.
  static constexpr Rename kRenames[] = {
      {"GLACIER", "glacier"},   {"glacier", "glacier"},   {"Glacier", "glacier"},  {" glacier", "glacier"},
      {" GLACIER", "glacier"},  {" Glacier", "glacier"},  {"WETLAND", "wetland"},  {"wetland", "wetland"},
      {"Wetland", "wetland"},   {" wetland", "wetland"},  {" WETLAND", "wetland"}, {" Wetland", "wetland"},
      {"WATER", "water"},       {"water", "water"},       {"Water", "water"},      {" water", "water"},
      {" WATER", "water"},      {" Water", "water"}};
  // Zero means that no class is a glacier. If several classes match, the last one is kept.
  p.glacier_class = 0;
  for (int j = 1; j <= f.s.classcount; ++j) {
    Text10& name = p.nclass(at(j));
    for (std::size_t k = 0; k < std::size(kRenames); ++k) {
      // Compares only the start of the name, so "Glacier ice" becomes plain "glacier". Later rows
      // then see the new name, which matches none of the wetland or water spellings.
      if (name.view().substr(0, kRenames[k].first.size()) == kRenames[k].first) name = kRenames[k].name;
      // The glacier test comes after the six glacier spellings.
      if (k == 5 && name.view().substr(0, 7) == "glacier") p.glacier_class = j;
    }
  }
}

void check_soil_and_water(ParFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  for (int j = 1; j <= cc; ++j) {
    if (!(p.rec(at(j)) >= 0.0f)) {
      f.say("the value for rec can not be less than 0.00");
      f.say(FreeLine() << "class=" << j << " value=" << p.rec(at(j)));
      f.say("Please change the value in the par file");
      f.con.say();
      recio::stop_because(class_value_reason(f.name, "rec", "class", j, p.rec(at(j)), "it must be 0 or more"),
                          "Program aborted in read_par_parser @ 1040");
    }
  }
  // Water is the last class but one: with 6 classes it is class 5.
  const int w = cc - 1;
  // Both values must be negative; a 0 in either one stops the run. The negative sign is what marks
  // the class as water, and infiltration_potentials() later leaves pot and potfs of such a class
  // alone.
  if (!(p.ak(at(w)) < 0.0f && p.akfs(at(w)) < 0.0f)) {
    f.con.say();
    f.say("Error:");
    f.say("Water class not specified");
    f.say("ak and akfs NOT given a -ve value");
    f.say(FreeLine() << "ak(" << w << ") value found =" << p.ak(at(w)));
    f.say(FreeLine() << "akfs(" << w << ") value found =" << p.akfs(at(w)));
    f.say("Please correct the par file");
    f.say(FreeLine() << "No of classed expected =" << cc);
    f.con.say();
    recio::stop_because("parameter file " + f.name + ": the water class (class " + std::to_string(w) +
                            ") needs ak and akfs below 0; found ak " + recio::real_text(p.ak(at(w))) + " and akfs " +
                            recio::real_text(p.akfs(at(w))),
                        "Program aborted in read_par_parser @ 1514");
  }
}

void check_ripening(ParFile& f) {
  ParamStore& p = f.p;
  // The adjustment needs both limits. With fmadjust 0.2, fmalow 0 and fmahigh 1 it is switched
  // off, because one limit is missing; with fmadjust at 0 the limits do not matter.
  if (!(p.fmadjust > 0.0f && (p.fmalow == 0.0f || p.fmahigh == 0.0f))) return;
  // Said before the reset, so that the user sees the value that was given.
  f.say(FreeLine() << "fmadjust,fmalow,fmahigh/" << p.fmadjust << p.fmalow << p.fmahigh);
  f.say("fmadjust is set to 0.0");
  f.say(" because there are no limits set in zalm.par");
  p.fmadjust = 0.0f;
  f.con.prompt(" hit enter to continue");
}

void check_water_evaporation(ParFile& f) {
  const float v = f.p.fpet(at(f.s.classcount - 1));
  // Zero and negative values get the warning, but nothing is changed and the run goes on.
  if (v > 0.0f) return;
  f.con.say();
  f.say("WARNING");
  f.say(FreeLine() << "Value for fpet for water class =" << v);
  f.say("This value is multiplied by the pet for water");
  f.say("so for this value there will be no evaporation");
  f.say("from water bodies");
  f.say("Reasonable values are 0.5-1.0");
  f.say("Please change the par file accordingly");
  f.con.say();
}

void check_wilting_and_porosity(ParFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  for (int j = 1; j <= cc; ++j) {
    // The list ffcap holds what the messages call pwp. A value of 0 or below is replaced and the
    // run continues, unlike spore below, which has no default.
    if (p.ffcap(at(j)) > 0.0f) continue;
    f.say(FreeLine() << "pwp(" << j << ") Permanent Wilting Point set too low.");
    f.say(FreeLine() << "pwp(" << j << ")  Must be > 0.0");
    f.say(FreeLine() << "pwp(" << j << ") set to 0.01");
    f.con.say();
    p.ffcap(at(j)) = 0.01f;
  }
  // Starts after the first loop has finished, so every replaced pwp is reported even if a spore
  // then stops the run.
  for (int j = 1; j <= cc; ++j) {
    if (p.spore(at(j)) > 0.0f) continue;
    f.say(FreeLine() << "spore(" << j << ")=" << p.spore(at(j)));
    f.say(" This value can not be .le. 0.0");
    f.say(" Please correct the parameter file");
    f.con.say();
    recio::stop_because(class_value_reason(f.name, "spore", "class", j, p.spore(at(j)), "it must be above 0"),
                        "Program aborted in rdpar at ~1254");
  }
}

void check_sublimation_and_tempa3(ParFile& f) {
  ParamStore& p = f.p;
  // For any other input kind sublim_factor is neither tested nor capped.
  if (p.sublim_input_kind == 1) {
    for (int j = 1; j <= f.s.classcount; ++j) {
      float& v = p.sublim_factor(at(j));
      if (v <= 0.75f) continue;
      // Silences only the message: the cap below applies in every run, so a factor of 0.9 becomes
      // 0.75 with or without notice.
      if (p.numa == 0 && p.ddsflg == 0) {
        f.say(FreeLine() << "Warning: sublimation factor for class" << j);
        f.say(FreeLine() << "and is given as " << v);
        f.say("is set too high. Sublim reduced to 0.75");
      }
      v = 0.75f;
    }
  }
  if (!(p.tempa3 >= 0.0001f)) {
    p.tempa3 = 0.0001f;
    f.log((FreeLine() << "WARNING:").str());
    f.log((FreeLine() << "Temp3 <0.0001  set temp3=0.001").str());
    f.log("");
  }
}

// Stops at the first class whose ak2 or ak2fs is above 1, testing both values of one class before
// going to the next.
void check_recharge(ParFile& f) {
  const ParamStore& p = f.p;
  static const Layout ak2("(' AK2(',I5,') =')");
  static const Layout ak2fs("(' AK2fs(',I5,') =')");
  for (int j = 1; j <= f.s.classcount; ++j) {
    if (!(p.ak2(at(j)) <= 1.0f)) {
      // Names the place just before the stop: class 3 prints as " AK2(    3) =", the number being
      // set in five columns.
      f.con.raw(ak2.format(j));
      recio::stop_because(class_value_reason(f.name, "ak2", "class", j, p.ak2(at(j)), "it must be 1 or less"),
                          " Please change value for AK2- must be lt 1");
    }
    if (!(p.ak2fs(at(j)) <= 1.0f)) {
      f.con.raw(ak2fs.format(j));
      recio::stop_because(class_value_reason(f.name, "ak2fs", "class", j, p.ak2fs(at(j)), "it must be 1 or less"),
                          " Please change value for AK2fs - must be lt 1");
    }
  }
}

// Reports without stopping or changing anything. Among classes 1 to nrvr only an exact 0 can still
// turn up here, because check_river_classes() has already replaced negative values.
void report_zero_flz(ParFile& f) {
  static const Layout line("('In read_par,flz_o(',I2,')=',F12.7,' wrong parameter value - change flz(i) to +ve value')");
  const ParamStore& p = f.p;
  // Keeps the index inside the list when nrvr_par is larger than the list.
  const int count = std::min(p.nrvr_par, static_cast<std::int32_t>(p.flz_o.size()));
  for (int i = 1; i <= count; ++i)
    if (!(p.flz_o(at(i)) > 0.0f)) f.con.raw(line.format(i, p.flz_o(at(i))));
}

}  // namespace

void warn_smoothing_distance(ParFile& f) {
  const ParamStore& p = f.p;
  // With a radius of influence of 100, a smoothing distance of 50 passes and 60 is warned about.
  // Neither value is changed.
  if (p.smoothdist <= p.radiusinflce * 0.5f) return;
  f.con.say();
  f.say("WARNING: smoothing dist > radius of influence/2");
  f.say("Likely will lead to problems in MOGRIT.exe");
  f.say("and KRD.exe");
  f.say("with no data written to file & program hanging");
  f.say("Program continues with ddsflg = 1");
  // Waits only when ddsflg is 0; otherwise the warning is printed and the run goes straight on.
  if (p.ddsflg == 0) f.con.pause("Pls fix par file (Ctrl C) or hit enter to continue");
}

// Runs the tests and derivations in an order that matters. Values are repaired or refused before
// they are used: ak and akfs are known to be positive for the land classes, and negative for
// water, by the time infiltration_potentials() takes logarithms. A stop is thrown from inside the
// step concerned, so the later steps do not run, while replacements made before it are already in
// the store.
void check_and_derive(ParFile& f) {
  Store& s = f.s;
  spread_channel_parameters(s, f.con);
  check_infiltration(f);
  check_fratio(f);
  char default_notice = 'n';
  if (check_a7(f)) default_notice = 'y';
  check_penalties(f);
  // Waits until check_penalties() has spoken, so that one pause covers its notices as well. A
  // default for a3 or a4 alone causes no pause.
  if (default_notice == 'y') {
    f.say(" Hit enter to accept default & continue");
    f.con.pause(" Program paused in rdpar @ 480");
  }
  default_notice = 'n';
  if (check_a9_a10(f)) default_notice = 'y';
  if (default_notice == 'y') {
    f.con.say();
    f.say(" To continue with the default value(s) hit enter");
    f.say(" To prevent this message from reoccurring, please enter");
    f.say(" values for a9 and/or a10 in the parameter .par file");
    f.con.say();
    f.con.pause("  Program paused in rdpar @ 512");
  }
  check_river_classes(f);
  normalise_class_names(f);
  check_soil_and_water(f);
  check_ripening(f);
  check_water_evaporation(f);
  check_wilting_and_porosity(f);
  check_sublimation_and_tempa3(f);
  // Must come before interception_floor(). With a11 at 0, a month of capacity 0 gets factor 0 here
  // and only then a capacity of 0.01; the other way round its factor would be above 0 wherever
  // ftall is, and the log would show the raised capacity.
  monthly_interception_factors(s, f.ch);
  interception_floor(s);
  check_recharge(f);
  report_zero_flz(f);
  infiltration_potentials(s);
  // Comes after the tests, so whether they pause or print follows the ddsflg of the parameter file
  // and not the override.
  ddsflg_override(s, f.con, f.ch);
  latitude_tables(s, f.con, f.name);
}

}  // namespace zal::par
