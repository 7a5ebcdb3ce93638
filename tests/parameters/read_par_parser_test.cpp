// The keyword parameter file reader: the values it stores, the defaults and
// tests it applies, and its stops; and numbers that are not finite, and
// control bytes shown by stops, in the files of the parameter readers. Expected values come from the
// fixtures (tests/fixtures/params/demo.csv, tests/fixtures/legacy), worked
// out by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "parameters/legacy_par.hpp"
#include "parameters/par_run.hpp"
#include "parameters/snow_curves.hpp"

namespace {

using testing_zal::demo_par;
using testing_zal::line_of;
using testing_zal::ParRun;
using testing_zal::replaced;

TEST(ReadParParser, ReadsEverySectionIntoTheStore) {
  ParRun r(demo_par());
  ASSERT_EQ(r.read(), "");
  const zal::Store& s = r.h.s;
  const zal::ParamStore& p = r.p();

  // Global section; the debug level of the file only echoes the line count.
  EXPECT_TRUE(r.h.said(" no of lines read in the par file =         170"));
  EXPECT_EQ(s.iopt, 0);
  EXPECT_EQ(p.itype, 1);
  EXPECT_EQ(p.itype_real, 1.0f);
  EXPECT_EQ(p.a1, -999.0f);
  EXPECT_EQ(p.a3, -1.0f);  // tested in optimisation runs only
  EXPECT_EQ(p.a5, 0.985f);
  EXPECT_EQ(p.a10, 1.5f);
  EXPECT_EQ(p.a12, 0.0001f);
  EXPECT_EQ(p.tlapse, 0.0065f);
  EXPECT_EQ(p.radiusinflce, 20.0f);
  EXPECT_EQ(p.lat, 45.0f);
  EXPECT_EQ(p.chnl(1), 1.0f);
  EXPECT_EQ(p.chnl(5), 1.4f);

  // Routing section.
  EXPECT_EQ(p.nrvr_par, 2);
  EXPECT_EQ(s.rivtype(1), "lowland");
  EXPECT_EQ(s.rivtype(2), "mountain");
  EXPECT_EQ(p.flz_o(1), 1.0e-6f);
  EXPECT_EQ(p.flz_o(2), 1.0e-31f);  // negative: replaced by a tiny positive value
  EXPECT_EQ(p.r2n_o(2), 0.035f);
  EXPECT_EQ(p.widep_o(1), 20.0f);

  // Hydrological section, names in one spelling.
  EXPECT_EQ(p.classcount_par, 5);
  const char* names[] = {"forest", "crops", "wetland", "water", "impervious"};
  for (std::size_t j = 1; j <= 5; ++j) EXPECT_EQ(p.nclass(j), names[j - 1]) << j;
  EXPECT_EQ(p.glacier_class, 0);
  EXPECT_EQ(p.ak(3), 0.36f);
  EXPECT_EQ(p.akfs(2), 36.0f);
  EXPECT_EQ(p.ak2fs(5), 1.0f);  // exactly 1 passes
  EXPECT_EQ(p.r4(5), 34.0f);
  EXPECT_EQ(p.ffcap(4), 0.01f);  // 0 raised
  EXPECT_EQ(p.ffcap(1), 0.1f);
  EXPECT_EQ(p.fratio(2), 2.0f);

  // Snow section: rates per day held per hour, no factors.
  EXPECT_EQ(p.sublim_input_kind, 2);
  EXPECT_EQ(p.sublim_rate(1), 0.1f);
  EXPECT_EQ(p.sublim_factor(1), 0.0f);
  EXPECT_EQ(p.fm(2), 0.2f);
  EXPECT_EQ(p.base(1), -2.0f);
  EXPECT_EQ(s.idump(3), 3);
  EXPECT_EQ(s.snocap(4), 0.0f);
  EXPECT_EQ(s.nsdc(5), 1);
  EXPECT_EQ(p.sdcd(2, 2), 50.0f);
  EXPECT_EQ(p.sdcd(1, 2), 0.0f);
  EXPECT_EQ(p.sdcsca(2, 1), 1.0f);

  // Monthly evapotranspiration: months not given are 0.
  EXPECT_EQ(p.evap(1, 1), 0.5f);
  EXPECT_EQ(p.evap(4, 7), 8.0f);
  EXPECT_EQ(p.evap(1, 2), 0.0f);

  // Optimisation switches and limits.
  EXPECT_EQ(p.kc, 5);
  EXPECT_EQ(p.maxn, 2000);
  EXPECT_EQ(p.ddsflg, 0);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(p.a5low, 0.90f);
  EXPECT_EQ(p.akhgh(3), 300.0f);
  EXPECT_EQ(p.ak2fsdlt(2), 0.05f);  // ":ak2scdlt" fills the ak2fs deltas
  EXPECT_EQ(p.fratiolow(1), 0.5f);
  EXPECT_EQ(p.fratiohgh(1), 10.0f);  // default
  EXPECT_EQ(p.fratiodlt(1), -1.0f);  // default
  EXPECT_EQ(p.fmadjustdlt, 0.1f);
  EXPECT_EQ(p.gladjusthgh, 2.0f);
  EXPECT_EQ(p.basdlt(3), 0.5f);
  EXPECT_EQ(p.subdlt(1), 2.4f);  // the delta is not brought to hours
  EXPECT_EQ(p.sublow(1), 0.1f);
  EXPECT_EQ(p.subhgh(1), 1.0f);
  EXPECT_EQ(p.flzdlt(2), 1.0e-6f);
  EXPECT_EQ(p.pwrlow(2), 0.6f);
  EXPECT_EQ(p.rlakehgh(1), 10.0f);
  EXPECT_EQ(p.rlapsedlt, 0.1f);
  EXPECT_EQ(p.tlapsedlt, 0.0f);  // the section is there: no -1 default
  EXPECT_EQ(p.smoothdishgh, 10.0f);

  // Comment lines of the head, cut to 72 columns.
  EXPECT_EQ(p.par_comment_count, 3);
  EXPECT_EQ(p.parfilecomment[1], "#        1         2         3         4         5         6         7  ");
  EXPECT_EQ(p.parfilecomment[3], "# two river classes, five land-cover classes");

  // tempa3 raised, only the log says so; the file is not named in a note.
  EXPECT_EQ(p.tempa3, 0.0001f);
  const std::string log = r.log();
  EXPECT_NE(log.find(" WARNING:\n Temp3 <0.0001  set temp3=0.001\n\n"), std::string::npos);
}

TEST(ReadParParser, DerivesCellAndClassValues) {
  ParRun r(demo_par());
  ASSERT_EQ(r.read(), "");
  const zal::Store& s = r.h.s;
  const zal::ParamStore& p = r.p();

  // Ranks 1..naa carry their river class's values as read (flz before its
  // correction); the receiving cell gets none.
  EXPECT_EQ(s.flz(1), 1.0e-6f);
  EXPECT_EQ(s.flz(2), -0.2f);
  EXPECT_EQ(s.flz(3), 1.0e-6f);
  EXPECT_EQ(s.pwr(2), 3.0f);
  EXPECT_EQ(s.widep(3), 20.0f);
  EXPECT_EQ(s.kcond(2), 0.2f);
  EXPECT_EQ(s.mndr(1), 1.2f);
  EXPECT_EQ(s.flz(4), 0.0f);
  EXPECT_EQ(s.pwr(4), 0.0f);

  // Monthly capacities at least a11 = 0.5, then at least 0.01; factors
  // ftall * h / hmax (class 1: capacities 1..12, ftall 0.8).
  EXPECT_EQ(p.h(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(p.fpetmo(6, 1), 0.4f);
  EXPECT_FLOAT_EQ(p.fpetmo(12, 1), 0.8f);
  EXPECT_FLOAT_EQ(p.fpetmo(1, 1), 0.8f / 12.0f);
  EXPECT_EQ(p.h(3, 2), 0.5f);  // 0 raised to a11
  EXPECT_EQ(p.fpetmo(3, 2), 1.0f);
  EXPECT_EQ(p.fpetmo(1, 3), 0.5f);  // 1 of at most 2
  EXPECT_EQ(p.fpetmo(7, 3), 1.0f);
  EXPECT_EQ(p.h(5, 4), 0.5f);  // water: capped at 1e-6, then raised to a11
  EXPECT_EQ(p.fpetmo(5, 4), 1.0f);

  // Potentials 250 * -log10(ak / 3600) + 100; water keeps its 0.
  EXPECT_NEAR(p.pot(1), 600.0f, 1e-3f);
  EXPECT_NEAR(p.pot(2), 850.0f, 1e-3f);
  EXPECT_NEAR(p.pot(3), 1100.0f, 1e-3f);
  EXPECT_EQ(p.pot(4), 0.0f);
  EXPECT_NEAR(p.potfs(1), 1100.0f, 1e-3f);
  EXPECT_NEAR(p.potfs(5), 600.0f, 1e-3f);

  // flgevp2 = 2: every cell at lat 45, with pi taken as 3.1416.
  ASSERT_EQ(p.sinlat.size(), 4u);
  for (std::size_t n = 1; n <= 4; ++n) {
    EXPECT_NEAR(p.sinlat(n), 0.7071081f, 2e-6f);
    EXPECT_NEAR(p.coslat(n), 0.7071055f, 2e-6f);
    EXPECT_NEAR(p.tanlat(n), 1.0000037f, 4e-6f);
  }

  // Three lines per class in the run log.
  const std::string log = r.log();
  EXPECT_NE(log.find("hmax 12.00\n"
                     "h(  ) 1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.0010.0011.0012.00\n"
                     "fpetm 0.07 0.13 0.20 0.27 0.33 0.40 0.47 0.53 0.60 0.67 0.73 0.80\n"),
            std::string::npos)
      << log;
}

TEST(ReadParParser, AClassWithoutInterceptionCapacityTakesFtallEveryMonth) {
  ParRun r(replaced(demo_par(), ":a11,              0.5", ":a11,              0.0"));
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(p.fpetmo(m, 2), 1.0f) << m;  // crops: capacities 0, ftall 1.0
    EXPECT_EQ(p.h(m, 2), 0.01f) << m;
  }
  EXPECT_EQ(p.fpetmo(2, 4), 1.0f);  // water: 1.0e-6 of at most 1.0e-6
  EXPECT_NE(r.log().find("hmax  0.00\nh(  ) 0.00 0.00"), std::string::npos);
}

TEST(ReadParParser, EachLatitudeRowOfItsOwnWithMethod4) {
  ParRun r(replaced(demo_par(), ":flgevp2,          2.0", ":flgevp2,          4.0"));
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  // Rows 1 and 2 at 45 + 0.5 and 45 + 1.5 row heights of 1000 / 111120 degrees.
  const float row1 = 45.0f + 0.5f * (1000.0f / 111120.0f);
  const float row2 = 45.0f + 1.5f * (1000.0f / 111120.0f);
  EXPECT_FLOAT_EQ(p.sinlat(1), std::sin(row1 * 3.1416f / 180.0f));
  EXPECT_FLOAT_EQ(p.sinlat(2), std::sin(row1 * 3.1416f / 180.0f));
  EXPECT_FLOAT_EQ(p.tanlat(3), std::tan(row2 * 3.1416f / 180.0f));
  EXPECT_FLOAT_EQ(p.coslat(4), std::cos(row2 * 3.1416f / 180.0f));
  EXPECT_EQ(p.lat, 45.0f);  // given back
  EXPECT_TRUE(r.h.said(" NEW:   flgevp2 = 4 option"));
  // The highest row: 45 + 1.5 * 0.0089993 = 45.0135.
  const auto l = r.h.lines();
  const auto north = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.starts_with(" north-most"); });
  ASSERT_NE(north, l.end());
  EXPECT_EQ(north->substr(0, 30), " north-most latitude:   45.013");
}

// A caller that never reads the latitude terms gets no tables, and the same
// lines, run log and stop as a caller that keeps them: for method 4 the
// north-most latitude still comes from every cell.
TEST(ReadParParser, WithoutLatitudeTablesTheReaderSaysAndStopsAsWithThem) {
  struct Seen {
    std::string stop, out, log;
    bool tables;
  };
  const auto read_with = [](const std::string& text, bool keep) {
    ParRun r(text);
    r.h.s.par.keep_latitude_tables = keep;
    Seen seen;
    seen.stop = r.read();
    seen.out = r.h.out.str();
    seen.log = r.log();
    seen.tables = r.p().sinlat.allocated() || r.p().coslat.allocated() || r.p().tanlat.allocated();
    return seen;
  };
  struct Case {
    const char* what;
    std::string text;
    bool stops;
  };
  const Case cases[] = {
      {"method 2", demo_par(), false},
      {"method 4", replaced(demo_par(), ":flgevp2,          2.0", ":flgevp2,          4.0"), false},
      {"method 2 without lat", replaced(demo_par(), ":lat,             45.0", ":lat,              0.0"), true},
      {"method 1", replaced(demo_par(), ":flgevp2,          2.0", ":flgevp2,          1.0"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen kept = read_with(c.text, true);
    const Seen skipped = read_with(c.text, false);
    EXPECT_EQ(kept.stop.empty(), !c.stops) << kept.stop;
    EXPECT_EQ(skipped.stop, kept.stop);
    EXPECT_EQ(skipped.out, kept.out);
    EXPECT_EQ(skipped.log, kept.log);
    EXPECT_TRUE(kept.tables);
    EXPECT_FALSE(skipped.tables);
  }
  const Seen method_4 = read_with(cases[1].text, false);
  EXPECT_NE(method_4.out.find("\n north-most latitude:   45.013"), std::string::npos) << method_4.out;
}

TEST(ReadParParser, EachSectionStopsOnAFailedLineAndNamesIt) {
  struct Case {
    const char* from;
    const char* to;
    const char* label;
    const char* stop;
  };
  const Case cases[] = {
      {":iopt,              2", ":iopt,              two", "error in :GlobalParameters",
       "Program aborted in read_par_parser @ 322"},
      // A short line followed by good lines of the section is still reported.
      {":pwr,              2.5,   3.0,", ":pwr,              2.5,", "error in :RoutingParameters",
       "Program aborted in read_par_parser @ 356"},
      {":fratio,           1.0,   2.0,", ":fratio,           1.0, two,", "error in :HydrologicalParameters",
       "Program aborted in read_par_parser @ 401"},
      {":fm,               0.1,   0.2,", ":fm,               0.1, x", "error in :SnowParameters",
       "Program aborted in read_par_parser @ 436"},
      {":IntCap_Mar,       3.0,   0.0,   1.0,   0.5,   0.0,", ":IntCap_Mar,       3.0,",
       "error in :InterceptionParameterTable", "Program aborted in read_par_parser @ 509"},
      {":Montly_ET_Jan,    0.5,   0.6,   0.7,   0.8,   0.0,", ":Montly_ET_Jan,    0.5",
       "error in :MonthlyEvaporatioTabble", "Program aborted in read_par_parser @ 593"},
      {":kc,                 5", ":kc,                 five", "error in :OptimizationSwitches",
       "Program aborted in read_par_parser @ 610"},
      // The API limits have no test of their own: the next section's reports it.
      {":a5low,           0.90", ":a5low,           low", "error in HydrologicalParLimits",
       "Program aborted in read_par_parser @ 685"},
      {":aklow,            0.1,   0.2,", ":aklow,            0.1,", "error in HydrologicalParLimits",
       "Program aborted in read_par_parser @ 685"},
      {":fmadjustdlt,      0.1", ":fmadjustdlt,      x", "error in GlobalSnowParLinmits",
       "Program aborted in read_par_parser @ 720"},
      {":basedlt,          0.5,", ":basedlt,          0.5 /", "", ""},  // a slash ends the values cleanly
      {":subhgh,          24.0,  24.0,", ":subhgh,          24.0,", "error in SnowParLimits",
       "Program aborted in read_par_parser @ 749"},
      {":pwrlow,           0.5,   0.6,", ":pwrlow,           0.5", "error in RoutingParLimits ",
       "Program aborted in read_par_parser @ 797"},
      {":rlapsedlt,        0.1", ":rlapsedlt,", "error in GlobalParLimits ",
       "Program aborted in read_par_parser @ 833"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string text = replaced(demo_par(), c.from, c.to);
    ParRun r(text);
    EXPECT_EQ(r.read(), c.stop);
    if (*c.stop == '\0') continue;
    const std::string keyword(c.to, std::string_view(c.to).find(','));
    const std::string where =
        " parameter file demo.csv line " + std::to_string(line_of(text, c.to)) + " (" + keyword + "): ";
    const auto lines = r.h.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4].substr(0, where.size()), where);
    EXPECT_EQ(lines[lines.size() - 3], " " + std::string(c.label));
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines[lines.size() - 1], " hit enter to abort the program");
  }
}

TEST(ReadParParser, AStrictLineStopsAtOnceWithoutTheSectionReport) {
  const std::string text = replaced(demo_par(), ":itype,             1", ":itype,             one");
  ParRun r(text);
  EXPECT_EQ(r.read(),
            "parameter file demo.csv line 8 (:itype): value 1 (\"one\"): expected a whole number. "
            "Program aborted in read_par_parser");
  EXPECT_FALSE(r.h.said(" error in :GlobalParameters"));

  ParRun missing(replaced(demo_par(), ":RiverClasses,       2", ":RiverClasses,"));
  EXPECT_EQ(missing.read(),
            "parameter file demo.csv line 46 (:RiverClasses): the line ends before value 1. "
            "Program aborted in read_par_parser");
}

TEST(ReadParParser, CountsThatDifferFromTheWatershedStop) {
  ParRun rivers(replaced(demo_par(), ":RiverClasses,       2", ":RiverClasses,       3"));
  EXPECT_EQ(rivers.read(), "Fatal error: program aborted in read_par_parser @ 173");
  const auto l = rivers.h.lines();
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(l.end() - 6, l.end()),
            (std::vector<std::string>{"", " No of river classes in the par file does not match",
                                      " the number in the shd file", " shd file number =           2",
                                      " par file number =           3", ""}));

  ParRun classes(replaced(demo_par(), ":LandCoverClasses,   5", ":LandCoverClasses,   4"));
  EXPECT_EQ(classes.read(), "progran aborted in write_par_10 @ 348");
  EXPECT_TRUE(classes.h.said(" classcount parfile=           4"));
  EXPECT_TRUE(classes.h.said(" classcount shd file=           5"));
  EXPECT_TRUE(classes.h.said(" Hit enter to abort"));
}

// A count that is not a whole number is no count to compare: it stops at its
// line, naming it and the text.
TEST(ReadParParser, CountsThatAreNotWholeNumbersStopAtTheirLine) {
  for (const std::string count : {"nan", "inf", "1e39", "5.0"}) {
    ParRun r(replaced(demo_par(), ":LandCoverClasses,   5", ":LandCoverClasses,   " + count));
    EXPECT_EQ(r.read(), "parameter file demo.csv line 64 (:LandCoverClasses): value 1 (\"" + count +
                            "\"): expected a whole number. Program aborted in read_par_parser");
    EXPECT_FALSE(r.h.said(" WARNING:")) << count;
  }
}

TEST(ReadParParser, ValuesOutOfRangeStop) {
  struct Case {
    const char* from;
    const char* to;
    const char* line;  // the console line just before the stop ("" to skip)
    const char* stop;
  };
  const Case cases[] = {
      {":ak,              36.0,", ":ak,               0.0,", " ak(           1 )<= 0.0",
       "program aborted in read_par_parser @ 1195"},
      {":ds,", ":ds,", "", ""},  // the fixture itself passes
      {":akfs,            0.36,  36.0,   3.6,  -1.0,  36.0,", ":akfs,            0.36,  36.0,   3.6,  -1.0, -36.0,",
       " akfs(           5 )<= 0.0", "program aborted in read_par_parser @ 1201"},
      {":fratio,           1.0,   2.0,", ":fratio,           1.0,  10.5,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1204"},
      {":fratio,           1.0,", ":fratio,           0.005,", "", ""},  // the tested bound is 0.001
      {":fratiolow,        0.5,", ":fratiolow,        0.009,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1234"},
      {":widep,           20.0,  30.0,", ":widep,           20.0,   0.0,", "",
       "Program aborted in rdpar @ 715"},
      {":rec,              0.5,", ":rec,             -0.5,", "", "Program aborted in read_par_parser @ 1040"},
      {":ak,              36.0,   3.6,  0.36,  -1.0,", ":ak,              36.0,   3.6,  0.36,   0.0,", "",
       "Program aborted in read_par_parser @ 1514"},
      {":spore,            0.3,", ":spore,            0.0,", "", "Program aborted in rdpar at ~1254"},
      {":ak2,              0.1,   0.2,   0.3,", ":ak2,              0.1,   0.2,   1.01,", " AK2(    3) =",
       " Please change value for AK2- must be lt 1"},
      {":lat,             45.0", ":lat,              0.0", "", "Program aborted in read_par_parser @ L1713"},
      // Each bound that holds, then the first value past it.
      {":fratio,           1.0,   2.0,", ":fratio,           1.0,  10.0,", "", ""},
      {":fratio,           1.0,   2.0,", ":fratio,           1.0,  10.000001,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1204"},
      {":fratio,           1.0,", ":fratio,           0.001,", "", ""},
      {":fratio,           1.0,", ":fratio,           0.0009999999,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1204"},
      {":fratiolow,        0.5,", ":fratiohgh,       10.0,", "", ""},
      {":fratiolow,        0.5,", ":fratiohgh,       10.000001,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1219"},
      {":fratiolow,        0.5,", ":fratiolow,       0.01,", "", ""},
      {":fratiolow,        0.5,", ":fratiolow,       0.009999999,", " Hit enter to abort",
       "Program aborted in read_par_parser @ 1234"},
      {":rec,              0.5,", ":rec,              0.0,", "", ""},
      {":rec,              0.5,", ":rec,         -1.4e-45,", "", "Program aborted in read_par_parser @ 1040"},
      {":ak2,              0.1,   0.2,   0.3,", ":ak2,              0.1,   0.2,   1.0,", "", ""},
      {":ak2,              0.1,   0.2,   0.3,", ":ak2,              0.1,   0.2,   1.0000001,", " AK2(    3) =",
       " Please change value for AK2- must be lt 1"},
      // The fixture's last ak2fs is 1.0, the bound, and passes.
      {":ak2fs,            0.1,   0.2,   0.3,   0.0,   1.0,", ":ak2fs,            0.1,   0.2,   0.3,   0.0,   1.0000001,",
       " AK2fs(    5) =", " Please change value for AK2fs - must be lt 1"},
      // The writers turn itype's real copy back into itype: from 2147483584 up
      // that copy is 2^31, beyond the 32-bit range.
      {":itype,             1", ":itype,    2147483583", "", ""},
      {":itype,             1", ":itype,    2147483600", "",
       "parameter file demo.csv line 8 (:itype): 2147483600 is not inside the allowed range -2147483648 to "
       "2147483583. Program aborted in read_par_parser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    ParRun r(replaced(demo_par(), c.from, c.to));
    EXPECT_EQ(r.read(), c.stop);
    if (*c.line != '\0') {
      EXPECT_EQ(r.h.lines().back(), c.line);
    }
  }
}

// Values that are defaulted or only warned about, at each bound that holds
// and at the first value past it.
TEST(ReadParParser, BoundsOfTheDefaultsAndWarnings) {
  struct Case {
    const char* from;
    const char* to;
    float (*value)(const zal::ParamStore&);
    float after;
    const char* notice;  // the console line of the default or warning
    bool said;
  };
  const auto a7 = [](const zal::ParamStore& p) { return p.a7; };
  const auto a9 = [](const zal::ParamStore& p) { return p.a9; };
  const auto a10 = [](const zal::ParamStore& p) { return p.a10; };
  const auto pwr1 = [](const zal::ParamStore& p) { return p.pwr_o(1); };
  const auto pwr2 = [](const zal::ParamStore& p) { return p.pwr_o(2); };
  const auto sublim = [](const zal::ParamStore& p) { return p.sublim_factor(1); };
  const auto smooth = [](const zal::ParamStore& p) { return p.smoothdist; };
  const char* a7_notice = "  a7 not between 0.5-0.99in the par file";
  const char* a9_notice = "  a9 (heat deficit / swe ratio outside range 0.333 - 5.0";
  const char* a10_notice = "  a10 uz discharge exponent outside range 0.5 - 3.0";
  const char* pwr1_notice = " The value of pwr for land cover class            1";
  const char* pwr2_notice = " The value of pwr for land cover class            2";
  const char* sublim_notice = " Warning: sublimation factor for class           1";
  const char* smooth_notice = " WARNING: smoothing dist > radius of influence/2";
  const char* factors = ":sublim_rate,      2.4,   2.4,   2.4,   0.0,   0.0,";
  const Case cases[] = {
      {":a7,               0.9", ":a7,               0.5", a7, 0.5f, a7_notice, false},
      {":a7,               0.9", ":a7,        0.49999997", a7, 0.5f, a7_notice, true},
      {":a7,               0.9", ":a7,              0.99", a7, 0.99f, a7_notice, false},
      {":a7,               0.9", ":a7,        0.99000007", a7, 0.5f, a7_notice, true},
      {":a9,               0.5", ":a9,               0.3", a9, 0.3f, a9_notice, false},
      {":a9,               0.5", ":a9,        0.29999998", a9, 0.333f, a9_notice, true},
      {":a9,               0.5", ":a9,               5.0", a9, 5.0f, a9_notice, false},
      {":a9,               0.5", ":a9,         5.0000005", a9, 0.333f, a9_notice, true},
      {":a10,              1.5", ":a10,              0.5", a10, 0.5f, a10_notice, false},
      {":a10,              1.5", ":a10,       0.49999997", a10, 1.0f, a10_notice, true},
      {":a10,              1.5", ":a10,              3.0", a10, 3.0f, a10_notice, false},
      {":a10,              1.5", ":a10,        3.0000002", a10, 1.0f, a10_notice, true},
      {":pwr,              2.5,", ":pwr,              0.1,", pwr1, 0.1f, pwr1_notice, false},
      {":pwr,              2.5,", ":pwr,      0.099999994,", pwr1, 0.099999994f, pwr1_notice, true},
      {":pwr,              2.5,   3.0,", ":pwr,              2.5,   4.0,", pwr2, 4.0f, pwr2_notice, false},
      {":pwr,              2.5,   3.0,", ":pwr,              2.5,   4.0000005,", pwr2, 4.0000005f, pwr2_notice, true},
      {factors, ":sublim_factor,   0.75,   0.0,   0.0,   0.0,   0.0,", sublim, 0.75f, sublim_notice, false},
      {factors, ":sublim_factor,   0.75000006,   0.0,   0.0,   0.0,   0.0,", sublim, 0.75f, sublim_notice, true},
      // radiusinflce is 20: half of it passes silently.
      {":smoothdist,       5.0", ":smoothdist,      10.0", smooth, 10.0f, smooth_notice, false},
      {":smoothdist,       5.0", ":smoothdist, 10.000001", smooth, 10.000001f, smooth_notice, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    ParRun r(replaced(demo_par(), c.from, c.to));
    ASSERT_EQ(r.read(), "");
    EXPECT_EQ(c.value(r.p()), c.after);
    EXPECT_EQ(r.h.said(c.notice), c.said);
  }
}

TEST(ReadParParser, EveryFailingFratioClassIsReportedFirst) {
  ParRun r(replaced(demo_par(), ":fratio,           1.0,   2.0,", ":fratio,          12.0,   0.0009,"));
  EXPECT_EQ(r.read(), "Program aborted in read_par_parser @ 1204");
  const auto l = r.h.lines();
  ASSERT_GE(l.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(l.end() - 9, l.end()),
            (std::vector<std::string>{" WARNING:", " fratio for class           1 =   12.0000000    ",
                                      "  out of range 0.01 - 10.0", " WARNING:",
                                      " fratio for class           2 =   8.99999985E-04",
                                      "  out of range 0.01 - 10.0", " Please correct h & fratio values", "",
                                      " Hit enter to abort"}));
}

TEST(ReadParParser, OutOfRangeValuesTakeTheirDefaults) {
  std::string text = demo_par();
  text = replaced(text, ":a7,               0.9", ":a7,               1.0");
  text = replaced(text, ":a9,               0.5", ":a9,               6.0");
  text = replaced(text, ":a10,              1.5", ":a10,              0.2");
  text = replaced(text, ":a3,              -1.0", ":a3,              -2.0");
  text = replaced(text, ":ddsflg,             0", ":ddsflg,             1");
  text = replaced(text, ":sublim_rate, ", ":sublim_factor,");
  text = replaced(text, ":fmadjust,         0.0", ":fmadjust,         0.5");
  ParRun r(text);
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  EXPECT_EQ(p.a7, 0.5f);
  EXPECT_EQ(p.a9, 0.333f);
  EXPECT_EQ(p.a10, 1.0f);
  EXPECT_EQ(p.a3, 0.05f);  // DDS run
  EXPECT_EQ(p.fmadjust, 0.0f);
  EXPECT_EQ(p.sublim_input_kind, 1);
  EXPECT_EQ(p.sublim_factor(1), 0.75f);  // 2.4 capped, without a warning in a DDS run
  EXPECT_EQ(p.sublim_factor(4), 0.0f);
  EXPECT_EQ(p.sublow(1), 2.4f);  // factors: limits as read
  EXPECT_TRUE(r.h.said("  a7 not between 0.5-0.99in the par file"));
  EXPECT_TRUE(r.h.said("  Program paused in rdpar @ 480"));
  EXPECT_TRUE(r.h.said("   Program paused in rdpar @ 512"));
  EXPECT_TRUE(r.h.said(" a3=0.05 assumed"));
  EXPECT_FALSE(r.h.said(" Warning: sublimation factor for class           1"));
  // The ripening prompt stays on its line: the next message follows it there.
  EXPECT_TRUE(r.h.said(" hit enter to continue pwp(           4 ) Permanent Wilting Point set too low."));
  const std::string log = r.log();
  EXPECT_NE(log.find(" \n WARNING - in rdpar\nValue for weighting factor - old vs. new sca value\n"
                     "a7 not between 0.5-0.99in the par file\na7=0.50 assumed - matches hvq8 results\n \n"),
            std::string::npos);
  EXPECT_NE(log.find("\n\n Value for a9 heat deficit to swe outside range\n     0.333 assumed\n"), std::string::npos);
  EXPECT_NE(log.find("\n\n Value for a10 uz exponent outside range\n     1.000 assumed\n"), std::string::npos);
}

TEST(ReadParParser, QuestionableValuesAreReportedAndKept) {
  std::string text = demo_par();
  text = replaced(text, ":flz,          1.0E-06,  -0.2,", ":flz,              0.0,  -0.2,");
  text = replaced(text, ":pwr,              2.5,   3.0,", ":pwr,              2.5,   5.0,");
  text = replaced(text, ":fpet,             3.0,   2.0,   1.0,   1.0,", ":fpet,             3.0,   2.0,   1.0,   0.0,");
  text = replaced(text, ":smoothdist,       5.0", ":smoothdist,      12.0");
  ParRun r(text);
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  EXPECT_EQ(p.flz_o(1), 0.0f);
  EXPECT_EQ(p.pwr_o(2), 5.0f);
  EXPECT_EQ(p.fpet(4), 0.0f);
  EXPECT_EQ(p.smoothdist, 12.0f);
  // Only a zero flz is reported; the negative one was replaced before.
  EXPECT_TRUE(r.h.said("In read_par,flz_o( 1)=   0.0000000 wrong parameter value - change flz(i) to +ve value"));
  EXPECT_FALSE(r.h.said("In read_par,flz_o( 2)=   0.0000000 wrong parameter value - change flz(i) to +ve value"));
  EXPECT_TRUE(r.h.said(" The value of pwr for land cover class            2"));
  EXPECT_TRUE(r.h.said(" Hit enter to continue with this value (@ 607)"));
  EXPECT_TRUE(r.h.said(" Value for fpet for water class =   0.00000000    "));
  EXPECT_TRUE(r.h.said(" WARNING: smoothing dist > radius of influence/2"));
  EXPECT_TRUE(r.h.said(" Pls fix par file (Ctrl C) or hit enter to continue"));
}

TEST(ReadParParser, TablesMadeForFewerClassesStop) {
  ParRun r(demo_par());
  ASSERT_EQ(r.read(), "");
  r.h.s.classcount = 6;  // a second call with more classes than the tables hold
  EXPECT_EQ(r.read(), "parameter table ds holds 5 entries but 6 are needed. Program aborted in read_par_parser");
}

TEST(ReadParParser, MissingSectionsKeepDefaults) {
  // Without the hydrological limits and the global limits.
  std::string text = demo_par();
  text = replaced(text, ":HydrologicalParLimits\n", ":HydroLimitsTaken\n");
  text = replaced(text, ":EndHydrologicalParLimits\n", ":EndHydroLimitsTaken\n");
  text = replaced(text, ":GlobalParLimits\n", "#\n");
  text = replaced(text, ":fratio,           1.0,   2.0,   1.0,   1.0,   1.0,\n", "");
  ParRun r(text);
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  EXPECT_EQ(p.fratio(2), 1.0f);
  EXPECT_EQ(p.fratiolow(1), 0.1f);
  EXPECT_EQ(p.fratiohgh(1), 10.0f);
  EXPECT_EQ(p.rlapsedlt, -1.0f);
  EXPECT_EQ(p.smoothdisdlt, -1.0f);
  EXPECT_EQ(p.smoothdishgh, 0.0f);
  const auto l = r.h.lines();
  const auto at = std::find(l.begin(), l.end(), " WARNING:");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{" WARNING:", " New section of GlobalParLimits not found", " in the par file.",
                                      " rlapsedlt,tlapsedlt,radinfldlt & smoothdist",
                                      " set - -1.0  <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<", ""}));
}

TEST(ReadParParser, MarkersAndKeywordsArePrefixesOfTheirOwnLength) {
  std::string text = demo_par();
  // ":GlobalParameters," is not the marker (column 18 must be blank): with the
  // closer present the global keywords are read from line 1, and no comment is kept.
  text = replaced(text, ":GlobalParameters\n", ":GlobalParameters,\n");
  text = replaced(text, ":a1,            -999.0", ":a1 ,            -999.0");  // not ":a1,"
  text = replaced(text, ":r4,", ":r4_impervious,");
  text = replaced(text, ":InterceptionCapacityTable\n", " :InterceptionCapacityTable\n");  // indented
  ParRun r(text);
  ASSERT_EQ(r.read(), "");
  const zal::ParamStore& p = r.p();
  EXPECT_EQ(p.par_comment_count, 0);
  EXPECT_EQ(p.a2, 1.0f);
  EXPECT_EQ(p.a1, 0.0f);
  EXPECT_EQ(p.r4(1), 30.0f);
  // Without its opener the table is read from line 1 up to its closer.
  EXPECT_EQ(p.h(12, 1), 12.0f);
}

TEST(ReadParParser, SectionsAreReadInTheirFixedOrderWhereverTheyStand) {
  // The snow section moved to the end of the file reads as before.
  std::string text = demo_par();
  const auto from = text.find(":SnowParameters\n");
  const auto to = text.find(":EndSnowParameters\n") + std::string(":EndSnowParameters\n").size();
  const std::string snow = text.substr(from, to - from);
  text.erase(from, to - from);
  text += snow;
  ParRun r(text);
  ASSERT_EQ(r.read(), "");
  EXPECT_EQ(r.p().sublim_rate(2), 0.1f);
  EXPECT_EQ(r.p().sdcd(2, 2), 50.0f);
}

TEST(ReadParParser, RiverClassOutsideTheTableLeavesTheCellAtZero) {
  ParRun r(demo_par());
  r.h.s.ibn(3) = 7;
  ASSERT_EQ(r.read(), "");
  EXPECT_EQ(r.h.s.flz(3), 0.0f);
  EXPECT_EQ(r.h.s.widep(3), 0.0f);
  EXPECT_EQ(r.h.s.widep(1), 20.0f);
  EXPECT_TRUE(r.h.said(" rank           3 has river class           7 outside 1 -           2 - its channel "
                       "parameters are left 0"));
}

TEST(ReadParParser, TheOverrideFileMayEndAnOptimisationRun) {
  const std::string dds = replaced(demo_par(), ":ddsflg,             0", ":ddsflg,             1");
  {
    ParRun r(dds);
    testing_zal::write_text("ddsflg_override.txt", "0\n");
    ASSERT_EQ(r.read(), "");
    EXPECT_EQ(r.p().ddsflg, 0);
    EXPECT_TRUE(r.h.said(" DDS_flag set to `0` for normal production run"));
  }
  {
    ParRun r(dds);
    testing_zal::write_text("ddsflg_override.txt", "none\n");
    ASSERT_EQ(r.read(), "");
    EXPECT_EQ(r.p().ddsflg, 1);
    EXPECT_TRUE(r.h.said(" ddsflg_override.txt: no whole number could be read from it; ddsflg stays 1"));
  }
  {
    ParRun r(demo_par());  // a single run does not look at the file
    testing_zal::write_text("ddsflg_override.txt", "3\n");
    ASSERT_EQ(r.read(), "");
    EXPECT_EQ(r.p().ddsflg, 0);
  }
}

TEST(ReadParParser, FileFaultsStop) {
  {
    ParRun r(demo_par());
    r.h.s.fln_at(2) = "absent.csv";
    EXPECT_EQ(r.read(), "Program aborted in read_par_parser @ 280");
    EXPECT_TRUE(r.h.said(" file name absent.csv" + std::string(30, ' ')));
    EXPECT_TRUE(r.h.said(" but it is not found (in this location)"));
  }
  {
    std::string text;
    for (int n = 0; n < 1001; ++n) text += "#\n";
    ParRun r(text);
    EXPECT_EQ(r.read(),
              "parameter file demo.csv holds more than 1000 lines, the most the reader takes. Program aborted in "
              "read_par_parser");
  }
  {
    // Three lines of 100 MiB (a sparse file: NUL bytes and line feeds): the
    // reader holds every line, and the third takes the file past 256 MiB.
    ParRun r("");
    {
      const int fd = ::open("demo.csv", O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      for (off_t end : {off_t{100} << 20, off_t{200} << 20, off_t{300} << 20, off_t{400} << 20})
        ASSERT_EQ(::pwrite(fd, "\n", 1, end - 1), 1);
      ::close(fd);
    }
    EXPECT_EQ(r.read(),
              "parameter file demo.csv, line 3: the file holds more than 256 MiB, the most the reader takes. "
              "Program aborted in read_par_parser");
  }
  {
    ParRun r(demo_par());
    r.h.s.classcount = 1;
    EXPECT_EQ(r.read(),
              "the watershed has 1 land-cover classes; a parameter file needs at least 2 (water and impervious). "
              "Program aborted in read_par_parser");
  }
}

TEST(ReadParParser, CommentsBeyondAHundredAreNotKept) {
  std::string head;
  for (int n = 1; n <= 101; ++n) head += "# comment " + std::to_string(n) + "\n";
  ParRun r(head + demo_par());
  ASSERT_EQ(r.read(), "");
  EXPECT_EQ(r.p().par_comment_count, 100);
  EXPECT_EQ(r.p().parfilecomment[100], "# comment 100");
  EXPECT_TRUE(r.h.said(" Rest of comments are not passed on"));
}

// Every parameter reader refuses a number that is not finite where it reads
// it, naming the file, the line and the text: in a line read at once (stop
// text), in a line whose section reports it, in a record of the positional
// reader. The snow-curve file shows its record number, as for any failed
// read (its stop's reason names the file, the line and the text).
TEST(ParameterReaders, NumbersThatAreNotFiniteStopNamingFileLineAndText) {
  enum class Reader { keyword, positional, snow };
  struct Case {
    Reader reader;
    std::string from;  // the start of the line replaced
    std::string to;
    std::string said;  // the console line that names the value ("" when the stop text does)
    std::string stop;
  };
  const Case cases[] = {
      {Reader::keyword, ":a7,", ":a7,               nan", "",
       "parameter file demo.csv line 16 (:a7): value 1 (\"nan\"): not a finite number. "
       "Program aborted in read_par_parser"},
      {Reader::keyword, ":a9,", ":a9,               1e39", "",
       "parameter file demo.csv line 18 (:a9): value 1 (\"1e39\"): number too large. "
       "Program aborted in read_par_parser"},
      {Reader::keyword, ":widep,", ":widep,           20.0,   nan,",
       " parameter file demo.csv line 57 (:widep): value 2 (\"nan\"): not a finite number",
       "Program aborted in read_par_parser @ 356"},
      {Reader::keyword, ":fratio,", ":fratio,           1.0,  -inf,   1.0,   1.0,   1.0,",
       " parameter file demo.csv line 83 (:fratio): value 2 (\"-inf\"): not a finite number",
       "Program aborted in read_par_parser @ 401"},
      {Reader::keyword, ":sdcd,", ":sdcd,            1e39,  50.0, 100.0,   1.0, 100.0,",
       " parameter file demo.csv line 100 (:sdcd): value 1 (\"1e39\"): number too large",
       "Program aborted in read_par_parser @ 436"},
      {Reader::keyword, ":akhgh,", ":akhgh,       Infinity, 200.0, 300.0, 400.0, 500.0,",
       " parameter file demo.csv line 142 (:akhgh): value 1 (\"Infinity\"): not a finite number",
       "Program aborted in read_par_parser @ 685"},
      {Reader::positional, ":a5", ":a5             NaN",
       " parameter file basin.par line 11 (:a5): value 1 (\"NaN\"): not a finite number",
       "Program aborted in read_par @ 322"},
      {Reader::positional, ":widep,", ":widep,         20.0 1e39",
       " parameter file basin.par line 54 (:widep): value 2 (\"1e39\"): number too large",
       "Program aborted in read_par @ 356"},
      {Reader::positional, ":IntCap_Mar,", ":IntCap_Mar,    0.25 inf 0.0 1.0",
       " parameter file basin.par line 102 (:IntCap_Mar): value 2 (\"inf\"): not a finite number",
       "Program aborted in read_par @ 509"},
      {Reader::snow, "    3    2", "    3    2      1e39",
       "  Error reading line #           2", " Program aborted in rdsdc @ 45"},
      {Reader::snow, "       0.5", "       nan      50.0", "  Error reading line #           4",
       " Program aborted in rdsdc@45"},
  };
  // The text with its first line that begins with `from` replaced by `to`.
  const auto edited = [](const std::string& text, const std::string& from, const std::string& to) {
    std::vector<std::string> lines = testing_zal::split_lines(text);
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(from); });
    EXPECT_NE(at, lines.end()) << from;
    if (at != lines.end()) *at = to;
    std::string r;
    for (const std::string& l : lines) r += l + "\n";
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string stop;
    std::vector<std::string> out;
    if (c.reader == Reader::keyword) {
      ParRun r(edited(demo_par(), c.from, c.to));
      stop = r.read();
      out = r.h.lines();
    } else {
      testing_zal::LegacyStore t;
      if (c.reader == Reader::positional) {
        t.lines = testing_zal::split_lines(edited(testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.par"), c.from, c.to));
        stop = t.read_par();
      } else {
        t.s.classcount = 2;
        t.s.fln_at(13) = "basin.sdc";
        testing_zal::write_text("basin.sdc", edited(testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.sdc"), c.from, c.to));
        stop = testing_zal::stop_text([&] { zal::rdsdc(t.s, t.h.con, t.h.ch); });
      }
      out = t.h.lines();
    }
    EXPECT_EQ(stop, c.stop);
    if (!c.said.empty()) {
      EXPECT_NE(std::find(out.begin(), out.end(), c.said), out.end());
    }
  }
}

// A stop that shows text of a parameter file shows its control bytes
// escaped, so that the file cannot drive the terminal: in a line read at
// once, in a line whose section reports it, in a record of the positional
// reader.
TEST(ParameterReaders, StopsShowTheFilesControlBytesEscaped) {
  ParRun at_once(replaced(demo_par(), ":a7,               0.9", ":a7,               \x1b[2J"));
  EXPECT_EQ(at_once.read(),
            "parameter file demo.csv line 16 (:a7): value 1 (\"\\x1b[2J\"): expected a number. "
            "Program aborted in read_par_parser");

  ParRun reported(replaced(demo_par(), ":widep,           20.0,  30.0,", ":widep,           20.0,  \a\x7f,"));
  EXPECT_EQ(reported.read(), "Program aborted in read_par_parser @ 356");
  EXPECT_TRUE(reported.h.said(" parameter file demo.csv line 57 (:widep): value 2 (\"\\x07\\x7f\"): expected a number"));

  testing_zal::LegacyStore positional;
  positional.replace(11, ":a5             \x1b]0;title\x07");
  EXPECT_EQ(positional.read_par(), "Program aborted in read_par @ 322");
  EXPECT_TRUE(positional.said(" parameter file basin.par line 11 (:a5): value 1 (\"\\x1b]0;title\\x07\"): expected a number"));
}

}  // namespace
