// The keyword parameter file writer: header, section frame, one line of each
// kind checked by hand, the file selector 26 fold, the sublimation kinds,
// echo mode, a failed open, and a write read back by the keyword reader.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "parameters/par_writers.hpp"
#include "parameters/read_par_parser.hpp"
#include "parameters/par_store_fixture.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::file_lines;
using testing_zal::fill_small_par_store;
using testing_zal::InTempDir;

constexpr int kUnit = 31;

struct Writer {
  InTempDir dir;
  std::istringstream in;
  std::ostringstream out;
  recio::Console con{in, out};
  recio::Channels ch;
  Store s;

  Writer() {
    fill_small_par_store(s);
    s.par.filename.assign(30, FileName{});
    s.par.filename[1] = "basin.par";
  }
  // Writes basin.par with the selector given and returns its lines.
  std::vector<std::string> write(int fnum = 1) {
    if (fnum >= 1) s.par.filename[static_cast<std::size_t>(fnum)] = "basin.par";
    write_par_10(s, con, ch, kUnit, fnum);
    return file_lines("basin.par");
  }
  std::vector<std::string> console() const { return testing_zal::text_lines(out.str()); }
};

// The first line that begins with `start`.
std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return l;
  return "<no line " + start + ">";
}

std::string pad(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

TEST(KeywordWriter, HeaderAndSectionFrame) {
  Writer w;
  const std::vector<std::string> f = w.write();
  ASSERT_GE(f.size(), 4u);
  EXPECT_EQ(f[0], ":FileType, QuildarnParameter,      10.10,# parameter file version number");
  EXPECT_EQ(f[0].size(), 72u);
  EXPECT_TRUE(std::regex_match(f[1], std::regex(":CreationDate ,\\d{4}-\\d{2}-\\d{2}  \\d{2}:\\d{2}:\\d{2}"))) << f[1];
  EXPECT_EQ(f[2], pad("# basin parameters", 72));
  EXPECT_EQ(f[3], pad("# second comment", 72));
  EXPECT_FLOAT_EQ(w.s.par.par_version, 10.1f);

  // Each section: opener, body lines, closer, "#".
  struct Section {
    std::string opener, closer;
    std::size_t body;
  };
  const Section sections[] = {
      {":GlobalParameters", ":EndGlobalParameters", 36},
      {":OptimizationSwitches", ":EndOptimizationSwitches", 6},
      {":RoutingParameters", ":EndRoutingParameters", 15},
      {":HydrologicalParameters", ":EndHydrologicalParameters", 20},
      {":SnowParameters", ":EndSnowParameters", 14},
      {":InterceptionCapacityTable ", ":EndInterceptionCapacityTable", 12},
      {":MonthlyEvapotranspirationTable ", ":EndMonthlyEvapotranspirationTable", 12},
      {":GlobalParLimits", ":EndGlobalParLimits", 16},
      {":APILimits", ":EndAPILimits", 3},
      {":RoutingParLimits", ":EndRoutingParLimits", 25},
      {":HydrologicalParLimits", ":EndHydrologicalParLimits", 41},
      {":GlobalSnowParLimits", ":EndGlobalSnowParLimits", 16},
      {":SnowParLimits", ":EndSnowParLimits", 13},
  };
  std::size_t n = 4;
  for (const Section& sec : sections) {
    ASSERT_LT(n, f.size());
    EXPECT_EQ(f[n], sec.opener);
    n += 1 + sec.body;
    ASSERT_LT(n + 1, f.size()) << sec.opener;
    EXPECT_EQ(f[n], sec.closer);
    EXPECT_EQ(f[n + 1], "#");
    n += 2;
  }
  EXPECT_EQ(n, f.size());

  // The closing console line: the name in 50 columns, then "written".
  EXPECT_EQ(w.console(), std::vector<std::string>{" " + pad("basin.par", 50) + "written"});
  EXPECT_FALSE(w.ch.is_open(kUnit));
}

TEST(KeywordWriter, GlobalAndOptimisationLines) {
  Writer w;
  w.s.par.itype = 9;
  w.s.par.itype_real = 3.7f;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(w.s.par.itype, 3);
  const std::vector<std::string> expected = {
      ":iopt,                 1,# debug level",
      ":itype,                3,# channel type - floodplain/no",
      ":a5,               0.985,# API coefficien",
      ":rlapse,        0.000150,# precip lapse rate mm/m",
      ":tlapse,        0.006500,# temperature lapse rate dC/m",
      ":rainsnowtemp,     2.000,# rain/snow temperature",
      ":flgevp2  ,        3.000,# 1=pan;2=Hargreaves;3=Priestley-Taylor",
      ":tempa2,          50.000,# ",
      ":tton  ,           0.000,# ",
      ":lat   ,          49.600,# latitude",
      ":chnl(5),          5.000,# manning`s n multiplier",
      ":numa,        0,# PS optimization 1=yes 0=no",
      ":ddsflg,      0,# 0=single run  1=DDS ",
      ":errflg,      1,# 1=wMSE 2=SSE 3=wSSE 4=VOL ",
  };
  for (const std::string& e : expected) EXPECT_EQ(line_of(f, e.substr(0, e.find(','))), e);
}

TEST(KeywordWriter, TruncatesTheRealCopyOfItypeTowardZero) {
  Writer w;
  w.s.par.itype_real = -2.9f;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(w.s.par.itype, -2);
  EXPECT_EQ(line_of(f, ":itype,"), ":itype,               -2,# channel type - floodplain/no");
}

TEST(KeywordWriter, RoutingAndHydrologicalLines) {
  Writer w;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(line_of(f, ":RiverClasses,"), ":RiverClasses,           2");
  EXPECT_EQ(line_of(f, ":RiverClassName,"), ":RiverClassName,  main        ,minor       ,");
  EXPECT_EQ(line_of(f, ":flz,"), ":flz,                0.100E-03,   0.500    ,# lower zone oefficient");
  EXPECT_EQ(line_of(f, ":r1n,"), ":r1n,                0.100    ,   0.950E-01,# overbank Manning`s n");
  EXPECT_EQ(line_of(f, ":rlake,"), ":rlake,               1.00    ,    250.    ,# in channel lake retardation coefficient");
  EXPECT_EQ(line_of(f, ":LandCoverClasses,"), ":LandCoverClasses,           3");
  EXPECT_EQ(line_of(f, ":ClassName"), ":ClassName       ,forest      ,water       ,impervious  ,# class name");
  EXPECT_EQ(line_of(f, ":ds,"), ":ds,                  1.00    ,    0.00    ,   0.500    ,# depression storage bare ground mm");
  EXPECT_EQ(line_of(f, ":retn,"), ":retn,                25.0    ,    0.00    ,    1.50    ,# upper zone retention mm");
  EXPECT_EQ(line_of(f, ":flint,"), ":flint,               1.00    ,    0.00    ,    1.00    ,# interception flag  1=on  <1=off");
  EXPECT_EQ(line_of(f, ":fratio,"), ":fratio,             0.500    ,    1.00    ,    2.00    ,# int. capacity multiplier");
}

TEST(KeywordWriter, SelectorTwentySixFoldsTheRatioIntoTheCapacities) {
  for (const int fnum : {1, 25, 26, 27}) {
    Writer w;
    const std::vector<std::string> f = w.write(fnum);
    if (fnum == 26) {
      EXPECT_EQ(line_of(f, ":fratio,"), ":fratio,              1.00    ,    1.00    ,    1.00    ,# int. capacity multiplier");
      EXPECT_EQ(line_of(f, ":IntCap_Jan,"), ":IntCap_Jan,             0.750,       0.010,       4.500,# interception capacity jan mm");
      EXPECT_EQ(line_of(f, ":IntCap_Dec,"), ":IntCap_Dec,             2.125,       0.010,       4.500,# interception capacity dec mm");
    } else {
      EXPECT_EQ(line_of(f, ":fratio,"), ":fratio,             0.500    ,    1.00    ,    2.00    ,# int. capacity multiplier") << fnum;
      EXPECT_EQ(line_of(f, ":IntCap_Jan,"), ":IntCap_Jan,             1.500,       0.010,       2.250,# interception capacity jan mm") << fnum;
      EXPECT_EQ(line_of(f, ":IntCap_Dec,"), ":IntCap_Dec,             4.250,       0.010,       2.250,# interception capacity dec mm") << fnum;
    }
    // The limits of the ratio stay as stored; neither table changes.
    EXPECT_EQ(line_of(f, ":fratiodlt,"), ":fratiodlt,           -1.00    ,   -1.00    ,   0.100    ,");
    EXPECT_FLOAT_EQ(w.s.par.fratio(1), 0.5f);
    EXPECT_FLOAT_EQ(w.s.par.h(1, 1), 1.5f);
  }
}

TEST(KeywordWriter, EvapotranspirationIsWrittenAsZerosAndZeroedInTheStore) {
  Writer w;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(line_of(f, ":Montly_ET_Jan,"),
            ":Montly_ET_Jan,            0.0,         0.0,         0.0,# monthly evapotranspiration jan mm");
  EXPECT_EQ(line_of(f, ":Montly_ET_Dec,"),
            ":Montly_ET_Dec,            0.0,         0.0,         0.0,# monthly evapotranspiration dec mm");
  for (int m = 1; m <= 12; ++m)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.s.par.evap(i, m), 0.0f);
}

TEST(KeywordWriter, SnowLinesWithFactorsOrRates) {
  {
    Writer w;
    const std::vector<std::string> f = w.write();
    EXPECT_EQ(line_of(f, ":fm,"), ":fm,                     0.100,       0.120,       0.150,# melt factor mm/dC/hour");
    EXPECT_EQ(line_of(f, ":sublim_factor,"), ":sublim_factor,          0.200,       0.000,       0.000,# sublimation factor ratio");
    EXPECT_EQ(line_of(f, ":sublim_rate,"), "<no line :sublim_rate,>");
    EXPECT_EQ(line_of(f, ":idump,"), ":idump,                      1,           2,           3,# receiving class for snow redistribution");
    EXPECT_EQ(line_of(f, ":sdcd,"), ":sdcd,                 100.000,       1.000,      50.000,# swe for 100% snow covered area");
    EXPECT_EQ(line_of(f, ":sublow,"), ":sublow,             0.100    ,    0.00    ,    0.00    ,");
    EXPECT_EQ(line_of(f, ":subhgh,"), ":subhgh,             0.900    ,   0.500    ,   0.500    ,");
  }
  // Rates are held per hour and written per day, with their limits; the
  // delta and the store stay as they are.
  for (const int kind : {2, 0}) {
    Writer w;
    ParamStore& p = w.s.par;
    p.sublim_input_kind = kind;
    testing_zal::fill(p.sublim_rate, {0.125f, 0.0f, 0.5f});
    testing_zal::fill(p.sublow, {0.125f, 0.0f, 0.0f});
    testing_zal::fill(p.subhgh, {0.25f, 0.0f, 0.0f});
    testing_zal::fill(p.subdlt, {0.5f, -1.0f, -1.0f});
    const std::vector<std::string> f = w.write();
    EXPECT_EQ(line_of(f, ":sublim_rate,"), ":sublim_rate,            3.000,       0.000,      12.000,# sublimation rate mm/day");
    EXPECT_EQ(line_of(f, ":sublim_factor,"), "<no line :sublim_factor,>");
    EXPECT_EQ(line_of(f, ":subdlt,"), ":subdlt,             0.500    ,   -1.00    ,   -1.00    ,");
    EXPECT_EQ(line_of(f, ":sublow,"), ":sublow,              3.00    ,    0.00    ,    0.00    ,");
    EXPECT_EQ(line_of(f, ":subhgh,"), ":subhgh,              6.00    ,    0.00    ,    0.00    ,");
    EXPECT_FLOAT_EQ(p.sublim_rate(1), 0.125f);
    EXPECT_FLOAT_EQ(p.sublow(1), 0.125f);
  }
}

TEST(KeywordWriter, LimitLines) {
  Writer w;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(line_of(f, ":rlapsedlt,"), ":rlapsedlt,          -1.00    ");
  EXPECT_EQ(line_of(f, ":rlapsehgh,"), ":rlapsehgh,          0.100E-02");
  EXPECT_EQ(line_of(f, ":a5low,"), ":a5low,                0.900    ");
  EXPECT_EQ(line_of(f, ":a5hgh,"), ":a5hgh,                0.999    ");
  EXPECT_EQ(line_of(f, ":flzdlt,"), ":flzdlt,             -1.00    ,   0.500E-01,");
  // ak and akfs limits are fixed-point; the others general.
  EXPECT_EQ(line_of(f, ":akdlt,"), ":akdlt,                 -1.000,       0.050,       2.000,");
  EXPECT_EQ(line_of(f, ":retndlt,"), ":retndlt,            -1.00    ,   0.500E-01,   -1.00    ,");
  EXPECT_EQ(line_of(f, ":ak2fsdlt,"), ":ak2fsdlt,             -1.00    ,   -1.00    ,   -1.00    ,");
  EXPECT_EQ(line_of(f, ":fmalowlow,"), ":fmalowlow,            0.250    ");
  EXPECT_EQ(line_of(f, ":basedlt,"), ":basedlt,            -1.00    ,   -1.00    ,   -1.00    ,");

  // The routing limits repeat the river-class name line; the hydrological
  // limits put the class-name line after the interflow group.
  std::size_t routing = 0, hydrological = 0;
  for (std::size_t n = 0; n < f.size(); ++n) {
    if (f[n] == ":RoutingParLimits") routing = n;
    if (f[n] == ":HydrologicalParLimits") hydrological = n;
  }
  ASSERT_GT(routing, 0u);
  ASSERT_GT(hydrological, 0u);
  EXPECT_EQ(f[routing + 1], ":RiverClassName,  main        ,minor       ,");
  EXPECT_EQ(f[routing + 2], "# lower zone oefficient");
  EXPECT_EQ(f[hydrological + 1], "# interflow coefficient");
  EXPECT_EQ(f[hydrological + 5], ":ClassName       ,forest      ,water       ,impervious  ,# class name");
}

TEST(KeywordWriter, EchoModeWritesIntoTheRunLogAndOpensNothing) {
  Writer w;
  w.s.iopt = 2;
  w.s.fln[2] = "basin.par";
  ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
  w.ch.write(51, "before");
  write_par_10(w.s, w.con, w.ch, 51, 1);
  EXPECT_TRUE(w.ch.is_open(51));
  w.ch.close(51);
  const std::vector<std::string> log = file_lines("zal_info.txt");
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "before");
  EXPECT_EQ(log[1], "");
  EXPECT_EQ(log[2], " echo the parameter file fln=" + pad("basin.par", 256));
  EXPECT_EQ(log[3], "");
  // The version as the store holds it: no writer has set it yet.
  EXPECT_EQ(log[4], ":FileType, QuildarnParameter,       0.00,# parameter file version number");
  EXPECT_EQ(log.back(), "#");
  EXPECT_EQ(w.s.par.par_version, 0.0f);
  EXPECT_FALSE(std::filesystem::exists("basin.par"));
  EXPECT_EQ(w.console(), (std::vector<std::string>{" " + pad("basin.par", 50) + "written", " param before return @ 9989"}));
}

TEST(KeywordWriter, SelectorZeroWritesToTheCallersChannelAndClosesIt) {
  Writer w;
  ASSERT_TRUE(w.ch.open_write(kUnit, "mine.par"));
  write_par_10(w.s, w.con, w.ch, kUnit, 0);
  EXPECT_FALSE(w.ch.is_open(kUnit));
  const std::vector<std::string> f = file_lines("mine.par");
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], ":FileType, QuildarnParameter,      10.10,# parameter file version number");
  EXPECT_TRUE(w.console().empty());
}

TEST(KeywordWriter, TheClosingLineShowsFiftyColumnsOfTheName) {
  Writer w;
  const std::string name = "a_rather_long_folder_name_for_parameters/" + std::string(20, 'x') + ".par";
  std::filesystem::create_directory("a_rather_long_folder_name_for_parameters");
  w.s.par.filename[2] = name;
  write_par_10(w.s, w.con, w.ch, kUnit, 2);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(w.console(), std::vector<std::string>{" " + name.substr(0, 50) + "written"});
}

TEST(KeywordWriter, FailedOpenStopsBeforeWriting) {
  Writer w;
  w.s.par.filename[1] = "no_such_folder/basin.par";
  std::string stop;
  try {
    write_par_10(w.s, w.con, w.ch, kUnit, 1);
  } catch (const recio::StopRun& e) {
    stop = e.text;
  }
  EXPECT_EQ(stop, " Program aborted in write_par_10 @ ~104");
  EXPECT_EQ(w.console(), (std::vector<std::string>{"  Error opening" + pad("no_such_folder/basin.par", 256),
                                                   " on unit=          31", ""}));
}

TEST(KeywordWriter, TablesSmallerThanTheCountsStopWithTheirName) {
  Writer w;
  w.s.classcount = 4;
  std::string stop;
  try {
    write_par_10(w.s, w.con, w.ch, kUnit, 1);
  } catch (const recio::StopRun& e) {
    stop = e.text;
  }
  EXPECT_NE(stop.find("nclass holds 3 entries but 4"), std::string::npos) << stop;
  EXPECT_FALSE(std::filesystem::exists("basin.par"));

  Writer v;
  v.s.par.filename.clear();
  try {
    write_par_10(v.s, v.con, v.ch, kUnit, 1);
    stop.clear();
  } catch (const recio::StopRun& e) {
    stop = e.text;
  }
  EXPECT_NE(stop.find("file selector 1"), std::string::npos) << stop;
}

// A written file read back by the keyword reader gives the store it was
// written from (evap is zeroed by the write on both sides).
TEST(KeywordWriter, ReadBackByTheKeywordReaderGivesTheSameStore) {
  for (const int kind : {1, 2}) {
    Writer w;
    ParamStore& p = w.s.par;
    if (kind == 2) {
      p.sublim_input_kind = 2;
      testing_zal::fill(p.sublim_factor, {0.0f, 0.0f, 0.0f});
      testing_zal::fill(p.sublim_rate, {0.125f, 0.0f, 0.5f});
      testing_zal::fill(p.sublow, {0.125f, 0.0f, 0.0f});
      testing_zal::fill(p.subhgh, {0.25f, 0.5f, 0.5f});
    }
    w.write();

    Store t;
    testing_zal::allocate_par_tables(t, 3, 2);
    t.fln[2] = "basin.par";
    ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
    read_par_parser(t, w.con, w.ch, kUnit, 2);
    const ParamStore& q = t.par;

    const float ParamStore::*scalars[] = {
        &ParamStore::a1,           &ParamStore::a2,           &ParamStore::a3,           &ParamStore::a4,
        &ParamStore::a5,           &ParamStore::a6,           &ParamStore::a7,           &ParamStore::a8,
        &ParamStore::a9,           &ParamStore::a10,          &ParamStore::a11,          &ParamStore::a12,
        &ParamStore::fmadjust,     &ParamStore::fmalow,       &ParamStore::fmahigh,      &ParamStore::gladjust,
        &ParamStore::rlapse,       &ParamStore::tlapse,       &ParamStore::elvref,       &ParamStore::rainsnowtemp,
        &ParamStore::radiusinflce, &ParamStore::smoothdist,   &ParamStore::flgevp2,      &ParamStore::albe,
        &ParamStore::tempa2,       &ParamStore::tempa3,       &ParamStore::tton,         &ParamStore::lat,
        &ParamStore::a5dlt,        &ParamStore::a5low,        &ParamStore::a5hgh,        &ParamStore::fmadjustdlt,
        &ParamStore::fmadjustlow,  &ParamStore::fmadjusthgh,  &ParamStore::fmalowdlt,    &ParamStore::fmalowlow,
        &ParamStore::fmalowhgh,    &ParamStore::fmahighdlt,   &ParamStore::fmahighlow,   &ParamStore::fmahighhgh,
        &ParamStore::gladjustdlt,  &ParamStore::gladjustlow,  &ParamStore::gladjusthgh,  &ParamStore::rlapsedlt,
        &ParamStore::rlapselow,    &ParamStore::rlapsehgh,    &ParamStore::tlapsedlt,    &ParamStore::tlapselow,
        &ParamStore::tlapsehgh,    &ParamStore::radinfldlt,   &ParamStore::radinfllow,   &ParamStore::radinflhgh,
        &ParamStore::smoothdisdlt, &ParamStore::smoothdislow, &ParamStore::smoothdishgh,
    };
    for (std::size_t k = 0; k < std::size(scalars); ++k) EXPECT_EQ(p.*scalars[k], q.*scalars[k]) << "scalar " << k;

    const std::int32_t ParamStore::*ints[] = {&ParamStore::itype, &ParamStore::itrace, &ParamStore::numa,
                                              &ParamStore::nper,  &ParamStore::kc,     &ParamStore::maxn,
                                              &ParamStore::ddsflg, &ParamStore::nrvr_par,
                                              &ParamStore::sublim_input_kind, &ParamStore::par_comment_count};
    for (std::size_t k = 0; k < std::size(ints); ++k) EXPECT_EQ(p.*ints[k], q.*ints[k]) << "integer " << k;
    EXPECT_EQ(w.s.errflg, t.errflg);

    const CellList<float> ParamStore::*tables[] = {
        &ParamStore::chnl,     &ParamStore::flz_o,    &ParamStore::pwr_o,     &ParamStore::r1n_o,
        &ParamStore::r2n_o,    &ParamStore::mndr_o,   &ParamStore::aa2_o,     &ParamStore::aa3_o,
        &ParamStore::aa4_o,    &ParamStore::theta_o,  &ParamStore::widep_o,   &ParamStore::kcond_o,
        &ParamStore::pool_o,   &ParamStore::rlake_o,  &ParamStore::ds,        &ParamStore::dsfs,
        &ParamStore::rec,      &ParamStore::ak,       &ParamStore::akfs,      &ParamStore::retn,
        &ParamStore::ak2,      &ParamStore::ak2fs,    &ParamStore::r3,        &ParamStore::r3fs,
        &ParamStore::r4,       &ParamStore::fpet,     &ParamStore::ftall,     &ParamStore::flint,
        &ParamStore::fcap,     &ParamStore::ffcap,    &ParamStore::spore,     &ParamStore::fratio,
        &ParamStore::fm,       &ParamStore::base,     &ParamStore::fmn,       &ParamStore::uadj,
        &ParamStore::tipm,     &ParamStore::rho,      &ParamStore::whcl,      &ParamStore::alb,
        &ParamStore::sublim_factor, &ParamStore::sublim_rate, &ParamStore::flzdlt, &ParamStore::flzlow,
        &ParamStore::flzhgh,   &ParamStore::pwrdlt,   &ParamStore::pwrlow,    &ParamStore::pwrhgh,
        &ParamStore::r2ndlt,   &ParamStore::r2nlow,   &ParamStore::r2nhgh,    &ParamStore::thetadlt,
        &ParamStore::thetalow, &ParamStore::thetahgh, &ParamStore::kconddlt,  &ParamStore::kcondlow,
        &ParamStore::kcondhgh, &ParamStore::rlakedlt, &ParamStore::rlakelow,  &ParamStore::rlakehgh,
        &ParamStore::recdlt,   &ParamStore::reclow,   &ParamStore::rechgh,    &ParamStore::akdlt,
        &ParamStore::aklow,    &ParamStore::akhgh,    &ParamStore::akfsdlt,   &ParamStore::akfslow,
        &ParamStore::akfshgh,  &ParamStore::retndlt,  &ParamStore::retnlow,   &ParamStore::retnhgh,
        &ParamStore::ak2dlt,   &ParamStore::ak2low,   &ParamStore::ak2hgh,    &ParamStore::ak2fsdlt,
        &ParamStore::ak2fslow, &ParamStore::ak2fshgh, &ParamStore::r3dlt,     &ParamStore::r3low,
        &ParamStore::r3hgh,    &ParamStore::fpetdlt,  &ParamStore::fpetlow,   &ParamStore::fpethgh,
        &ParamStore::ftalldlt, &ParamStore::ftalllow, &ParamStore::ftallhgh,  &ParamStore::fratiodlt,
        &ParamStore::fratiolow, &ParamStore::fratiohgh, &ParamStore::fmdlt,   &ParamStore::fmlow,
        &ParamStore::fmhgh,    &ParamStore::basdlt,   &ParamStore::baslow,    &ParamStore::bashgh,
        &ParamStore::subdlt,   &ParamStore::sublow,   &ParamStore::subhgh,
    };
    for (std::size_t k = 0; k < std::size(tables); ++k) {
      const CellList<float>& a = p.*tables[k];
      const CellList<float>& b = q.*tables[k];
      for (std::size_t i = 1; i <= a.size(); ++i) EXPECT_EQ(a(i), b(i)) << "table " << k << " entry " << i;
    }
    for (std::size_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(p.nclass(i), q.nclass(i));
      EXPECT_EQ(w.s.idump(i), t.idump(i));
      EXPECT_EQ(w.s.nsdc(i), t.nsdc(i));
      EXPECT_EQ(w.s.snocap(i), t.snocap(i));
    }
    for (std::size_t i = 1; i <= 2; ++i) EXPECT_EQ(w.s.rivtype(i), t.rivtype(i));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(p.sdcsca(2, i), q.sdcsca(2, i));
      EXPECT_EQ(p.sdcd(2, i), q.sdcd(2, i));
      for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(p.h(m, i), q.h(m, i)) << "h(" << m << "," << i << ")";
        EXPECT_EQ(p.evap(i, m), q.evap(i, m));
      }
    }
    for (std::size_t i = 1; i <= 2; ++i) EXPECT_EQ(p.parfilecomment[i], q.parfilecomment[i]);
  }
}

}  // namespace
}  // namespace zal
