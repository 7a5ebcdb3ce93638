// The positional reader over a small sectioned parameter file: every section
// by position, the repeated-class copy, failed records, counts, the missing
// global limits, the debug level and the frame's refusals.
#include "parameters/positional_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "parameters/legacy_par.hpp"

namespace {

using testing_zal::LegacyStore;

std::string name_of(const zal::Text10& t) { return t.str(); }

TEST(PositionalReader, ReadsEverySectionByPosition) {
  LegacyStore t;
  ASSERT_EQ(t.read_par(), "");
  const zal::Store& s = t.s;
  const zal::ParamStore& p = s.par;

  // Global: iopt read as 2, then cleared; tempa3 raised to its floor.
  EXPECT_EQ(s.iopt, 0);
  EXPECT_EQ(p.itype, 1);
  EXPECT_EQ(p.itype_real, 1.0f);
  EXPECT_FLOAT_EQ(p.a5, 0.985f);
  EXPECT_FLOAT_EQ(p.tlapse, 0.0065f);
  EXPECT_FLOAT_EQ(p.lat, 30.0f);
  EXPECT_FLOAT_EQ(p.chnl(2), 0.7f);
  EXPECT_FLOAT_EQ(p.chnl(5), 0.3f);
  EXPECT_FLOAT_EQ(p.tempa3, 0.0001f);

  // Routing.
  EXPECT_EQ(p.nrvr_par, 2);
  EXPECT_EQ(name_of(s.rivtype(2)), "lowland");
  EXPECT_FLOAT_EQ(p.pwr_o(2), 3.0f);
  EXPECT_FLOAT_EQ(p.aa4_o(2), 0.9f);
  EXPECT_FLOAT_EQ(p.rlake_o(2), 1.0f);

  // Hydrological; ffcap of class 3 raised from 0 to 0.01.
  EXPECT_EQ(p.classcount_par, 4);
  EXPECT_EQ(name_of(p.nclass(1)), "forest");
  EXPECT_EQ(name_of(p.nclass(4)), "impervious");
  EXPECT_FLOAT_EQ(p.dsfs(2), 2.1f);
  EXPECT_FLOAT_EQ(p.ak(4), 3600.0f);
  EXPECT_FLOAT_EQ(p.r3fs(4), 6.0f);
  EXPECT_FLOAT_EQ(p.spore(4), 0.1f);
  EXPECT_FLOAT_EQ(p.ffcap(3), 0.01f);
  EXPECT_FLOAT_EQ(p.ffcap(4), 0.4f);

  // Snow; the sublimation factor 0.9 of class 2 lowered to 0.75.
  EXPECT_FLOAT_EQ(p.fm(2), 0.2f);
  EXPECT_FLOAT_EQ(p.rho(4), 0.36f);
  EXPECT_FLOAT_EQ(p.whcl(3), 0.037f);
  EXPECT_EQ(p.sublim_input_kind, 1);
  EXPECT_FLOAT_EQ(p.sublim_factor(1), 0.1f);
  EXPECT_FLOAT_EQ(p.sublim_factor(2), 0.75f);
  EXPECT_EQ(s.idump(3), 3);
  EXPECT_FLOAT_EQ(s.snocap(2), 200.0f);
  EXPECT_EQ(s.nsdc(4), 2);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(p.sdcsca(1, c), 0.0f);
    EXPECT_EQ(p.sdcd(1, c), 0.0f);
  }
  EXPECT_FLOAT_EQ(p.sdcsca(2, 2), 0.9f);
  EXPECT_FLOAT_EQ(p.sdcd(2, 1), 100.0f);

  // Interception capacities floored at a11 = 0.5 and their monthly factors.
  EXPECT_FLOAT_EQ(p.h(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(p.h(7, 1), 2.0f);
  EXPECT_FLOAT_EQ(p.fpetmo(1, 1), 0.1875f);
  EXPECT_FLOAT_EQ(p.fpetmo(7, 1), 0.75f);
  EXPECT_FLOAT_EQ(p.fpetmo(1, 2), 0.2f);
  EXPECT_FLOAT_EQ(p.fpetmo(12, 2), 0.8f);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_FLOAT_EQ(p.h(m, 3), 0.5f);
    EXPECT_FLOAT_EQ(p.fpetmo(m, 3), 1.0f);
    EXPECT_FLOAT_EQ(p.fpetmo(m, 4), 0.5f);
  }
  // Monthly evapotranspiration, (class, month).
  EXPECT_FLOAT_EQ(p.evap(3, 2), 2.3f);
  EXPECT_FLOAT_EQ(p.evap(4, 12), 12.4f);

  // Optimisation switches and the API limits.
  EXPECT_EQ(p.nper, 1);
  EXPECT_EQ(p.kc, 5);
  EXPECT_EQ(p.maxn, 1000);
  EXPECT_EQ(p.ddsflg, 0);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_FLOAT_EQ(p.a5low, 0.9f);
  EXPECT_FLOAT_EQ(p.a5hgh, 0.999f);

  // Hydrological, global snow and snow limits.
  EXPECT_FLOAT_EQ(p.akdlt(1), 1.1f);
  EXPECT_FLOAT_EQ(p.recdlt(4), 3.4f);
  EXPECT_FLOAT_EQ(p.ftalllow(2), 6.21f);
  EXPECT_FLOAT_EQ(p.ak2fshgh(4), 9.42f);
  EXPECT_FLOAT_EQ(p.fmahighlow, 3.1f);
  EXPECT_FLOAT_EQ(p.gladjusthgh, 4.2f);
  EXPECT_FLOAT_EQ(p.basdlt(3), 0.3f);
  EXPECT_FLOAT_EQ(p.baslow(4), -3.3f);
  EXPECT_FLOAT_EQ(p.sublow(1), 48.0f);  // factors: no hourly rescale
  EXPECT_FLOAT_EQ(p.subhgh(1), 72.0f);

  // Routing and global limits.
  EXPECT_FLOAT_EQ(p.flzdlt(1), 1.1f);
  EXPECT_FLOAT_EQ(p.kcondhgh(2), 5.12f);
  EXPECT_FLOAT_EQ(p.rlakelow(1), 6.01f);
  EXPECT_FLOAT_EQ(p.rlapsedlt, 1.5f);
  EXPECT_FLOAT_EQ(p.radinfllow, 3.25f);
  EXPECT_FLOAT_EQ(p.smoothdishgh, 4.75f);

  // fratio and its limits are never read: the defaults stand.
  for (std::size_t c = 1; c <= 4; ++c) {
    EXPECT_EQ(p.fratio(c), 1.0f);
    EXPECT_EQ(p.fratiodlt(c), -1.0f);
    EXPECT_EQ(p.fratiolow(c), 0.1f);
    EXPECT_EQ(p.fratiohgh(c), 10.0f);
  }

  // pot = 250 * -log10(ak / 3600) + 100 for positive coefficients only.
  EXPECT_NEAR(p.pot(1), 850.0f, 1e-3);
  EXPECT_NEAR(p.pot(2), 600.0f, 1e-3);
  EXPECT_NEAR(p.pot(4), 100.0f, 1e-3);
  EXPECT_EQ(p.pot(3), 0.0f);
  EXPECT_NEAR(p.potfs(1), 600.0f, 1e-3);
  EXPECT_NEAR(p.potfs(2), 850.0f, 1e-3);
  EXPECT_EQ(p.potfs(4), 0.0f);

  // The latitude terms of 30 degrees (angle 3.1416 * 30 / 180) in every cell.
  ASSERT_EQ(p.sinlat.size(), 4u);
  for (std::size_t n = 1; n <= 4; ++n) {
    EXPECT_NEAR(p.sinlat(n), 0.5000011f, 1e-6);
    EXPECT_NEAR(p.coslat(n), 0.8660248f, 1e-6);
    EXPECT_NEAR(p.tanlat(n), 0.5773519f, 1e-6);
  }

  // Messages of the checks: the wilting point of class 3, the sublimation factor.
  EXPECT_TRUE(t.said(" pwp(           3 ) set to 0.01"));
  EXPECT_TRUE(t.said(" is set too high. Sublim reduced to 0.75"));
  EXPECT_FALSE(t.said(" Closed unit=          30"));

  const std::vector<std::string> log = t.run_log();
  ASSERT_GE(log.size(), 15u);
  EXPECT_EQ(log[0], "WARNING:");
  EXPECT_EQ(log[1], "Temp3 <0.0001  set temp3=0.001");
  EXPECT_EQ(log[2], "");
  // Class 2: January 0.5, the other months 2.0, ftall 0.8.
  EXPECT_EQ(log[6], "hmax  2.00");
  EXPECT_EQ(log[7], "h(  ) 0.50 2.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00");
  EXPECT_EQ(log[8], "fpetm 0.20 0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.80");
}

TEST(PositionalReader, SpreadsRiverClassValuesOntoCellsUpToNaa) {
  LegacyStore t;
  ASSERT_EQ(t.read_par(), "");
  const zal::Store& s = t.s;
  // ibn = (2, 1, 2) for cells 1 to 3; cell 4 is a receiving cell.
  EXPECT_FLOAT_EQ(s.flz(1), 2.0e-5f);
  EXPECT_FLOAT_EQ(s.flz(2), 1.0e-5f);
  EXPECT_FLOAT_EQ(s.flz(3), 2.0e-5f);
  EXPECT_FLOAT_EQ(s.pool(1), 3.0f);
  EXPECT_FLOAT_EQ(s.pool(2), 0.0f);
  EXPECT_FLOAT_EQ(s.widep(3), 40.0f);
  EXPECT_FLOAT_EQ(s.r1n(2), 0.1f);
  EXPECT_EQ(s.flz(4), 9.0f);
  EXPECT_EQ(s.rlake(4), 9.0f);

  // A cell whose river class is not one of the file's keeps 0.
  LegacyStore bad;
  bad.s.ibn(2) = 3;
  ASSERT_EQ(bad.read_par(), "");
  EXPECT_EQ(bad.s.flz(2), 0.0f);
  EXPECT_EQ(bad.s.widep(2), 0.0f);
  EXPECT_FLOAT_EQ(bad.s.flz(3), 2.0e-5f);
}

TEST(PositionalReader, CopiesTheFirstOfTwoEqualClassesBeforeWater) {
  LegacyStore t;
  t.replace(62, ":ClassName       wetland wetland water impervious");
  ASSERT_EQ(t.read_par(), "");
  const zal::Store& s = t.s;
  const zal::ParamStore& p = s.par;
  // Class 2 takes what class 1 read in the hydrological and snow sections...
  EXPECT_FLOAT_EQ(p.ak(2), 3.6f);
  EXPECT_FLOAT_EQ(p.spore(2), 0.3f);
  EXPECT_FLOAT_EQ(p.fm(2), 0.1f);
  EXPECT_FLOAT_EQ(p.sublim_factor(2), 0.1f);
  EXPECT_EQ(s.idump(2), 1);
  EXPECT_FLOAT_EQ(s.snocap(2), 100.0f);
  EXPECT_FLOAT_EQ(p.sdcsca(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(p.sdcd(2, 2), 100.0f);
  // ... but keeps its own interception capacities and evapotranspiration
  // (its monthly factors come from its own capacities and class 1's ftall).
  EXPECT_FLOAT_EQ(p.h(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(p.fpetmo(1, 2), 0.1875f);
  EXPECT_FLOAT_EQ(p.fpetmo(2, 2), 0.75f);
  EXPECT_FLOAT_EQ(p.evap(2, 1), 1.2f);
  EXPECT_FALSE(t.said(" is set too high. Sublim reduced to 0.75"));
}

TEST(PositionalReader, NamesThatDifferInCaseAreNotCopied) {
  LegacyStore t;
  t.replace(62, ":ClassName       WETLAND wetland water impervious");
  ASSERT_EQ(t.read_par(), "");
  EXPECT_FLOAT_EQ(t.s.par.ak(2), 36.0f);
}

TEST(PositionalReader, SublimationRatesAreHeldPerHour) {
  LegacyStore t;
  t.replace(91, ":sublim_rate,   24.0 12.0 0.0 48.0");
  ASSERT_EQ(t.read_par(), "");
  const zal::ParamStore& p = t.s.par;
  EXPECT_EQ(p.sublim_input_kind, 2);
  EXPECT_FLOAT_EQ(p.sublim_rate(1), 1.0f);
  EXPECT_FLOAT_EQ(p.sublim_rate(2), 0.5f);
  EXPECT_FLOAT_EQ(p.sublim_rate(4), 2.0f);
  for (std::size_t c = 1; c <= 4; ++c) EXPECT_EQ(p.sublim_factor(c), 0.0f);
  // The low and high limits per hour too; the delta as read.
  EXPECT_FLOAT_EQ(p.subdlt(1), 48.0f);
  EXPECT_FLOAT_EQ(p.sublow(1), 2.0f);
  EXPECT_FLOAT_EQ(p.subhgh(1), 3.0f);
}

// A record that fails to read stops at its section's check, naming the line,
// also in the middle of a section whose closing record reads well.
TEST(PositionalReader, AFailedRecordStopsAtItsSectionNamingTheLine) {
  struct Case {
    int line;
    std::string text;
    std::string failure;
    std::string message;
    std::string stop;
  };
  const Case cases[] = {
      {11, ":a5             abc", " parameter file basin.par line 11 (:a5): value 1 (\"abc\"): expected a number",
       " error in :GlobalParameters", "Program aborted in read_par @ 322"},
      {92, ":idump,         1 2.5 3 4",
       " parameter file basin.par line 92 (:idump): value 2 (\"2.5\"): expected a whole number",
       " error in :SnowParameters", "Program aborted in read_par @ 436"},
      {102, ":IntCap_Mar,    0.25 x 0.0 1.0",
       " parameter file basin.par line 102 (:IntCap_Mar): value 2 (\"x\"): expected a number",
       " error in :InterceptionParameterTable", "Program aborted in read_par @ 509"},
      // The API limits have no check of their own: the next section's reports it.
      {140, ":a5low          abc", " parameter file basin.par line 140 (:a5low): value 1 (\"abc\"): expected a number",
       " error in HydrologicalParLimits", "Program aborted in read_par @ 685"},
      {227, ":pwrlow         2.01 bad",
       " parameter file basin.par line 227 (:pwrlow): value 2 (\"bad\"): expected a number",
       " error in RoutingParLimits ", "Program aborted in read_par @ 797"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LegacyStore t;
    ASSERT_EQ(t.lines.at(static_cast<std::size_t>(c.line - 1)).substr(0, 5), c.text.substr(0, 5));
    t.replace(c.line, c.text);
    EXPECT_EQ(t.read_par(), c.stop);
    const auto out = t.h.lines();
    const auto at = std::find(out.begin(), out.end(), c.failure);
    ASSERT_NE(at, out.end());
    ASSERT_GE(out.end() - at, 4);
    EXPECT_EQ(at[1], c.message);
    EXPECT_EQ(at[2], "");
    EXPECT_EQ(at[3], " hit enter to abort the program");
  }
}

// The writers turn itype's real copy back into itype: a channel type whose
// copy rounds to 2^31 stops at its line.
TEST(PositionalReader, AChannelTypeBeyondItsRealCopyStops) {
  LegacyStore t;
  t.replace(5, ":itype          2147483600");
  EXPECT_EQ(t.read_par(),
            "parameter file basin.par line 5 (:itype): 2147483600 is not inside the allowed range -2147483648 to "
            "2147483583. Program aborted in read_par");

  LegacyStore bound;
  bound.replace(5, ":itype          2147483583");
  EXPECT_EQ(bound.read_par(), "");
  EXPECT_EQ(bound.s.par.itype_real, 2147483520.0f);  // 2^31 - 128, the float below 2^31
}

TEST(PositionalReader, AFileEndingInsideASectionStopsAtItsCheck) {
  LegacyStore t;
  t.cut_after(44);  // after the river-class names
  EXPECT_EQ(t.read_par(), "Program aborted in read_par @ 356");
  EXPECT_TRUE(t.said(" parameter file basin.par ends after line 44, in the record of :flz"));
  EXPECT_TRUE(t.said(" error in :RoutingParameters"));

  LegacyStore two;
  two.cut_after(2);  // not even the three header records
  EXPECT_EQ(two.read_par(),
            "parameter file basin.par ends after line 2; it must begin with 3 header records. "
            "Program aborted in read_par");
}

// A blank line is passed over where a word is read, but taken as the record
// where a line is skipped: then every later record shifts by one line.
TEST(PositionalReader, ABlankLineShiftsTheRecordsOnlyWhereALineIsSkipped) {
  LegacyStore text;
  text.lines.insert(text.lines.begin() + 40, "");  // before the routing section's text records
  EXPECT_EQ(text.read_par(), "");

  LegacyStore skipped;
  skipped.lines.insert(skipped.lines.begin() + 58, "");  // before the hydrological section's skipped records
  EXPECT_EQ(skipped.read_par(), "Program aborted in read_par @ 401");
  EXPECT_TRUE(skipped.said(" parameter file basin.par line 62 (:LandCoverClasses): value 1 (\":LandCoverClasses\"): "
                           "expected a whole number"));
  EXPECT_TRUE(skipped.said(" error in :HydrologicalParameters"));
}

TEST(PositionalReader, ReadsAFileThatAChannelIsStillWriting) {
  struct Case {
    int writer;        // channel the file is written on and left open
    const char* name;  // the name the reader is given
  };
  for (const Case c : {Case{33, "basin.par"}, Case{30, "basin.par"}, Case{33, "./basin.par"}}) {
    LegacyStore t;
    std::string text;
    for (const auto& l : t.lines) text += l + "\n";
    ASSERT_TRUE(t.h.ch.open_write(c.writer, "basin.par"));
    t.h.ch.write_raw(c.writer, text);
    t.s.fln_at(5) = c.name;
    EXPECT_EQ(testing_zal::stop_text([&] { zal::read_par(t.s, t.h.con, t.h.ch, 30, 5); }), "") << c.writer;
    EXPECT_FALSE(t.h.ch.is_open(c.writer));
    EXPECT_EQ(t.s.par.nrvr_par, 2);
    EXPECT_FLOAT_EQ(t.s.par.a5, 0.985f);
    EXPECT_FLOAT_EQ(t.s.par.r3fs(4), 6.0f);
  }
}

TEST(PositionalReader, RiverClassCountOtherThanTheWatershedsStops) {
  LegacyStore t;
  t.replace(43, ":RiverClasses    3");
  EXPECT_EQ(t.read_par(), "Fatal error: program aborted in read_par @ 173");
  const auto out = t.h.lines();
  ASSERT_GE(out.size(), 6u);
  const std::vector<std::string> tail(out.end() - 6, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"", " No of river classes in the par file does not match",
                                            " the number in the shd file", " shd file number =           2",
                                            " par file number =           3", ""}));
}

// A count record that fails to read stops at once with its section's check,
// naming the line and the text: it is never compared as a count.
TEST(PositionalReader, CountsThatAreNotWholeNumbersStopAtOnce) {
  struct Case {
    int line;
    std::string text, failure, message, stop;
  };
  const Case cases[] = {
      {43, ":RiverClasses    nan",
       " parameter file basin.par line 43 (:RiverClasses): value 1 (\"nan\"): expected a whole number",
       " error in :RoutingParameters", "Program aborted in read_par @ 356"},
      {43, ":RiverClasses    2.0",
       " parameter file basin.par line 43 (:RiverClasses): value 1 (\"2.0\"): expected a whole number",
       " error in :RoutingParameters", "Program aborted in read_par @ 356"},
      {61, ":LandCoverClasses 1e39",
       " parameter file basin.par line 61 (:LandCoverClasses): value 1 (\"1e39\"): expected a whole number",
       " error in :HydrologicalParameters", "Program aborted in read_par @ 401"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LegacyStore t;
    t.replace(c.line, c.text);
    EXPECT_EQ(t.read_par(), c.stop);
    const auto out = t.h.lines();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()),
              (std::vector<std::string>{c.failure, c.message, "", " hit enter to abort the program"}));
    EXPECT_FALSE(t.said(" WARNING:"));
  }
}

TEST(PositionalReader, ClassCountOtherThanTheWatershedsOnlyWarns) {
  LegacyStore t;
  t.replace(61, ":LandCoverClasses 5");
  ASSERT_EQ(t.read_par(), "");
  const auto out = t.h.lines();
  ASSERT_GE(out.size(), 5u);
  const std::vector<std::string> head(out.begin(), out.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{" WARNING:", " no of land cover classes in this par file does not match",
                                            " the number in the shd file", " please check", ""}));
  EXPECT_EQ(t.s.par.classcount_par, 5);
  EXPECT_FLOAT_EQ(t.s.par.spore(4), 0.1f);
}

TEST(PositionalReader, MissingGlobalLimitsGiveDefaultDeltas) {
  LegacyStore t;
  t.cut_after(245);  // ends with ":EndRoutingParLimits"
  ASSERT_EQ(t.read_par(), "");
  const zal::ParamStore& p = t.s.par;
  for (const float d : {p.rlapsedlt, p.tlapsedlt, p.radinfldlt, p.smoothdisdlt}) EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(p.rlapselow, 0.0f);
  EXPECT_EQ(p.smoothdishgh, 0.0f);
  const auto out = t.h.lines();
  const auto at = std::find(out.begin(), out.end(), " end of file reached after routing parameters");
  ASSERT_LE(6, out.end() - at);
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{" end of file reached after routing parameters",
                                      " Global parameter limits not found", " WARNING:",
                                      " rlapsedlt,tlapsedlt,radinfldlt & smoothdist",
                                      " set - -1.0  <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<", ""}));
}

TEST(PositionalReader, AnotherWordInPlaceOfGlobalParLimitsGivesDefaults) {
  LegacyStore t;
  t.replace(247, ":globalparlimits");
  ASSERT_EQ(t.read_par(), "");
  EXPECT_EQ(t.s.par.rlapsedlt, -1.0f);
  EXPECT_FALSE(t.said(" end of file reached after routing parameters"));
  EXPECT_TRUE(t.said(" set - -1.0  <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"));

  // A word whose quote its line does not close stops there: it is no other word.
  LegacyStore quoted;
  quoted.replace(247, "':GlobalParLimits");
  EXPECT_EQ(quoted.read_par(), "parameter file basin.par line 247: the quote that opens the keyword is not closed. "
                               "Program aborted in read_par");
}

TEST(PositionalReader, DebugLevelOfTheFileStandsOnlyWhenKept) {
  LegacyStore kept;
  kept.s.par.keep_iopt = true;
  ASSERT_EQ(kept.read_par(), "");
  EXPECT_EQ(kept.s.iopt, 2);
  EXPECT_TRUE(kept.said(" Closed unit=          30"));
  EXPECT_TRUE(kept.said(" basin.par                                         read"));
  EXPECT_TRUE(kept.said(" in rdpar @ 637"));
  EXPECT_TRUE(kept.said(" read_par before return @ 9989"));
  const auto out = kept.h.lines();
  EXPECT_EQ(std::count(out.begin(), out.end(), " param 10a"), 2);

  // ddsflg 1 clears the debug level once the file is closed.
  LegacyStore dds;
  dds.s.par.keep_iopt = true;
  dds.replace(134, ":ddsflg         1");
  ASSERT_EQ(dds.read_par(), "");
  EXPECT_EQ(dds.s.iopt, 0);
  EXPECT_TRUE(dds.said(" Closed unit=          30"));
  EXPECT_FALSE(dds.said(" read_par before return @ 9989"));
}

TEST(PositionalReader, RefusesTheRunLogChannelAndAMissingFile) {
  LegacyStore t;
  EXPECT_EQ(t.read_par(51),
            "read_par: channel 51 is the run log's; the parameter file must be read on another channel. "
            "Program aborted in read_par");

  LegacyStore slot;
  EXPECT_EQ(testing_zal::stop_text([&] { zal::read_par(slot.s, slot.h.con, slot.h.ch, 30, 602); }),
            "read_par: file-name slot 602 is not in the file-name table (1 - 601). Program aborted in read_par");

  LegacyStore missing;
  missing.s.fln_at(5) = "nowhere.par";
  EXPECT_EQ(testing_zal::stop_text([&] { zal::read_par(missing.s, missing.h.con, missing.h.ch, 30, 5); }),
            "aborted in read_par");
  EXPECT_EQ(missing.h.lines(),
            (std::vector<std::string>{" nowhere.par", " not found in read_par @ 245", " program will abort with enter"}));
}

TEST(PositionalReader, TablesSmallerThanTheCountsStop) {
  LegacyStore t;
  t.s.nsdc.allocate(2);
  EXPECT_EQ(t.read_par(), "parameter table nsdc holds 2 entries but 4 are needed. Program aborted in read_par");

  LegacyStore later;
  ASSERT_EQ(later.read_par(), "");
  later.s.classcount = 5;  // the tables keep the extents of the first call
  later.s.nsdc.allocate(5);
  later.s.snocap.allocate(5);
  later.s.idump.allocate(5);
  EXPECT_EQ(later.read_par(), "parameter table ds holds 4 entries but 5 are needed. Program aborted in read_par");
}

}  // namespace
