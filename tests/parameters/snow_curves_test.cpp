// The snow depletion curve file: fixed columns with implied decimals, the
// curve tables sized by the file and grown by a later file, the checks that
// only report, the snocap cap, and the stops naming the record.
#include "parameters/snow_curves.hpp"

#include <gtest/gtest.h>

#include "parameters/legacy_par.hpp"

namespace {

using testing_zal::LegacyStore;
using testing_zal::stop_text;
using testing_zal::write_text;

struct Sdc : LegacyStore {
  explicit Sdc(std::string input = "") : LegacyStore(std::move(input)) {
    s.classcount = 2;
    s.fln_at(13) = "basin.sdc";
  }
  std::string read(const std::string& text) {
    write_text("basin.sdc", text);
    return stop_text([&] { zal::rdsdc(s, h.con, h.ch); });
  }
  std::string read_fixture() { return read(testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.sdc")); }
};

TEST(SnowCurves, ReadsFixedColumnsWithAndWithoutDecimalPoints) {
  Sdc t;
  ASSERT_EQ(t.read_fixture(), "");
  const zal::Store& s = t.s;
  const zal::ParamStore& p = s.par;
  EXPECT_EQ(s.nsdc(1), 3);
  EXPECT_EQ(s.nsdc(2), 3);
  EXPECT_EQ(s.idump(1), 2);
  EXPECT_EQ(s.idump(2), 1);
  EXPECT_EQ(s.snocap(1), 100.0f);
  EXPECT_EQ(s.snocap(2), 100.0f);  // "100" in F10.0: no implied decimals
  ASSERT_EQ(p.sdcsca.extent1(), 3);
  ASSERT_EQ(p.sdcsca.extent2(), 2);
  // Class 2's points carry three implied decimals: 500 is 0.5, 50000 is 50.0.
  const float sca[] = {0.0f, 0.5f, 1.0f};
  const float depth[] = {0.0f, 50.0f, 100.0f};
  for (int c = 1; c <= 2; ++c) {
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(p.sdcsca(k, c), sca[k - 1]);
      EXPECT_EQ(p.sdcd(k, c), depth[k - 1]);
    }
  }
  EXPECT_TRUE(t.h.lines().empty());
  EXPECT_TRUE(t.run_log().empty());
  EXPECT_FALSE(t.h.ch.is_open_for_reading(43));
}

TEST(SnowCurves, ALaterFileWithMorePointsGrowsTheTables) {
  Sdc t;
  ASSERT_EQ(t.read_fixture(), "");
  ASSERT_EQ(t.read("second file\n"
                   "    5    2     100.0\n"
                   "       0.0       0.0\n"
                   "      0.25      10.0\n"
                   "       0.5      50.0\n"
                   "      0.75      75.0\n"
                   "       1.0     100.0\n"
                   "    1    1       0.0\n"
                   "       0.1       1.0\n"),
            "");
  const zal::ParamStore& p = t.s.par;
  ASSERT_EQ(p.sdcd.extent1(), 5);
  ASSERT_EQ(p.sdcsca.extent1(), 5);
  EXPECT_EQ(p.sdcsca(2, 1), 0.25f);
  EXPECT_EQ(p.sdcd(5, 1), 100.0f);
  // Class 2 now has one point; points 2 and 3 keep the first file's values.
  EXPECT_EQ(t.s.nsdc(2), 1);
  EXPECT_EQ(p.sdcsca(1, 2), 0.1f);
  EXPECT_EQ(p.sdcd(1, 2), 1.0f);
  EXPECT_EQ(p.sdcsca(2, 2), 0.5f);
  EXPECT_EQ(p.sdcd(3, 2), 100.0f);
  EXPECT_EQ(p.sdcd(4, 2), 0.0f);
  EXPECT_EQ(t.run_log(), (std::vector<std::string>{" snow redistribution disabled in basin\\zal.sdc", ""}));
}

TEST(SnowCurves, ChecksReportAndCapOnly) {
  Sdc t;
  std::string text = "header\n"
                     "    3    1    8850.0\n"
                     "       0.0       0.0\n"
                     "       0.5      -0.1\n"
                     "       0.5      50.0\n"
                     "   21    1    9000.0\n";
  // Points in implied decimals: area 0.04 k, depth 0.001 k.
  const auto field = [](int v) {
    const std::string d = std::to_string(v);
    return std::string(10 - d.size(), ' ') + d;
  };
  for (int k = 1; k <= 21; ++k) text += field(40 * k) + field(k) + "\n";
  ASSERT_EQ(t.read(text), "");
  EXPECT_EQ(t.s.snocap(1), 8850.0f);
  EXPECT_EQ(t.s.snocap(2), 8850.0f);
  EXPECT_EQ(t.s.par.sdcd(2, 1), -0.1f);
  EXPECT_EQ(t.s.par.sdcd.extent1(), 21);
  EXPECT_EQ(t.s.par.sdcd(21, 2), 0.021f);
  EXPECT_EQ(t.s.par.sdcsca(21, 2), 0.84f);
  EXPECT_EQ(t.h.lines(), (std::vector<std::string>{
                             "  sdc depths must be positive",
                             "  snocap set too high - weird things happen",
                             " max value set to 8850 for class=    2",
                             "  hit enter to continue but fix basin/xxx.sdc file",
                             "",
                             // The prompt stays on its line: the next message follows it there.
                             "snowcap set to <8850 - hit enter to continue  maximum of 20 points allowed on sdc!",
                             // The order of the points, after the file is closed.
                             "  sdc depths must be monotonically increasing",
                             "  sca must be input in order \\(i.e. 0 thru 1.0\\)",
                         }) );
}

TEST(SnowCurves, AShortClassRecordReadsAsZero) {
  Sdc t;
  t.s.classcount = 1;
  ASSERT_EQ(t.read("h\n    1\n       1.0      10.0\n"), "");
  EXPECT_EQ(t.s.idump(1), 0);
  EXPECT_EQ(t.s.snocap(1), 0.0f);
  EXPECT_EQ(t.s.par.sdcd(1, 1), 10.0f);
  EXPECT_EQ(t.run_log(), (std::vector<std::string>{" snow redistribution disabled in basin\\zal.sdc", ""}));
}

// Every failed read shows the record's number, an empty line and the stop,
// and nothing else; the stop's reason names the file, the line and the text.
TEST(SnowCurves, AFailedReadStopsNamingTheRecord) {
  struct Case {
    std::string text;
    std::string console, stop, reason;
  };
  const std::string fixture = testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.sdc");
  const auto first = [&](int n) {
    std::string r;
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) at = fixture.find('\n', at) + 1;
    return fixture.substr(0, at);
  };
  // The record's number as a free-format integer: a blank and 11 columns.
  const auto record = [](int n) {
    return "  Error reading line #" + std::string(12 - std::to_string(n).size(), ' ') + std::to_string(n) + "\n\n";
  };
  const std::string file = "snow depletion curve file basin.sdc";
  const Case cases[] = {
      {"", record(1), " Program aborted in rdsdc @ 40", file + " has no line 1"},
      {first(5), record(6), " Program aborted in rdsdc @ 45", file + " has no line 6"},
      {first(7), record(8), " Program aborted in rdsdc @ 53", file + " has no line 8"},
      {first(3) + "    abc   50.0\n" + fixture.substr(first(4).size()), record(4), " Program aborted in rdsdc@45",
       file + " line 4: value 1 (\"abc\"): expected a number"},
      {first(1) + "    3    2     1e-x0\n", record(2), " Program aborted in rdsdc @ 45",
       file + " line 2: value 3 (\"1e-x0\"): expected a number"},
      // Control bytes of the file are shown escaped.
      {first(2) + "\x1b[2J      50.0\n" + fixture.substr(first(3).size()), record(3), " Program aborted in rdsdc@45",
       file + " line 3: value 1 (\"\\x1b[2J\"): expected a number"},
      // A number beyond single precision is a failed read.
      {first(2) + "       0.0    1.0e39\n" + fixture.substr(first(3).size()), record(3),
       " Program aborted in rdsdc@45", file + " line 3: value 2 (\"1.0e39\"): number too large"},
      // The acknowledgement of a capped class counts as a record (the prompt
      // stays on its line: scripted input is not echoed).
      {"h\n    1    1    9000.0\n       1.0      10.0\n    1    1     100.0\n       1.0      1x.0\n",
       "  snocap set too high - weird things happen\n max value set to 8850 for class=    1\n"
       "  hit enter to continue but fix basin/xxx.sdc file\n\nsnowcap set to <8850 - hit enter to continue" +
           record(6),
       " Program aborted in rdsdc@45", file + " line 5: value 2 (\"1x.0\"): expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Sdc t;
    write_text("basin.sdc", c.text);
    recio::StopRun stop;
    try {
      zal::rdsdc(t.s, t.h.con, t.h.ch);
    } catch (const recio::StopRun& s) {
      stop = s;
    }
    EXPECT_EQ(stop.text, c.stop);
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(t.h.out.str(), c.console);
  }
}

TEST(SnowCurves, MissingFileAndTablesMadeByAParameterReader) {
  Sdc missing;
  missing.s.fln_at(13) = "nowhere.sdc";
  EXPECT_EQ(stop_text([&] { zal::rdsdc(missing.s, missing.h.con, missing.h.ch); }), "Program aborted in rdsdc @ 59");
  EXPECT_EQ(missing.h.lines(),
            (std::vector<std::string>{"", " The sdc file is not found", " Looking for filename:nowhere.sdc", ""}));

  Sdc after;
  zal::allocate_areamelta_sdc(after.s);
  EXPECT_EQ(after.read_fixture(), "Error with allocation of areamelta arrays in rdsdca");
}

}  // namespace
