// The checks and derived values of the positional reader on a store set by
// hand: defaults with notices and pauses, warnings, stops, class roles, the
// recharge stop, the lower-zone report and the latitude terms.
#include "parameters/positional_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "parameters/legacy_par.hpp"

namespace {

using testing_zal::LegacyStore;
using testing_zal::stop_text;

// Tables allocated and filled with values that pass every check.
struct Checked : LegacyStore {
  // Allocates the tables the stages index and gives them values that pass, so that a test can
  // spoil one value and know which check answered. nrvr_par and the loop below must agree at two
  // river classes.
  explicit Checked(std::string input = "") : LegacyStore(std::move(input)) {
    zal::allocate_area4a(s);
    zal::allocate_areaoptsa(s);
    zal::allocate_areamelta_base(s);
    zal::allocate_evap(s);
    zal::allocate_area4_limits(s);
    zal::allocate_area4_values(s);
    zal::allocate_areamelta_sdc(s);
    zal::ParamStore& p = s.par;
    p.a7 = 0.5f;
    p.a9 = 1.0f;
    p.a10 = 1.0f;
    p.nrvr_par = 2;
    for (std::size_t j = 1; j <= 2; ++j) {
      p.flz_o(j) = 1.0e-5f;
      p.pwr_o(j) = 2.0f;
      p.widep_o(j) = 10.0f;
      p.theta_o(j) = 0.3f;
      p.kcond_o(j) = 0.1f;
    }
    // The order counts: with four classes the wetland must be second, before water in third place,
    // or set_class_roles stops once the wetland flag is set.
    const char* names[] = {"forest", "wetland", "water", "impervious"};
    for (std::size_t c = 1; c <= 4; ++c) {
      p.nclass(c) = names[c - 1];
      // The water class has negative coefficients; derive_tables works out pot for positive ones,
      // so class 3 keeps whatever pot held.
      p.ak(c) = p.akfs(c) = c == 3 ? -1.0f : 1.0f;
      p.fpet(c) = 1.0f;
      p.ffcap(c) = 0.1f;
      p.spore(c) = 0.3f;
      p.ftall(c) = 1.0f;
    }
    // With kind 1 the sublimation factors are capped at 0.75; with kind 2 the cap does not apply.
    p.sublim_input_kind = 1;
    p.tempa3 = 1.0f;
  }
  // Each of the four helpers runs one stage by itself and returns its stop text, or an empty
  // string when the stage returns, so a test sees the effects of that stage alone.
  std::string coefficients() {
    return stop_text([&] { zal::positional::check_coefficients_and_river_classes(s, h.con, h.ch, "basin.par"); });
  }
  std::string roles() {
    return stop_text([&] { zal::positional::set_class_roles(s, h.con, "basin.par"); });
  }
  std::string classes() {
    return stop_text([&] { zal::positional::check_class_parameters(s, h.con, "basin.par"); });
  }
  std::string derive() {
    return stop_text([&] { zal::positional::derive_tables(s, h.con, h.ch, "basin.par"); });
  }
  int count(const std::string& line) const {
    const auto out = h.lines();
    return static_cast<int>(std::count(out.begin(), out.end(), line));
  }
};

TEST(PositionalChecks, CoefficientsOutsideTheirRangesTakeTheirDefaults) {
  struct Case {
    float zal::ParamStore::*value;
    float given;
    float after;
    // An a7 default leads to the pause at 480, an a9 or a10 default to the one at 512.
    int pauses_480, pauses_512;
  };
  // Each bound with the first float past it: a7 0.5 - 0.99, a9 0.3 - 5.0,
  // a10 0.5 - 3.0. A value that is not a number is outside every range.
  const Case cases[] = {
      {&zal::ParamStore::a7, 0.5f, 0.5f, 0, 0},         {&zal::ParamStore::a7, 0.99f, 0.99f, 0, 0},
      {&zal::ParamStore::a7, 0.995f, 0.5f, 1, 0},       {&zal::ParamStore::a7, 0.45f, 0.5f, 1, 0},
      {&zal::ParamStore::a7, 0.49999997f, 0.5f, 1, 0},  {&zal::ParamStore::a7, 0.99000007f, 0.5f, 1, 0},
      {&zal::ParamStore::a9, 0.31f, 0.31f, 0, 0},       {&zal::ParamStore::a9, 0.29f, 0.333f, 0, 1},
      {&zal::ParamStore::a9, 5.5f, 0.333f, 0, 1},       {&zal::ParamStore::a9, 0.3f, 0.3f, 0, 0},
      {&zal::ParamStore::a9, 0.29999998f, 0.333f, 0, 1}, {&zal::ParamStore::a9, 5.0f, 5.0f, 0, 0},
      {&zal::ParamStore::a9, 5.0000005f, 0.333f, 0, 1}, {&zal::ParamStore::a10, 3.0f, 3.0f, 0, 0},
      {&zal::ParamStore::a10, 3.0000002f, 1.0f, 0, 1},  {&zal::ParamStore::a10, 0.5f, 0.5f, 0, 0},
      {&zal::ParamStore::a10, 0.49999997f, 1.0f, 0, 1}, {&zal::ParamStore::a10, 0.4f, 1.0f, 0, 1},
      {&zal::ParamStore::a9, NAN, 0.333f, 0, 1},        {&zal::ParamStore::a7, NAN, 0.5f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Checked t;
    t.s.par.*c.value = c.given;
    ASSERT_EQ(t.coefficients(), "");
    // Compared exactly: a value inside its range must come back unchanged to the last bit, and a
    // default is a fixed constant.
    EXPECT_EQ(t.s.par.*c.value, c.after);
    EXPECT_EQ(t.count("  Program paused in rdpar @ 480"), c.pauses_480);
    EXPECT_EQ(t.count("   Program paused in rdpar @ 512"), c.pauses_512);
  }
}

TEST(PositionalChecks, DefaultsAreNotedInTheRunLog) {
  Checked t;
  t.s.par.a7 = 0.995f;
  t.s.par.a9 = 0.29f;
  t.s.par.a10 = 3.5f;
  ASSERT_EQ(t.coefficients(), "");
  EXPECT_EQ(t.run_log(), (std::vector<std::string>{" ", " WARNING - in rdpar",
                                                   "Value for weighting factor - old vs. new sca value",
                                                   "a7 not between 0.5-0.99in the par file",
                                                   "a7=0.50 assumed - matches hvq8 results", " ", "", "",
                                                   " Value for a9 heat deficit to swe outside range",
                                                   "     0.333 assumed", "", "",
                                                   " Value for a10 uz exponent outside range", "     1.000 assumed"}));
  EXPECT_EQ(t.count("  Program paused in rdpar @ 480"), 1);
  // a9 and a10 are both out of range, yet they share one pause.
  EXPECT_EQ(t.count("   Program paused in rdpar @ 512"), 1);
}

TEST(PositionalChecks, PenaltiesAndSmearingRateOnlyWhenAskedFor) {
  // Without ddsflg and the a12 flag, the negative a3 and the zero a12 pass through with no
  // message.
  Checked off;
  off.s.par.a3 = -0.1f;
  off.s.par.a12 = 0.0f;
  ASSERT_EQ(off.coefficients(), "");
  EXPECT_EQ(off.s.par.a3, -0.1f);
  EXPECT_EQ(off.s.par.a12, 0.0f);
  EXPECT_TRUE(off.h.lines().empty());

  Checked on;
  on.s.par.ddsflg = 1;
  on.s.par.a3 = -0.1f;
  on.s.par.a4 = -0.2f;
  on.s.par.a12_check_flag = 'y';
  ASSERT_EQ(on.coefficients(), "");
  EXPECT_EQ(on.s.par.a3, 0.05f);
  EXPECT_EQ(on.s.par.a4, 0.03f);
  EXPECT_EQ(on.s.par.a12, 0.001f);
  EXPECT_TRUE(on.said(" a3=0.05 assumed"));
  EXPECT_TRUE(on.said(" a4 < 0   Must be = or > 0 to use DDS"));
  // Only the a12 default leads to the pause.
  EXPECT_EQ(on.count("  Program paused in rdpar @ 480"), 1);
}

TEST(PositionalChecks, RiverClassValues) {
  Checked t;
  // A negative flz is replaced by a tiny positive number, while a pwr outside 0.1 - 4.0 is
  // reported and followed by a prompt.
  t.s.par.flz_o(1) = -2.0f;
  t.s.par.pwr_o(2) = 4.5f;
  ASSERT_EQ(t.coefficients(), "");
  EXPECT_EQ(t.s.par.flz_o(1), 1.0e-31f);
  EXPECT_TRUE(t.said(" The value of pwr for land cover class            2"));
  EXPECT_TRUE(t.said(" is    4.50000000      which"));
  EXPECT_EQ(t.count(" Hit enter to continue with this value (@ 607)"), 1);

  Checked optimising;
  // With numa set the report still comes but the prompt does not, so the run does not wait for a
  // key.
  optimising.s.par.numa = 1;
  optimising.s.par.pwr_o(1) = 0.05f;
  ASSERT_EQ(optimising.coefficients(), "");
  EXPECT_TRUE(optimising.said(" is not in the range of 0.1 - 4.0"));
  EXPECT_EQ(optimising.count(" Hit enter to continue with this value (@ 607)"), 0);

  Checked width;
  width.s.par.widep_o(2) = 0.0f;
  EXPECT_EQ(width.coefficients(), "Program aborted in rdpar @ 715");
}

TEST(PositionalChecks, WetlandPassReportsEveryRiverClassBeforeItStops) {
  Checked t;
  // With the wetland flag on, the width/depth ratio, theta and kcond are tested for closeness to
  // zero. Class 1 fails on the first and class 2 on the second, and both reports must appear
  // before the single stop.
  t.s.par.wetland_flag = 'y';
  t.s.par.widep_o(1) = 0.5f;
  t.s.par.theta_o(2) = 0.0f;
  t.s.par.kcond_o(2) = -0.02f;  // absolute value: passes
  EXPECT_EQ(t.coefficients(), "Program aborted in rdpar @ 595");
  EXPECT_TRUE(t.said("  Value for width/depth ratio for river class           1"));
  EXPECT_TRUE(t.said("  Value for theta for river class            2"));
  // Two and not three: kcond of -0.02 is judged by its size, 0.02, and adds no report.
  EXPECT_EQ(t.count("  too close to zero. Please provide reasonable"), 2);

  Checked sound;
  sound.s.par.wetland_flag = 'y';
  sound.s.par.theta_o(1) = -0.02f;
  EXPECT_EQ(sound.coefficients(), "");
}

// kcond at its bound and just past it, either sign: the test is on the
// absolute value.
TEST(PositionalChecks, WetlandPassStopsOnAConductivityTooCloseToZero) {
  struct Case {
    float kcond;
    bool stops;
  };
  // 9.9e-10 passes and 9.8e-10 stops, so the bound lies just below the 1.0e-09 quoted in the
  // message.
  for (const Case& c : {Case{9.9e-10f, false}, Case{-9.9e-10f, false}, Case{9.8e-10f, true}, Case{-9.8e-10f, true},
                        Case{0.0f, true}}) {
    Checked t;
    t.s.par.wetland_flag = 'y';
    t.s.par.kcond_o(2) = c.kcond;
    EXPECT_EQ(t.coefficients(), c.stops ? "Program aborted in rdpar @ 595" : "") << c.kcond;
    EXPECT_EQ(t.count("  Value for kcond for river class            2"), c.stops ? 1 : 0) << c.kcond;
    EXPECT_EQ(t.count("  value  (1.0e-09 to 1.00)"), c.stops ? 1 : 0) << c.kcond;
  }
}

TEST(PositionalChecks, ClassNamesInOneSpellingAndTheGlacierClass) {
  Checked t;
  // Glacier names stand at both ends so that the result shows which one wins: the later, class 4.
  // The names are also stored in lower case, padded to ten columns.
  const char* names[] = {"Glacier", "Wetland", "WATER", "GLACIER"};
  for (std::size_t c = 1; c <= 4; ++c) t.s.par.nclass(c) = names[c - 1];
  t.s.par.wetland_flag = 'y';
  ASSERT_EQ(t.roles(), "");
  EXPECT_EQ(t.s.par.nclass(1).view(), "glacier   ");
  EXPECT_EQ(t.s.par.nclass(2).view(), "wetland   ");
  EXPECT_EQ(t.s.par.nclass(3).view(), "water     ");
  EXPECT_EQ(t.s.par.glacier_class, 4);

  Checked plural;
  // A plural is another name and gives no glacier class, so the index is 0. The wetland name with
  // a leading blank is still recognised and is stored without it.
  plural.s.par.nclass(1) = "glaciers";
  plural.s.par.nclass(2) = " Wetland";
  ASSERT_EQ(plural.roles(), "");
  EXPECT_EQ(plural.s.par.nclass(1).view(), "glaciers  ");
  EXPECT_EQ(plural.s.par.nclass(2).view(), "wetland   ");
  EXPECT_EQ(plural.s.par.glacier_class, 0);
}

TEST(PositionalChecks, TracerWithoutAGlacierClassIsSwitchedOff) {
  Checked t;
  // With itrace 1 the tracer follows glacier melt and needs a glacier class; without one the flag
  // is turned off and the stage goes on rather than stopping.
  t.s.par.itrace = 1;
  t.s.par.trcflg = 'y';
  ASSERT_EQ(t.roles(), "");
  EXPECT_EQ(t.s.par.trcflg, 'n');
  EXPECT_EQ(t.h.lines(),
            (std::vector<std::string>{" Tracer is set to track glacier melt",
                                      " and the tracer flag (trcflg) is set to \"y\"", " but there is no glacier class",
                                      " trcflg is set to \"n\" ", "", " Continue by hitting enter"}));

  Checked glacier;
  glacier.s.par.itrace = 1;
  glacier.s.par.trcflg = 'y';
  glacier.s.par.nclass(1) = "Glacier";
  ASSERT_EQ(glacier.roles(), "");
  EXPECT_EQ(glacier.s.par.trcflg, 'y');
}

TEST(PositionalChecks, WetlandClassOutOfPlaceStops) {
  Checked t;
  t.s.par.wetland_flag = 'y';
  // Swapped with forest, the wetland is first, so class 2 holds the wrong name. The message shows
  // that name at its full ten columns between the asterisks.
  t.s.par.nclass(1) = "wetland";
  t.s.par.nclass(2) = "forest";
  EXPECT_EQ(t.roles(), " Program aborted in rdpar at line ~217");
  EXPECT_TRUE(t.said("  Name found ***forest    ***"));
  EXPECT_TRUE(t.said("  Class no.            2  is expected to be"));

  // The name is shown with its control bytes escaped.
  Checked hostile;
  hostile.s.par.wetland_flag = 'y';
  hostile.s.par.nclass(2) = "\x1b[8mf";
  EXPECT_EQ(hostile.roles(), " Program aborted in rdpar at line ~217");
  EXPECT_TRUE(hostile.said("  Name found ***\\x1b[8mf     ***"));  // five characters and five blanks
}

TEST(PositionalChecks, ClassParameters) {
  Checked rec;
  // A negative rec and a zero spore each stop the stage, unlike the values set further down, which
  // are reported or corrected while the stage goes on.
  rec.s.par.rec(2) = -0.01f;
  EXPECT_EQ(rec.classes(), "Program aborted in rdpar @ 1040");

  Checked spore;
  spore.s.par.spore(3) = 0.0f;
  EXPECT_EQ(spore.classes(), "Program aborted in rdpar at ~1254");

  Checked t;
  t.s.par.akfs(3) = 0.0f;          // the water class
  t.s.par.fpet(3) = 0.0f;
  t.s.par.fmadjust = 0.5f;
  // With the low limit at 0 the limits do not count as given, so fmadjust is reset to 0.
  t.s.par.fmahigh = 2.0f;          // fmalow 0: no limits
  t.s.par.ffcap(1) = -1.0f;
  t.s.par.sublim_factor(4) = 0.9f;
  // Exactly 0.75 is allowed, so the message comes once, for class 4.
  t.s.par.sublim_factor(1) = 0.75f;
  ASSERT_EQ(t.classes(), "");
  EXPECT_TRUE(t.said(" Water class not specified"));
  EXPECT_TRUE(t.said(" akfs value found =   0.00000000    "));
  EXPECT_TRUE(t.said(" Value for fpet for water class =   0.00000000    "));
  EXPECT_EQ(t.s.par.akfs(3), 0.0f);
  EXPECT_EQ(t.s.par.fmadjust, 0.0f);
  // The prompt stays on its line; the empty line before the fpet warning ends it.
  EXPECT_EQ(t.count(" hit enter to continue"), 1);
  EXPECT_EQ(t.s.par.ffcap(1), 0.01f);
  EXPECT_EQ(t.count(" pwp(           1 ) set to 0.01"), 1);
  EXPECT_EQ(t.s.par.sublim_factor(4), 0.75f);
  EXPECT_EQ(t.s.par.sublim_factor(1), 0.75f);
  EXPECT_EQ(t.count(" is set too high. Sublim reduced to 0.75"), 1);

  Checked rates;
  rates.s.par.sublim_input_kind = 2;
  rates.s.par.sublim_factor(1) = 0.9f;
  ASSERT_EQ(rates.classes(), "");
  EXPECT_EQ(rates.s.par.sublim_factor(1), 0.9f);
}

TEST(PositionalChecks, RechargeCoefficientAboveOneStops) {
  Checked one;
  // Exactly 1 passes; the stop needs a value above it, and the 1.0000001 used below is the first
  // float that is. Three printed digits still show that one as 0.100E+01.
  one.s.par.ak2(1) = 1.0f;
  EXPECT_EQ(one.derive(), "");

  Checked t;
  // Both values are too high. The stop names ak2fs of class 1, so it is met before ak2 of class 2.
  t.s.par.ak2(2) = 2.0f;
  t.s.par.ak2fs(1) = 1.5f;
  EXPECT_EQ(t.derive(), " Please change value for AK2fs - must be lt 1");
  EXPECT_TRUE(t.said(" AK2fs(    1) =   0.150E+01"));

  Checked ak2;
  ak2.s.par.ak2(2) = 1.0000001f;
  EXPECT_EQ(ak2.derive(), " Please change value for AK2- must be lt 1");
  EXPECT_TRUE(ak2.said(" AK2(    2) =   0.100E+01"));
}

TEST(PositionalChecks, DerivedTables) {
  Checked t;
  t.s.par.tempa3 = 0.0f;
  t.s.par.a11 = 0.0f;
  t.s.par.flz_o(2) = 0.0f;
  t.s.par.h(1, 1) = 0.005f;  // just below 0.005 in binary: logged as 0.00
  // Month 1 over the largest month, 0.005 / 0.01, times ftall 1.0 gives the factor 0.5. Were the
  // capacity first raised to its floor of 0.01, the factor would be 1.
  t.s.par.h(2, 1) = 0.01f;
  // Gives pot = 250 * -log10(3.6 / 3600) + 100 = 250 * 3 + 100 = 850.
  t.s.par.ak(1) = 3.6f;
  t.s.par.pot(3) = 7.0f;  // the water class keeps what it held
  t.s.par.lat = 0.0f;
  ASSERT_EQ(t.derive(), "");
  const zal::ParamStore& p = t.s.par;
  EXPECT_EQ(p.tempa3, 0.0001f);
  // Factors from the capacities before their 0.01 floor; class 2 has none at all.
  EXPECT_FLOAT_EQ(p.fpetmo(1, 1), 0.5f);
  EXPECT_EQ(p.h(1, 1), 0.01f);
  // A class with no capacity has no largest month to divide by and takes the factor 1.
  EXPECT_EQ(p.fpetmo(1, 2), 1.0f);
  EXPECT_EQ(p.h(5, 2), 0.01f);
  EXPECT_TRUE(t.said("In read_par,flz( 2)=   0.0000000 wrong parameter value - change flz(i) to +ve value"));
  EXPECT_NEAR(p.pot(1), 850.0f, 1e-3);
  EXPECT_EQ(p.pot(3), 7.0f);
  for (std::size_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(p.sinlat(n), 0.0f);
    EXPECT_EQ(p.coslat(n), 1.0f);
    EXPECT_EQ(p.tanlat(n), 0.0f);
  }
  const auto log = t.run_log();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "WARNING:");
  EXPECT_EQ(log[3], "hmax  0.01");
  // The log shows the capacities before the floor: 0.00 for month 1, though the store ends with
  // 0.01.
  EXPECT_EQ(log[4], "h(  ) 0.00 0.01 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");

  Checked north;
  // The angle is 3.1416 * 90 / 180 = 1.5708, about 3.62e-6 past pi / 2 as a float, so the tangent
  // is near -1 / 3.62e-6. One float step in the angle moves it by about 9000, well beyond the
  // tolerance, so a change to the constant or to the float arithmetic shows up here.
  north.s.par.lat = 90.0f;
  ASSERT_EQ(north.derive(), "");
  // 1.5708 is just beyond a right angle.
  EXPECT_NEAR(north.s.par.tanlat(1), -276000.0f, 1000.0f);
}

}  // namespace
