// The keyword parameter file writer: header, section frame, one line of each
// kind checked by hand, the file selector 26 fold, the sublimation kinds,
// echo mode, a failed open, a long name opened whole, quoted names, and writes read back by the keyword
// reader (a small store and random ones); with the column-layout writer, the
// itype range and a failed close.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "parameters/par_store_fixture.hpp"
#include "parameters/par_writers.hpp"
#include "parameters/read_par_parser.hpp"
#include "support/harness.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::file_lines;
using testing_zal::fill_small_par_store;
using testing_zal::InTempDir;
using testing_zal::stop_text;

// The channel the writers and the read-back use. The failed-open test expects this number in its
// console message, so changing it changes that text too.
constexpr int kUnit = 31;

// One writer run: a fresh folder, an in-memory console, channels and the small store. The order of
// the members matters: the folder is made first and removed last, after the channels are gone, and
// the console is built from the two streams declared before it.
struct Writer {
  InTempDir dir;
  std::istringstream in;
  std::ostringstream out;
  recio::Console con{in, out};
  recio::Channels ch;
  Store s;

  Writer() {
    fill_small_par_store(s);
    // The file selector is the index into this list. Thirty entries cover selectors up to 29, so
    // 25, 26 and 27 have a slot; selector 0 stands for a channel the caller has opened.
    s.par.filename.assign(30, FileName{});
    s.par.filename[1] = "basin.par";
  }
  // Writes basin.par with the selector given and returns its lines.
  std::vector<std::string> write(int fnum = 1) {
    // The slot of the selector is overwritten with basin.par, so a test that needs another file
    // name has to call write_par_10 itself.
    if (fnum >= 1) s.par.filename[static_cast<std::size_t>(fnum)] = "basin.par";
    write_par_10(s, con, ch, kUnit, fnum);
    return file_lines("basin.par");
  }
  // Built afresh from all the console text so far; nothing is consumed, so it can be called
  // repeatedly.
  std::vector<std::string> console() const { return testing_zal::text_lines(out.str()); }
};

// The first line that begins with `start`.
std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
  // Searching backwards from position 0 can match only at the start of a line. Callers usually
  // include the comma, since ":fm" alone would also match ":fmn," or ":fmlow,".
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return l;
  // A marker instead of an empty text: a failed comparison then shows which line is absent, and a
  // test can expect the absence, as it does for :sublim_rate.
  return "<no line " + start + ">";
}

// Fills with blanks on the right and never cuts: "basin.par" at width 50 gets 41 blanks, while a
// text longer than the width comes back unchanged.
std::string pad(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Reads basin.par back with the keyword reader into a fresh store of the
// same counts.
void read_back(Writer& w, Store& t) {
  // The reader gets tables of the same sizes as the written store, so that entries can be compared
  // one to one.
  testing_zal::allocate_par_tables(t, w.s.classcount, w.s.nrvr);
  // Slot 2 is the one named by the last argument of the reader call below.
  t.fln[2] = "basin.par";
  // The run log must be open for the reader, but a test may have opened it already on the same
  // channels. A failed assertion leaves only this helper, not the test that called it.
  if (!w.ch.is_open(51)) {
    ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
  }
  read_par_parser(t, w.con, w.ch, kUnit, 2);
}

// Walks through the file with one index and checks that the sections follow each other with the
// expected number of lines and with nothing between or after them.
TEST(KeywordWriter, HeaderAndSectionFrame) {
  Writer w;
  const std::vector<std::string> f = w.write();
  ASSERT_GE(f.size(), 4u);
  EXPECT_EQ(f[0], ":FileType, QuildarnParameter,      10.10,# parameter file version number");
  // The first line is exactly 72 characters long, the width to which the comment lines below are
  // padded.
  EXPECT_EQ(f[0].size(), 72u);
  // The date and time come from the clock, so only their form can be checked: ten characters of
  // date, two blanks, eight of time.
  EXPECT_TRUE(std::regex_match(f[1], std::regex(":CreationDate ,\\d{4}-\\d{2}-\\d{2}  \\d{2}:\\d{2}:\\d{2}"))) << f[1];
  EXPECT_EQ(f[2], pad("# basin parameters", 72));
  EXPECT_EQ(f[3], pad("# second comment", 72));
  // A write to a file also stores the version it wrote. Echo mode leaves the stored version alone,
  // as a later test shows.
  EXPECT_FLOAT_EQ(w.s.par.par_version, 10.1f);

  // Each section: opener, body lines, closer, "#".
  struct Section {
    // The body counts the lines strictly between opener and closer, so a line added to a section
    // of the writer needs its count raised here.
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
  // Four header lines come first: file type, creation date and the two comments of the small
  // store.
  std::size_t n = 4;
  for (const Section& sec : sections) {
    // A fatal check, because the next line indexes the file; a file that ends too early stops the
    // test here instead of reading past the end.
    ASSERT_LT(n, f.size());
    EXPECT_EQ(f[n], sec.opener);
    // Steps over the opener and the body. For the global parameters, the opener is at index 4, the
    // closer at 4 + 1 + 36 = 41, the "#" at 42 and the next opener at 43.
    n += 1 + sec.body;
    // Tests n + 1, not n, because both the closer and the "#" after it are read.
    ASSERT_LT(n + 1, f.size()) << sec.opener;
    EXPECT_EQ(f[n], sec.closer);
    EXPECT_EQ(f[n + 1], "#");
    n += 2;
  }
  // The walk must end exactly at the end of the file: 4 header lines, 229 body lines and 3 frame
  // lines for each of 13 sections make 272.
  EXPECT_EQ(n, f.size());

  // The closing console line: the name in 50 columns, then "written".
  EXPECT_EQ(w.console(), std::vector<std::string>{" " + pad("basin.par", 50) + "written"});
  // The writer has closed the channel it opened, so the same unit is free for the read-back.
  EXPECT_FALSE(w.ch.is_open(kUnit));
}

TEST(KeywordWriter, GlobalAndOptimisationLines) {
  Writer w;
  // A stored 9 against a real copy of 3.7: the written line and the store must both show 3, which
  // proves that the old integer is ignored and the fraction dropped.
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
  // The lookup key is the text before the first comma, so ":a5" would also match the ":a5low,"
  // limit. It finds the right line because the first match wins and the parameter sections stand
  // before the limit sections.
  for (const std::string& e : expected) EXPECT_EQ(line_of(f, e.substr(0, e.find(','))), e);
}

// -2.9 tells truncation from rounding down: the first gives -2, the second would give -3.
TEST(KeywordWriter, TruncatesTheRealCopyOfItypeTowardZero) {
  Writer w;
  w.s.par.itype_real = -2.9f;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(w.s.par.itype, -2);
  EXPECT_EQ(line_of(f, ":itype,"), ":itype,               -2,# channel type - floodplain/no");
}

// No real becomes an integer outside its range: both writers stop before
// they open anything when itype_real truncates outside the 32-bit range.
TEST(KeywordWriter, BothWritersRefuseAnItypeRealOutsideTheIntegerRange) {
  // The two stop texts differ in the name of the writer, since the same store is given to both in
  // turn.
  struct Case {
    float itype_real;
    std::string keyword_stop, column_stop;  // "" when the writer takes it
  };
  // The limits are uneven: -2^31 is a valid 32-bit integer and exactly a float, whereas 2^31 is
  // one too many. Floats just below 2^31 are 128 apart, so the largest one that fits is 2147483648
  // - 128 = 2147483520.
  const Case cases[] = {
      {-2147483648.0f, "", ""},
      {2147483520.0f, "", ""},  // the float below 2^31
      {2147483648.0f,
       "write_par_10: itype_real = 2.14748365E+09 is not inside the range of a 32-bit itype. Program aborted in "
       "write_par_10",
       "write_par: itype_real = 2.14748365E+09 is not inside the range of a 32-bit itype. Program aborted in "
       "write_par"},
      {-3.0e9f,
       "write_par_10: itype_real = -3.00000000E+09 is not inside the range of a 32-bit itype. Program aborted in "
       "write_par_10",
       "write_par: itype_real = -3.00000000E+09 is not inside the range of a 32-bit itype. Program aborted in "
       "write_par"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itype_real);
    Writer w;
    w.s.par.itype_real = c.itype_real;
    EXPECT_EQ(stop_text([&] { w.write(); }), c.keyword_stop);
    // The file exists exactly when no stop was expected, which shows that the range is checked
    // before the file is opened.
    EXPECT_EQ(std::filesystem::exists("basin.par"), c.keyword_stop.empty());
    if (c.keyword_stop.empty()) {
      // Both accepted values are whole numbers that a float holds exactly, so converting the
      // integer back must give the same float.
      EXPECT_EQ(static_cast<float>(w.s.par.itype), c.itype_real);
    }
    // Under this program name and selector 0 the column-layout writer creates new.par itself,
    // although no channel has been opened for it. Its existence is then the sign that the writer
    // got past the range check.
    w.s.program_name = "zal";
    EXPECT_EQ(stop_text([&] { write_par(w.s, w.con, w.ch, kUnit, 0); }), c.column_stop);
    EXPECT_EQ(std::filesystem::exists("new.par"), c.column_stop.empty());
  }
}

// A write that fails shows only at the close: neither writer says "written".
TEST(KeywordWriter, BothWritersStopBeforeTheWrittenLineWhenTheCloseFails) {
  // Opening the device for reading only asks whether it exists. Writes to /dev/full fail for want
  // of space, which gives a failing write without filling a disk.
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  {
    Writer w;
    // The writer is called directly below, because the helper would put basin.par back into this
    // slot.
    w.s.par.filename[1] = "/dev/full";
    EXPECT_NE(stop_text([&] { write_par_10(w.s, w.con, w.ch, kUnit, 1); }).find("error writing file /dev/full"),
              std::string::npos);
    // An empty console proves that the closing line comes after the close has succeeded.
    EXPECT_TRUE(w.console().empty());
  }
  {
    Writer w;
    // With another program name the column-layout writer uses the channel the caller opened, so
    // the full device is opened here under the unit that is passed to it.
    w.s.program_name = "other";
    ASSERT_TRUE(w.ch.open_write(kUnit, "/dev/full"));
    EXPECT_NE(stop_text([&] { write_par(w.s, w.con, w.ch, kUnit, 0); }).find("error writing file /dev/full"),
              std::string::npos);
    EXPECT_TRUE(w.console().empty());
  }
}

// These lines pin the general field of width 12: three significant digits, plain from 0.1 up and
// with an exponent below it. So 0.1 prints as 0.100, 0.095 as 0.950E-01 and 250 as 250. with the
// point at its end.
TEST(KeywordWriter, RoutingAndHydrologicalLines) {
  Writer w;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(line_of(f, ":RiverClasses,"), ":RiverClasses,           2");
  // Each name takes ten columns and two blanks before its comma, so "main" is followed by eight
  // blanks.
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

// A name the keyword reader could not take back bare is quoted, inner
// apostrophes doubled, and padded to its 10 columns; it reads back whole.
// Every other name is written as stored.
TEST(KeywordWriter, NamesThatNeedQuotesReadBackWhole) {
  // The stored name and the ten-column field expected for it, without the two blanks and the comma
  // that follow in the line.
  struct Case {
    std::string name;
    std::string field;
  };
  // A blank, tab, comma, slash or apostrophe anywhere calls for quotes, and so do a leading double
  // quote and leading digits followed by a star. A star after letters, an inner double quote,
  // digits alone and an empty name do not. The name o'k' grows from 4 to 8 characters, 2 for the
  // doubled apostrophes and 2 for the quotes, and then gets 2 blanks. A quoted name longer than
  // ten columns is written whole, as with 'abcd efghi' at 12.
  const Case cases[] = {
      {"bare soil", "'bare soil'"},  {"a/b", "'a/b'     "},      {"x,y", "'x,y'     "},
      {"it's", "'it''s'   "},        {"o'k'", "'o''k'''  "},     {"2*x", "'2*x'     "},
      {"12*", "'12*'     "},         {" lead", "' lead'   "},    {"\"q", "'\"q'      "},
      {"tab\tx", "'tab\tx'   "},     {"abcd efghi", "'abcd efghi'"},
      {"forest", "forest    "},      {"a*2", "a*2       "},     {"x2*", "x2*       "},
      {"ab\"c", "ab\"c      "},      {"12", "12        "},     {"", "          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w;
    // The name goes first in one list and last in the other, so it is tried both with and without
    // a neighbour after it.
    w.s.par.nclass(1) = c.name;
    w.s.rivtype(2) = c.name;
    const std::vector<std::string> f = w.write();
    EXPECT_EQ(line_of(f, ":ClassName"), ":ClassName       ," + c.field + "  ,water       ,impervious  ,# class name");
    EXPECT_EQ(line_of(f, ":RiverClassName,"), ":RiverClassName,  main        ," + c.field + "  ,");

    Store t;
    read_back(w, t);
    EXPECT_EQ(t.par.nclass(1), c.name);
    // The neighbours are checked as well: a name split at its blank or comma could shift the names
    // behind it.
    EXPECT_EQ(t.par.nclass(2), "water");
    EXPECT_EQ(t.rivtype(1), "main");
    EXPECT_EQ(t.rivtype(2), c.name);
  }
}

// With selector 26 the monthly capacities are written already multiplied by the ratio, and the
// ratio is written as 1, so that the product stays the same for a reader. Selectors 25 and 27 show
// that the neighbours on both sides do not do this.
TEST(KeywordWriter, SelectorTwentySixFoldsTheRatioIntoTheCapacities) {
  for (const int fnum : {1, 25, 26, 27}) {
    Writer w;
    const std::vector<std::string> f = w.write(fnum);
    if (fnum == 26) {
      EXPECT_EQ(line_of(f, ":fratio,"), ":fratio,              1.00    ,    1.00    ,    1.00    ,# int. capacity multiplier");
      // Forest has 1.5 * 0.5 = 0.750, water 0.01 * 1 = 0.010 and impervious 2.25 * 2 = 4.500.
      EXPECT_EQ(line_of(f, ":IntCap_Jan,"), ":IntCap_Jan,             0.750,       0.010,       4.500,# interception capacity jan mm");
      // December differs only for forest: 4.25 * 0.5 = 2.125.
      EXPECT_EQ(line_of(f, ":IntCap_Dec,"), ":IntCap_Dec,             2.125,       0.010,       4.500,# interception capacity dec mm");
    } else {
      EXPECT_EQ(line_of(f, ":fratio,"), ":fratio,             0.500    ,    1.00    ,    2.00    ,# int. capacity multiplier") << fnum;
      EXPECT_EQ(line_of(f, ":IntCap_Jan,"), ":IntCap_Jan,             1.500,       0.010,       2.250,# interception capacity jan mm") << fnum;
      EXPECT_EQ(line_of(f, ":IntCap_Dec,"), ":IntCap_Dec,             4.250,       0.010,       2.250,# interception capacity dec mm") << fnum;
    }
    // The limits of the ratio stay as stored; neither table changes.
    EXPECT_EQ(line_of(f, ":fratiodlt,"), ":fratiodlt,           -1.00    ,   -1.00    ,   0.100    ,");
    // The folded values exist only in the file. Had the store been changed, a second write with
    // selector 26 would apply the ratio twice.
    EXPECT_FLOAT_EQ(w.s.par.fratio(1), 0.5f);
    EXPECT_FLOAT_EQ(w.s.par.h(1, 1), 1.5f);
  }
}

// The small store holds 3 in every month and class, so the zeros in the file and afterwards in the
// store can only come from the writer.
TEST(KeywordWriter, EvapotranspirationIsWrittenAsZerosAndZeroedInTheStore) {
  Writer w;
  const std::vector<std::string> f = w.write();
  EXPECT_EQ(line_of(f, ":Montly_ET_Jan,"),
            ":Montly_ET_Jan,            0.0,         0.0,         0.0,# monthly evapotranspiration jan mm");
  EXPECT_EQ(line_of(f, ":Montly_ET_Dec,"),
            ":Montly_ET_Dec,            0.0,         0.0,         0.0,# monthly evapotranspiration dec mm");
  // The write changes the caller's store here, so code that still needs the table has to copy it
  // before writing.
  for (int m = 1; m <= 12; ++m)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.s.par.evap(i, m), 0.0f);
}

TEST(KeywordWriter, SnowLinesWithFactorsOrRates) {
  {
    // The small store has kind 1: the factor line is written, the rate line is absent and the
    // limits stand as stored, without any scaling.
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
    // Eighths and quarters of a unit are exact in a float, and so are their daily values: 0.125 *
    // 24 = 3, 0.5 * 24 = 12 and 0.25 * 24 = 6.
    testing_zal::fill(p.sublim_rate, {0.125f, 0.0f, 0.5f});
    testing_zal::fill(p.sublow, {0.125f, 0.0f, 0.0f});
    testing_zal::fill(p.subhgh, {0.25f, 0.0f, 0.0f});
    // The delta is 0.5 so that scaling would show: it has to stay 0.500, where 24 times as much
    // would be 12.0.
    testing_zal::fill(p.subdlt, {0.5f, -1.0f, -1.0f});
    const std::vector<std::string> f = w.write();
    EXPECT_EQ(line_of(f, ":sublim_rate,"), ":sublim_rate,            3.000,       0.000,      12.000,# sublimation rate mm/day");
    EXPECT_EQ(line_of(f, ":sublim_factor,"), "<no line :sublim_factor,>");
    EXPECT_EQ(line_of(f, ":subdlt,"), ":subdlt,             0.500    ,   -1.00    ,   -1.00    ,");
    EXPECT_EQ(line_of(f, ":sublow,"), ":sublow,              3.00    ,    0.00    ,    0.00    ,");
    EXPECT_EQ(line_of(f, ":subhgh,"), ":subhgh,              6.00    ,    0.00    ,    0.00    ,");
    // Still per hour after the write. If the writer scaled the store in place, each further write
    // would multiply the rates by 24 again.
    EXPECT_FLOAT_EQ(p.sublim_rate(1), 0.125f);
    EXPECT_FLOAT_EQ(p.sublow(1), 0.125f);
  }
}

// A limit of a single value ends without a comma, while a limit with one value per class has a
// comma after each value.
TEST(KeywordWriter, LimitLines) {
  Writer w;
  const std::vector<std::string> f = w.write();
  // The field keeps its blanks at the end of the line, so the expected texts need them too.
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
  // The key in the file is basedlt, although the member of the store is called basdlt.
  EXPECT_EQ(line_of(f, ":basedlt,"), ":basedlt,            -1.00    ,   -1.00    ,   -1.00    ,");

  // The routing limits repeat the river-class name line; the hydrological
  // limits put the class-name line after the interflow group.
  std::size_t routing = 0, hydrological = 0;
  // Whole lines are compared, so the closers, which contain the same words, do not match.
  for (std::size_t n = 0; n < f.size(); ++n) {
    if (f[n] == ":RoutingParLimits") routing = n;
    if (f[n] == ":HydrologicalParLimits") hydrological = n;
  }
  // Index 0 is the file-type line, so 0 can serve as the mark for "not found".
  ASSERT_GT(routing, 0u);
  ASSERT_GT(hydrological, 0u);
  EXPECT_EQ(f[routing + 1], ":RiverClassName,  main        ,minor       ,");
  EXPECT_EQ(f[routing + 2], "# lower zone oefficient");
  EXPECT_EQ(f[hydrological + 1], "# interflow coefficient");
  // Offset 5 leaves three lines between the comment at offset 1 and the class names.
  EXPECT_EQ(f[hydrological + 5], ":ClassName       ,forest      ,water       ,impervious  ,# class name");
}

// Passing the run log's unit, 51, turns the writer into an echo: it appends to the open log,
// leaves it open and does not open the file that selector 1 names.
TEST(KeywordWriter, EchoModeWritesIntoTheRunLogAndOpensNothing) {
  Writer w;
  w.s.iopt = 2;
  // The heading of the echo takes its name from slot 2 of the store's file list.
  w.s.fln[2] = "basin.par";
  ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
  // A line written beforehand shows that the echo is appended and that the log is not started
  // anew.
  w.ch.write(51, "before");
  write_par_10(w.s, w.con, w.ch, 51, 1);
  EXPECT_TRUE(w.ch.is_open(51));
  // Closed before it is read, so that all the buffered lines are in the file.
  w.ch.close(51);
  const std::vector<std::string> log = file_lines("zal_info.txt");
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "before");
  EXPECT_EQ(log[1], "");
  // The name is padded to 256 columns, so the line ends in 247 blanks after the 9 characters of
  // basin.par.
  EXPECT_EQ(log[2], " echo the parameter file fln=" + pad("basin.par", 256));
  EXPECT_EQ(log[3], "");
  // The version as the store holds it: no writer has set it yet.
  EXPECT_EQ(log[4], ":FileType, QuildarnParameter,       0.00,# parameter file version number");
  EXPECT_EQ(log.back(), "#");
  // The echo shows the stored version and must not set it, unlike a write to a file.
  EXPECT_EQ(w.s.par.par_version, 0.0f);
  EXPECT_FALSE(std::filesystem::exists("basin.par"));
  EXPECT_EQ(w.console(), (std::vector<std::string>{" " + pad("basin.par", 50) + "written", " param before return @ 9989"}));
}

// Selector 0 means that the caller has already opened the channel. The writer still closes it, so
// the caller must not write to it afterwards, and no closing line appears since no name was
// selected.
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
  // The folder with its slash takes 41 characters, so 50 columns show it and nine of the x's. The
  // full name has 65 characters and must be the one that is opened.
  const std::string name = "a_rather_long_folder_name_for_parameters/" + std::string(20, 'x') + ".par";
  std::filesystem::create_directory("a_rather_long_folder_name_for_parameters");
  w.s.par.filename[2] = name;
  // Called directly, because the helper would replace the long name in slot 2.
  write_par_10(w.s, w.con, w.ch, kUnit, 2);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(w.console(), std::vector<std::string>{" " + name.substr(0, 50) + "written"});
}

TEST(KeywordWriter, ANameOfMoreThan256BytesIsOpenedAndEchoedWhole) {
  Writer w;
  const std::string name = testing_zal::deep_name(320, "basin.par", 'd');
  // The writer creates no folders, so the whole chain above the file has to exist beforehand.
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  w.s.par.filename[2] = name;
  write_par_10(w.s, w.con, w.ch, kUnit, 2);
  const std::vector<std::string> f = file_lines(name);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], ":FileType, QuildarnParameter,      10.10,# parameter file version number");
  // A name cut at 256 bytes would have left a file at the shortened path.
  EXPECT_FALSE(std::filesystem::exists(name.substr(0, 256)));

  // The second half sends the same name through the echo heading. It is longer than the 256
  // columns a short name is padded to, so it must appear whole and without blanks behind it.
  w.s.fln[2] = name;
  ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
  write_par_10(w.s, w.con, w.ch, 51, 0);
  w.ch.close(51);
  const std::vector<std::string> log = file_lines("zal_info.txt");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], " echo the parameter file fln=" + name);
}

// The folder does not exist, so the open fails. The run ends with the stop text, after a console
// message that names the file and the unit and with no closing line.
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
  // The name follows "opening" without a blank and is padded to 256 columns, and the unit stands
  // right-aligned in 12 columns.
  EXPECT_EQ(w.console(), (std::vector<std::string>{"  Error opening" + pad("no_such_folder/basin.par", 256),
                                                   " on unit=          31", ""}));
}

TEST(KeywordWriter, TablesSmallerThanTheCountsStopWithTheirName) {
  Writer w;
  // The count is raised after the tables were allocated for three classes. The writer must notice
  // this before it indexes entry 4, and before it opens the file, as the last check of this half
  // shows.
  w.s.classcount = 4;
  std::string stop;
  try {
    write_par_10(w.s, w.con, w.ch, kUnit, 1);
  } catch (const recio::StopRun& e) {
    stop = e.text;
  }
  EXPECT_NE(stop.find("nclass holds 3 entries but 4"), std::string::npos) << stop;
  EXPECT_FALSE(std::filesystem::exists("basin.par"));

  // A second run in a folder of its own, now with tables that match the counts but with no file
  // names at all.
  Writer v;
  v.s.par.filename.clear();
  try {
    write_par_10(v.s, v.con, v.ch, kUnit, 1);
    // Reached only if no stop came: the text of the first half is dropped, so that the check below
    // fails with an empty message and not with a misleading one.
    stop.clear();
  } catch (const recio::StopRun& e) {
    stop = e.text;
  }
  EXPECT_NE(stop.find("file selector 1"), std::string::npos) << stop;
}

// A written file read back by the keyword reader gives the store it was
// written from (evap is zeroed by the write on both sides).
TEST(KeywordWriter, ReadBackByTheKeywordReaderGivesTheSameStore) {
  // Two rounds, one for each kind of sublimation input, since a file carries either factors or
  // rates.
  for (const int kind : {1, 2}) {
    Writer w;
    ParamStore& p = w.s.par;
    if (kind == 2) {
      p.sublim_input_kind = 2;
      // The file will hold no factors, and the store that reads it starts without any, so the
      // original must have zeros to compare equal.
      testing_zal::fill(p.sublim_factor, {0.0f, 0.0f, 0.0f});
      // The daily values 3 and 12 print exactly with three decimals and divide by 24 back to the
      // same floats; a rate such as 0.1234 would lose digits on the way.
      testing_zal::fill(p.sublim_rate, {0.125f, 0.0f, 0.5f});
      testing_zal::fill(p.sublow, {0.125f, 0.0f, 0.0f});
      testing_zal::fill(p.subhgh, {0.25f, 0.5f, 0.5f});
    }
    // The write comes before the comparison because it changes the original too: itype becomes 3
    // and the evapotranspiration becomes zero, and both are what the reader then finds.
    w.write();

    Store t;
    read_back(w, t);
    const ParamStore& q = t.par;

    // Pointers to members let one loop compare all these fields. A failure reports only the
    // position in the list, counted from 0, so the order here is needed to find the field.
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
    // Exact equality is possible because no value of the small store has more digits than its
    // field prints.
    for (std::size_t k = 0; k < std::size(scalars); ++k) EXPECT_EQ(p.*scalars[k], q.*scalars[k]) << "scalar " << k;

    const std::int32_t ParamStore::*ints[] = {&ParamStore::itype, &ParamStore::itrace, &ParamStore::numa,
                                              &ParamStore::nper,  &ParamStore::kc,     &ParamStore::maxn,
                                              &ParamStore::ddsflg, &ParamStore::nrvr_par,
                                              &ParamStore::sublim_input_kind, &ParamStore::par_comment_count};
    for (std::size_t k = 0; k < std::size(ints); ++k) EXPECT_EQ(p.*ints[k], q.*ints[k]) << "integer " << k;
    // errflg is held by the store itself and not by its parameter part, so it cannot join the list
    // above.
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
      // The loop runs over the written table's size, which the other table shares because both
      // stores were allocated with the same counts.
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
      // Row 2 is the only row the small store sets, so the other rows are not compared.
      EXPECT_EQ(p.sdcsca(2, i), q.sdcsca(2, i));
      EXPECT_EQ(p.sdcd(2, i), q.sdcd(2, i));
      for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(p.h(m, i), q.h(m, i)) << "h(" << m << "," << i << ")";
        EXPECT_EQ(p.evap(i, m), q.evap(i, m));
      }
    }
    // The file pads each comment to 72 columns, and the comments still have to compare equal to
    // the shorter stored ones.
    for (std::size_t i = 1; i <= 2; ++i) EXPECT_EQ(p.parfilecomment[i], q.parfilecomment[i]);
  }
}

// Random stores within the readers' limits, written by the keyword writer and
// read back by the keyword reader: every value the file carries comes back
// as its written text reads. A G12.3 field keeps three significant digits,
// an F12.3 or F10.3 field three decimals, an F10.6 field six; integers and
// names come back as they are.
namespace roundtrip {

// Only the number of digits matters for the value that comes back, so the 10-column and the
// 12-column field with three decimals share f_3.
enum class Field { g12_3, f_3, f10_6 };

// What the written text of `v` reads back as.
float as_written(float v, Field field) {
  // Prints the value with the digits of its field and parses the text again, which repeats the
  // rounding of the file without using the writer's own code. Scientific form with 2 decimals has
  // three significant digits: 3.14159 becomes 3.14. With three fixed decimals 0.0004 becomes 0.
  // The largest float has 39 digits before the point, so 64 characters suffice.
  char text[64];
  const std::to_chars_result r =
      field == Field::g12_3 ? std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 2)
                            : std::to_chars(text, text + sizeof text, v, std::chars_format::fixed,
                                            field == Field::f_3 ? 3 : 6);
  float back = 0.0f;
  // to_chars adds no terminating zero, so the end of the text is taken from its result.
  std::from_chars(text, r.ptr, back);
  return back;
}

// The source of all the random values. The seed is fixed, so a failing store fails again on the
// next run, but the draws are one sequence: adding or moving a draw changes every store after it.
struct Random {
  std::mt19937 rng{20240611u};
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // The integer range includes both ends, so chance(10) is true for 10 of the 100 possible draws.
  bool chance(int percent) { return integer(1, 100) <= percent; }
  // A magnitude between 10^low and 10^high.
  float magnitude(int low, int high) {
    // A random decimal exponent gives small and large values equal weight. The exponent stops at
    // high - 1 because the leading factor reaches up to 10: with -6 and 6 the values run from
    // 0.000001 to about 1000000.
    return static_cast<float>(uniform(1.0f, 10.0f) * std::pow(10.0, integer(low, high - 1)));
  }
  // Either sign, now and then 0.
  float any(int low = -6, int high = 6) {
    // Zero has to be asked for, because the magnitudes never reach it.
    if (chance(10)) return 0.0f;
    const float m = magnitude(low, high);
    return chance(50) ? -m : m;
  }
  // Can still be exactly 0, in about one draw of ten; above_zero is the one for values that must
  // not be.
  float at_least_zero() { return std::fabs(any()); }
  float above_zero() { return magnitude(-6, 6); }
  // Negative in half of the draws, of any magnitude, and otherwise between 0 and the limit. A
  // plain uniform draw over such a range would hardly ever give a small positive value.
  float at_most(float hi) { return chance(50) ? -magnitude(-6, 6) : uniform(0.0f, hi); }
  // Names of up to 10 characters that need quotes now and then; without g or
  // w, so that no name is taken for a glacier, wetland or water spelling.
  std::string name() {
    static constexpr std::string_view kChars = "abcdefhijklmnopqrstuvxyzABCDEFHIJKLMNOPQRSTUVXYZ0123456789 ,/'\"*-_.";
    // One to ten characters, the length that fits the name field before quotes are added.
    std::string n(static_cast<std::size_t>(integer(1, 10)), ' ');
    for (char& c : n) c = kChars[static_cast<std::size_t>(integer(0, static_cast<int>(kChars.size()) - 1))];
    return n;
  }
};

using Table = CellList<float> ParamStore::*;
using Scalar = float ParamStore::*;
// Tells which of the two counts of a store gives the length of a table.
enum class Count { classes, rivers };

// One row per table: where it is, how long it is, how the writer prints it and how a value is
// drawn that the reader accepts. The field must match the writer's format, or the expected
// rounding is wrong even though the file is right.
struct TableField {
  Table table;
  Count count;
  Field field;
  float (*make)(Random&, int i, int cc);  // class or river class i of cc classes
};

// The class index and count are unused here, but the parameters must be there to fit the function
// pointer of the row.
float any_value(Random& r, int, int) { return r.any(); }
float any_limit(Random& r, int, int) { return r.any(-6, 5); }  // fits F12.3
// For tables whose random values are kept from going negative, such as flz_o and rec.
float at_least_zero(Random& r, int, int) { return r.at_least_zero(); }
float above_zero(Random& r, int, int) { return r.above_zero(); }
// Keeps values at or below 1 and allows negative ones.
float recharge(Random& r, int, int) { return r.at_most(1.0f); }
// Positive but for the water class (the one before last).
float infiltration(Random& r, int i, int cc) { return i == cc - 1 ? -r.above_zero() : r.above_zero(); }

// Tables whose text depends on more than one value are left out and handled apart: the sublimation
// factors, rates and limits change with the input kind. The sublimation delta is in the list,
// because it is never scaled. Note that ak and akfs use the general field, while their limits use
// three fixed decimals.
const TableField kTables[] = {
    {&ParamStore::flz_o, Count::rivers, Field::g12_3, at_least_zero},
    {&ParamStore::pwr_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::r1n_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::r2n_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::mndr_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::aa2_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::aa3_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::aa4_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::theta_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::widep_o, Count::rivers, Field::g12_3, above_zero},
    {&ParamStore::kcond_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::pool_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::rlake_o, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::flzdlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::flzlow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::flzhgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::pwrdlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::pwrlow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::pwrhgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::r2ndlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::r2nlow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::r2nhgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::thetadlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::thetalow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::thetahgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::kconddlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::kcondlow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::kcondhgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::rlakedlt, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::rlakelow, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::rlakehgh, Count::rivers, Field::g12_3, any_value},
    {&ParamStore::ds, Count::classes, Field::g12_3, any_value},
    {&ParamStore::dsfs, Count::classes, Field::g12_3, any_value},
    {&ParamStore::rec, Count::classes, Field::g12_3, at_least_zero},
    {&ParamStore::ak, Count::classes, Field::g12_3, infiltration},
    {&ParamStore::akfs, Count::classes, Field::g12_3, infiltration},
    {&ParamStore::retn, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2, Count::classes, Field::g12_3, recharge},
    {&ParamStore::ak2fs, Count::classes, Field::g12_3, recharge},
    {&ParamStore::r3, Count::classes, Field::g12_3, any_value},
    {&ParamStore::r3fs, Count::classes, Field::g12_3, any_value},
    {&ParamStore::r4, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fpet, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ftall, Count::classes, Field::g12_3, any_value},
    {&ParamStore::flint, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fcap, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ffcap, Count::classes, Field::g12_3, above_zero},
    {&ParamStore::spore, Count::classes, Field::g12_3, above_zero},
    {&ParamStore::fratio, Count::classes, Field::g12_3, [](Random& r, int, int) { return r.uniform(0.001f, 10.0f); }},
    {&ParamStore::fm, Count::classes, Field::f_3, any_limit},
    {&ParamStore::base, Count::classes, Field::f_3, any_limit},
    {&ParamStore::fmn, Count::classes, Field::f_3, any_limit},
    {&ParamStore::uadj, Count::classes, Field::f_3, any_limit},
    {&ParamStore::tipm, Count::classes, Field::f_3, any_limit},
    {&ParamStore::rho, Count::classes, Field::f_3, any_limit},
    {&ParamStore::whcl, Count::classes, Field::f_3, any_limit},
    {&ParamStore::alb, Count::classes, Field::f_3, any_limit},
    {&ParamStore::recdlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::reclow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::rechgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::akdlt, Count::classes, Field::f_3, any_limit},
    {&ParamStore::aklow, Count::classes, Field::f_3, any_limit},
    {&ParamStore::akhgh, Count::classes, Field::f_3, any_limit},
    {&ParamStore::akfsdlt, Count::classes, Field::f_3, any_limit},
    {&ParamStore::akfslow, Count::classes, Field::f_3, any_limit},
    {&ParamStore::akfshgh, Count::classes, Field::f_3, any_limit},
    {&ParamStore::retndlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::retnlow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::retnhgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2dlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2low, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2hgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2fsdlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2fslow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ak2fshgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::r3dlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::r3low, Count::classes, Field::g12_3, any_value},
    {&ParamStore::r3hgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fpetdlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fpetlow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fpethgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ftalldlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ftalllow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::ftallhgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fratiodlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fratiolow, Count::classes, Field::g12_3, [](Random& r, int, int) { return r.uniform(0.01f, 1000.0f); }},
    {&ParamStore::fratiohgh, Count::classes, Field::g12_3, [](Random& r, int, int) { return r.at_most(10.0f); }},
    {&ParamStore::fmdlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fmlow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::fmhgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::basdlt, Count::classes, Field::g12_3, any_value},
    {&ParamStore::baslow, Count::classes, Field::g12_3, any_value},
    {&ParamStore::bashgh, Count::classes, Field::g12_3, any_value},
    {&ParamStore::subdlt, Count::classes, Field::g12_3, any_value},
};

// The same idea for single values, which need no length and no class index.
struct ScalarField {
  Scalar value;
  Field field;
  float (*make)(Random&);
};

// Magnitudes end at about 10000, and even -10000.000 just fills the ten columns.
float any_f10_3(Random& r) { return r.any(-6, 4); }  // fits F10.3
// The smallest magnitude is 0.001, the last one that three decimals still show. Anything below
// 0.0005 would be written as 0.000 and come back as the zero that is to be avoided.
float nonzero_f10_3(Random& r) { return r.chance(50) ? r.uniform(0.001f, 99.0f) : -r.uniform(0.001f, 99.0f); }
float any_g(Random& r) { return r.any(); }

// Free ranges where any number will do and narrow ones elsewhere, so that a random store is never
// refused by the reader. rlapse and tlapse stay within about 10 because six decimals leave little
// room: -10.000000 fills the ten columns.
const ScalarField kScalars[] = {
    {&ParamStore::a1, Field::f_3, any_f10_3},
    {&ParamStore::a2, Field::f_3, any_f10_3},
    {&ParamStore::a3, Field::f_3, [](Random& r) { return r.uniform(0.0f, 100.0f); }},
    {&ParamStore::a4, Field::f_3, [](Random& r) { return r.uniform(0.0f, 100.0f); }},
    {&ParamStore::a5, Field::f_3, any_f10_3},
    {&ParamStore::a6, Field::f_3, any_f10_3},
    {&ParamStore::a7, Field::f_3, [](Random& r) { return r.uniform(0.5f, 0.99f); }},
    {&ParamStore::a8, Field::f_3, any_f10_3},
    {&ParamStore::a9, Field::f_3, [](Random& r) { return r.uniform(0.3f, 5.0f); }},
    {&ParamStore::a10, Field::f_3, [](Random& r) { return r.uniform(0.5f, 3.0f); }},
    // At most 0.01, the floor of the interception capacities.
    {&ParamStore::a11, Field::f_3, [](Random& r) { return r.uniform(0.0f, 0.01f); }},
    {&ParamStore::a12, Field::f_3, any_f10_3},
    {&ParamStore::fmadjust, Field::f_3, any_f10_3},
    {&ParamStore::fmalow, Field::f_3, nonzero_f10_3},
    {&ParamStore::fmahigh, Field::f_3, nonzero_f10_3},
    {&ParamStore::gladjust, Field::f_3, any_f10_3},
    {&ParamStore::rlapse, Field::f10_6, [](Random& r) { return r.any(-7, 1); }},
    {&ParamStore::tlapse, Field::f10_6, [](Random& r) { return r.any(-7, 1); }},
    {&ParamStore::elvref, Field::f_3, any_f10_3},
    {&ParamStore::rainsnowtemp, Field::f_3, any_f10_3},
    {&ParamStore::radiusinflce, Field::f_3, any_f10_3},
    {&ParamStore::smoothdist, Field::f_3, any_f10_3},
    {&ParamStore::flgevp2, Field::f_3, [](Random& r) { return static_cast<float>(r.integer(1, 4)); }},
    {&ParamStore::albe, Field::f_3, any_f10_3},
    {&ParamStore::tempa2, Field::f_3, any_f10_3},
    {&ParamStore::tempa3, Field::f_3, [](Random& r) { return r.uniform(0.001f, 1000.0f); }},
    {&ParamStore::tton, Field::f_3, any_f10_3},
    {&ParamStore::lat, Field::f_3, nonzero_f10_3},
    {&ParamStore::rlapsedlt, Field::g12_3, any_g},
    {&ParamStore::rlapselow, Field::g12_3, any_g},
    {&ParamStore::rlapsehgh, Field::g12_3, any_g},
    {&ParamStore::tlapsedlt, Field::g12_3, any_g},
    {&ParamStore::tlapselow, Field::g12_3, any_g},
    {&ParamStore::tlapsehgh, Field::g12_3, any_g},
    {&ParamStore::radinfldlt, Field::g12_3, any_g},
    {&ParamStore::radinfllow, Field::g12_3, any_g},
    {&ParamStore::radinflhgh, Field::g12_3, any_g},
    {&ParamStore::smoothdisdlt, Field::g12_3, any_g},
    {&ParamStore::smoothdislow, Field::g12_3, any_g},
    {&ParamStore::smoothdishgh, Field::g12_3, any_g},
    {&ParamStore::a5dlt, Field::g12_3, any_g},
    {&ParamStore::a5low, Field::g12_3, any_g},
    {&ParamStore::a5hgh, Field::g12_3, any_g},
    {&ParamStore::fmadjustdlt, Field::g12_3, any_g},
    {&ParamStore::fmadjustlow, Field::g12_3, any_g},
    {&ParamStore::fmadjusthgh, Field::g12_3, any_g},
    {&ParamStore::fmalowdlt, Field::g12_3, any_g},
    {&ParamStore::fmalowlow, Field::g12_3, any_g},
    {&ParamStore::fmalowhgh, Field::g12_3, any_g},
    {&ParamStore::fmahighdlt, Field::g12_3, any_g},
    {&ParamStore::fmahighlow, Field::g12_3, any_g},
    {&ParamStore::fmahighhgh, Field::g12_3, any_g},
    {&ParamStore::gladjustdlt, Field::g12_3, any_g},
    {&ParamStore::gladjustlow, Field::g12_3, any_g},
    {&ParamStore::gladjusthgh, Field::g12_3, any_g},
};

// The switches written in I7 fields.
std::int32_t ParamStore::*const kSwitches[] = {&ParamStore::itrace, &ParamStore::numa, &ParamStore::nper,
                                                    &ParamStore::kc,     &ParamStore::maxn, &ParamStore::ddsflg};

// Fills a store of `cc` classes and `nr` river classes.
void fill(Store& s, Random& r, int cc, int nr) {
  // Allocation comes first, since all the draws below are written straight into table entries.
  testing_zal::allocate_par_tables(s, cc, nr);
  ParamStore& p = s.par;
  // Two entries are enough, because only selector 1 is used and entry 0 stays empty.
  p.filename.assign(2, FileName{});
  p.filename[1] = "basin.par";
  // Six characters at most, sign included, so a 7-column field always keeps a blank in front.
  const auto i7 = [&] { return r.integer(-99999, 999999); };
  // The full 32-bit range: -2147483648 has 11 characters and fits a field of 12.
  const auto i12 = [&] { return r.integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); };
  // Whole numbers of this size are exact in a float, so the integer taken from it by the writer
  // and the value read back are the same number.
  p.itype_real = static_cast<float>(i7());
  for (const auto w : kSwitches) p.*w = i7();
  s.errflg = i7();
  for (const ScalarField& f : kScalars) p.*f.value = f.make(r);
  for (std::size_t k = 1; k <= 5; ++k) p.chnl(k) = any_f10_3(r);
  for (const TableField& f : kTables) {
    const int n = f.count == Count::classes ? cc : nr;
    // The index and the number of classes are passed on because the infiltration values need them
    // to find the water class, i == cc - 1.
    for (int i = 1; i <= n; ++i) (p.*f.table)(static_cast<std::size_t>(i)) = f.make(r, i, cc);
  }
  for (int i = 1; i <= nr; ++i) s.rivtype(static_cast<std::size_t>(i)) = r.name();
  // Kind 0 is not drawn: it is written as rates, and the check below expects the kind to come back
  // as it was.
  p.sublim_input_kind = r.integer(1, 2);
  for (int i = 1; i <= cc; ++i) {
    const auto c = static_cast<std::size_t>(i);
    p.nclass(c) = r.name();
    p.sublim_factor(c) = r.uniform(0.0f, 0.75f);
    // Drawn as a daily value below about 10000 and divided by 24, so that the number in the file,
    // not the stored one, stays within its field.
    p.sublim_rate(c) = r.any(-6, 4) / 24.0f;
    p.sublow(c) = r.any();
    p.subhgh(c) = r.any();
    // These two tables are integers that come back unrounded, so the whole range may be used.
    s.idump(c) = i12();
    s.nsdc(c) = i12();
    s.snocap(c) = r.any(-6, 5);
    p.sdcsca(2, i) = r.any(-6, 5);
    p.sdcd(2, i) = r.any(-6, 5);
    // Capacities above the 0.01 floor; the water class holds only the floor.
    for (int m = 1; m <= 12; ++m) p.h(m, i) = i == cc - 1 ? 0.01f : r.uniform(0.01f, 1000.0f);
  }
  // Zero is included, so files without any comment line are tried as well.
  p.par_comment_count = r.integer(0, 4);
  for (int k = 1; k <= p.par_comment_count; ++k) {
    std::string comment = "#";
    const int length = r.integer(0, 71);
    // The "#" and up to 71 printable characters from blank to tilde give at most 72, the width of
    // a comment line.
    for (int j = 0; j < length; ++j) comment += static_cast<char>(r.integer(' ', '~'));
    p.parfilecomment[static_cast<std::size_t>(k)] = comment;
  }
}

// Rates and their limits are held per hour and written per day.
float per_hour(float v, Field field) { return as_written(v * 24.0f, field) / 24.0f; }

}  // namespace roundtrip

// Writes each random store, reads it into a second one and compares that with the rounded values
// of the first. The original values are not compared directly, because most of them have more
// digits than the file keeps.
TEST(KeywordWriter, RandomStoresReadBackAsWritten) {
  using roundtrip::as_written;
  using roundtrip::Field;
  InTempDir dir;
  std::istringstream in;
  std::ostringstream out;
  recio::Console con{in, out};
  // Declared outside the loop, so the 300 stores differ; one created inside would start from the
  // same seed and repeat the first store.
  roundtrip::Random r;
  for (int store = 1; store <= 300; ++store) {
    SCOPED_TRACE("store " + std::to_string(store));
    // Each store written as by a run of its own: a run writes a file once.
    recio::Channels ch;
    ASSERT_TRUE(ch.open_write(51, "zal_info.txt"));
    // At least two classes, because the water class is the one before the last and would have
    // index 0 in a store of one.
    const int cc = r.integer(2, 12);
    // One river class is allowed, which makes both cells of the basin share class 1.
    const int nr = r.integer(1, 6);
    Store s;
    roundtrip::fill(s, r, cc, nr);
    write_par_10(s, con, ch, kUnit, 1);
    // The console text is dropped after each write, or it would grow through all the stores.
    out.str("");
    Store t;
    testing_zal::allocate_par_tables(t, cc, nr);
    t.fln[2] = "basin.par";
    // Fatal, because after a stop the second store is only partly filled and each comparison below
    // would fail for that reason alone.
    ASSERT_EQ(stop_text([&] { read_par_parser(t, con, ch, kUnit, 2); }), "");
    const ParamStore& p = s.par;
    const ParamStore& q = t.par;

    EXPECT_EQ(q.itype, p.itype);
    // No rounding is applied, as the value was drawn as a whole number.
    EXPECT_EQ(q.itype_real, p.itype_real);
    for (const auto w : roundtrip::kSwitches) EXPECT_EQ(q.*w, p.*w);
    EXPECT_EQ(t.errflg, s.errflg);
    EXPECT_EQ(q.nrvr_par, nr);
    // The reader records the class count it found in the file apart from the count the store was
    // allocated with.
    EXPECT_EQ(q.classcount_par, cc);
    for (const roundtrip::ScalarField& f : roundtrip::kScalars)
      EXPECT_EQ(q.*f.value, as_written(p.*f.value, f.field)) << (p.*f.value);
    for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(q.chnl(k), as_written(p.chnl(k), Field::f_3));
    for (std::size_t f = 0; f < std::size(roundtrip::kTables); ++f) {
      const roundtrip::TableField& tf = roundtrip::kTables[f];
      // Picks the same length as the fill did; a wrong count in the row would compare entries that
      // were never set.
      const auto n = static_cast<std::size_t>(tf.count == roundtrip::Count::classes ? cc : nr);
      for (std::size_t i = 1; i <= n; ++i)
        EXPECT_EQ((q.*tf.table)(i), as_written((p.*tf.table)(i), tf.field)) << "table " << f << " entry " << i;
    }
    for (std::size_t i = 1; i <= static_cast<std::size_t>(nr); ++i) EXPECT_EQ(t.rivtype(i), s.rivtype(i));
    EXPECT_EQ(q.sublim_input_kind, p.sublim_input_kind);
    for (int i = 1; i <= cc; ++i) {
      SCOPED_TRACE("class " + std::to_string(i));
      const auto c = static_cast<std::size_t>(i);
      EXPECT_EQ(q.nclass(c), p.nclass(c));
      // For kind 1 the stored rates are not in the file, so only the factors and the unscaled
      // limits can be compared.
      if (p.sublim_input_kind == 1) {
        EXPECT_EQ(q.sublim_factor(c), as_written(p.sublim_factor(c), Field::f_3));
        EXPECT_EQ(q.sublow(c), as_written(p.sublow(c), Field::g12_3));
        EXPECT_EQ(q.subhgh(c), as_written(p.subhgh(c), Field::g12_3));
      } else {
        // Random factors were set in the original, but a file of rates does not carry them, so the
        // reader's store must have zeros.
        EXPECT_EQ(q.sublim_factor(c), 0.0f);
        // The scaling comes before the rounding, as in the file. A rate of 0.0004 per hour is
        // 0.0096 per day, is written as 0.010 and comes back as about 0.000417; rounding the
        // hourly rate first would give 0.
        EXPECT_EQ(q.sublim_rate(c), roundtrip::per_hour(p.sublim_rate(c), Field::f_3));
        EXPECT_EQ(q.sublow(c), roundtrip::per_hour(p.sublow(c), Field::g12_3));
        EXPECT_EQ(q.subhgh(c), roundtrip::per_hour(p.subhgh(c), Field::g12_3));
      }
      EXPECT_EQ(t.idump(c), s.idump(c));
      EXPECT_EQ(t.nsdc(c), s.nsdc(c));
      EXPECT_EQ(t.snocap(c), as_written(s.snocap(c), Field::f_3));
      EXPECT_EQ(q.sdcsca(2, i), as_written(p.sdcsca(2, i), Field::f_3));
      EXPECT_EQ(q.sdcd(2, i), as_written(p.sdcd(2, i), Field::f_3));
      for (int m = 1; m <= 12; ++m) {
        // The water class holds exactly 0.01 and is written as 0.010, so the floor survives the
        // rounding.
        EXPECT_EQ(q.h(m, i), as_written(p.h(m, i), Field::f_3)) << "month " << m;
        EXPECT_EQ(q.evap(i, m), 0.0f);  // written as zeros
      }
    }
    // The count is compared first; the loop below then looks only at the comments the original
    // has.
    EXPECT_EQ(q.par_comment_count, p.par_comment_count);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(p.par_comment_count); ++k)
      EXPECT_EQ(q.parfilecomment[k], p.parfilecomment[k]);
    // The expectations above do not end the test, so without this line one fault could be reported
    // again for each of the stores that follow.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zal
