// The column-layout parameter file writer: the lines of a small store checked
// by hand, the labels it sets and those it leaves blank, overflowing fields,
// echo mode, the choice of file, failed opens and wide rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "parameters/par_store_fixture.hpp"
#include "parameters/par_writers.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::file_lines;
using testing_zal::fill_small_par_store;
using testing_zal::InTempDir;

constexpr int kUnit = 32;

// Sets up one call of write_par: a directory to write in, a console on string streams, the
// channels and the small store. Members are built from top to bottom and destroyed in reverse, so
// dir stays first to outlive the channels, and in and out must exist before con is built on them.
struct Writer {
  InTempDir dir;
  std::istringstream in;
  std::ostringstream out;
  recio::Console con{in, out};
  recio::Channels ch;
  Store s;

  // The program name picks the output: zal in lower case leads to new.par whatever the flag, so
  // tests of the other choices replace it after construction.
  Writer() {
    fill_small_par_store(s);
    s.program_name = "zal";
  }
  std::vector<std::string> console() const { return testing_zal::text_lines(out.str()); }
  // The stop text of a call ("" when it returns).
  std::string call(int unit, int flag) {
    try {
      write_par(s, con, ch, unit, flag);
    } catch (const recio::StopRun& e) {
      return e.text;
    }
    return "";
  }
};

// Title entries have a fixed width, so the old text is blanked before the new is copied in. k is
// the index from 0, and the label must fit the entry because the copy has no limit of its own.
void set_label(ParamStore& p, int k, std::string_view label) {
  p.title[static_cast<std::size_t>(k)].fill(' ');
  std::copy(label.begin(), label.end(), p.title[static_cast<std::size_t>(k)].begin());
}

TEST(ColumnLayoutWriter, LinesOfASmallStore) {
  Writer w;
  ParamStore& p = w.s.par;
  set_label(p, 9, "ak");
  set_label(p, 14, "flz");
  // The writer derives itype from this real copy by truncation: 3.7 gives 3 in the file and in the
  // store, where rounding would give 4.
  p.itype_real = 3.7f;
  // A value too wide for its field becomes asterisks: 1000.0 needs six characters and the field
  // has five, while -10.0 needs exactly five. With two decimals 100.00 needs six again, so month 1
  // of class 3 turns to asterisks in f[86].
  p.diff(1) = 1000.0f;  // too wide for F5.1
  p.hu(1) = -10.0f;     // just fits
  p.pres(1) = -100.0f;
  p.h(1, 3) = 100.0f;   // too wide for F5.2
  p.par_heading_lines[2] = "interception capacity";
  ASSERT_EQ(w.call(kUnit, 0), "");
  const std::vector<std::string> f = file_lines("new.par");
  ASSERT_EQ(f.size(), 141u);
  // Time and date change from run to run, so just their shape is matched, over the whole line.
  EXPECT_TRUE(std::regex_match(f[0], std::regex("# runtime    \\d{2}:\\d{2}:\\d{2}"))) << f[0];
  EXPECT_TRUE(std::regex_match(f[1], std::regex("# rundate  \\d{4}-\\d{2}-\\d{2}"))) << f[1];
  struct Line {
    std::size_t n;
    std::string text;
  };
  // n counts from 0. Class and river rows are a five-column label and ten-column numbers, so the
  // ten characters of -0.100E+01 touch the number before it, as in the first ak row.
  const Line expected[] = {
      {2, "ver       9.500     parameter file version number           "},
      {3, "iopt          1     debug level                             "},
      {4, "itype         3     Not used                                "},
      {5, "numa          0     optimization 0=no 1=yes                 "},
      {9, "ddsfl         0     0=single run  1=DDS                     "},
      {11, "errfl         1     1=wMSE 2=SSE 3=wSSE 4=Dv 5=wDv 6=wSAE 7="},
      {12, "typeo         3     no of land classes optimized(part 2)    "},
      {13, "nzal          2     no of river classes optimized (part 2)  "},
      {15, "a2        1.000     Manning`s n correction for instream lake"},
      {20, "a7        0.900     weighting factor - old vs. new sca value"},
      {24, "a11       0.000     bare ground equivalent veg height for ev"},
      {26, "     main      minor     "},
      {27, "flz   0.100E-03 0.500E+00"},
      {30, "      0.350E-01 0.400E-01"},
      {31, "mndr  0.120E+01 0.100E+01"},
      {39, "Rlake 0.100E+01 0.250E+03"},
      {40, "     forest    water     impervious"},
      {41, "      0.100E+01 0.000E+00 0.500E+00"},
      {44, "ak    0.100E+02-0.100E+01 0.100E+01"},
      {52, "      0.100E+01 0.200E+01 0.300E+01 0.400E+01 0.500E+01"},
      {60, "fmadj     0.000"},
      {64, "rlaps     0.000"},
      {66, "           3.00 1 = pan; 2 = Hargreaves; 3 = Priestley-Taylor              "},
      {67, "           0.11"},
      {69, "           1.00      0.75      1.00"},
      {71, "             1.        0.        1."},
      {75, "           0.20      0.00      0.00"},
      {79, "            50."},
      {80, "     *****  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0"},
      {81, "     -10.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0"},
      {82, "     *****  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0"},
      {83, "interception capacity                                                           "},
      {84, "      1.50 1.75 2.00 2.25 2.50 2.75 3.00 3.25 3.50 3.75 4.00 4.25"},
      {85, "      0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01"},
      {86, "     ***** 2.25 2.25 2.25 2.25 2.25 2.25 2.25 2.25 2.25 2.25 2.25"},
      {88, "ak     -0.100E+01   0.100E+01   0.100E+03   0.100E+02"},
      {90, "ak      0.200E+01   0.500E+00   0.100E+02   0.100E+01"},
      {91, "       -0.100E+01   0.100E+01   0.500E+02   0.500E+01"},
      {124, "flz    -0.100E+01   0.100E-05   0.100E-01   0.100E-03"},
      {126, "        0.100E+00   0.100E+01   0.300E+01   0.250E+01"},
      {128, "r2n     0.100E-01   0.200E-01   0.100E+00   0.350E-01"},
      {135, "rlake  -0.100E+01   0.600E+00   0.600E+01   0.250E+03"},
      {136, "a5     -0.100E+01   0.900E+00   0.999E+00   0.985E+00"},
      {140, "gladj  -0.100E+01   0.500E+00   0.200E+01   0.100E+01"},
  };
  for (const Line& l : expected) EXPECT_EQ(f[l.n], l.text) << "line " << l.n + 1;
  // Labels and headings never set are blanks.
  EXPECT_EQ(f[87], std::string(80, ' '));
  EXPECT_EQ(p.itype, 3);
  EXPECT_FLOAT_EQ(p.par_version, 9.5f);
  EXPECT_EQ(std::string_view(p.title[80].data(), 5), "errfl");
  EXPECT_EQ(std::string_view(p.par_comment_table[92].data(), 40), "Manning`s n correction for instream lake");
  EXPECT_EQ(w.console(), std::vector<std::string>{"  new.par file written"});
  EXPECT_FALSE(w.ch.is_open(kUnit));
}

// Names are quoted as in the keyword file; a quoted name that fills its 10
// columns is set off from the next name by a blank.
TEST(ColumnLayoutWriter, NamesThatNeedQuotes) {
  Writer w;
  // With its quotes this name has 11 characters, more than its ten columns; with the blank after
  // it the next name starts two columns later than in a plain row.
  w.s.par.nclass(1) = "bare soil";
  w.s.par.nclass(2) = "a/b";
  // The inner quote is doubled, giving seven characters that are padded with three blanks to ten
  // columns.
  w.s.rivtype(2) = "it's";
  ASSERT_EQ(w.call(kUnit, 0), "");
  const std::vector<std::string> f = file_lines("new.par");
  ASSERT_GT(f.size(), 40u);
  EXPECT_EQ(f[26], "     main      'it''s'   ");
  EXPECT_EQ(f[40], "     'bare soil' 'a/b'     impervious");
}

TEST(ColumnLayoutWriter, TraceLinesWithDebugLevelTwo) {
  Writer w;
  w.s.iopt = 2;
  ASSERT_EQ(w.call(kUnit, 0), "");
  EXPECT_EQ(w.console(),
            (std::vector<std::string>{" param 14", "  new.par file written", " param before return @ 9989"}));
}

TEST(ColumnLayoutWriter, EchoModeWritesIntoTheRunLog) {
  Writer w;
  w.s.iopt = 2;
  w.s.fln[2] = "basin.par";
  w.s.par.par_version = 10.1f;  // as the keyword writer leaves it
  // An echo goes into a channel the caller has already opened, and the writer leaves it open. The
  // test closes it itself before reading the file back.
  ASSERT_TRUE(w.ch.open_write(51, "zal_info.txt"));
  ASSERT_EQ(w.call(51, 1), "");
  EXPECT_TRUE(w.ch.is_open(51));
  w.ch.close(51);
  const std::vector<std::string> log = file_lines("zal_info.txt");
  ASSERT_EQ(log.size(), 3u + 141u + 2u);
  EXPECT_EQ(log[0], "");
  // The name is shown at its full width of 256 columns, so nine characters are followed by 247
  // blanks.
  EXPECT_EQ(log[1], " echo the parameter file fln=basin.par" + std::string(256 - 9, ' '));
  EXPECT_EQ(log[2], "");
  EXPECT_EQ(log[5], "ver      10.100     parameter file version number           ");
  EXPECT_EQ(log[143], "gladj  -0.100E+01   0.500E+00   0.200E+01   0.100E+01");
  EXPECT_EQ(log[144], "");
  EXPECT_EQ(log[145], "");
  // An echo keeps the version it finds, where writing new.par leaves 9.5 in the store.
  EXPECT_FLOAT_EQ(w.s.par.par_version, 10.1f);
  EXPECT_FALSE(std::filesystem::exists("new.par"));
  EXPECT_EQ(w.console(), std::vector<std::string>{" param 14"});
}

TEST(ColumnLayoutWriter, TheFileChosenByProgramAndFlag) {
  {
    // The basin builder's own name chooses new.par whatever the flag.
    Writer w;
    ASSERT_EQ(w.call(kUnit, 1), "");
    EXPECT_TRUE(std::filesystem::exists("new.par"));
    EXPECT_FALSE(std::filesystem::exists("basin"));
  }
  {
    Writer w;
    // The name is compared with its case, so ZAL is not the basin builder's name and flag 1 sends
    // the output to basin/new.par. The folder must exist beforehand, as FailedOpens shows.
    w.s.program_name = "ZAL";
    std::filesystem::create_directory("basin");
    ASSERT_EQ(w.call(kUnit, 1), "");
    EXPECT_EQ(file_lines("basin/new.par").size(), 141u);
    EXPECT_FALSE(std::filesystem::exists("new.par"));
  }
  {
    // Another program and another flag: the caller's channel.
    Writer w;
    w.s.program_name = "other";
    ASSERT_TRUE(w.ch.open_write(kUnit, "callers.par"));
    ASSERT_EQ(w.call(kUnit, 0), "");
    EXPECT_EQ(file_lines("callers.par").size(), 141u);
    // The writer closes the channel even though the caller opened it, so the caller cannot go on
    // writing there.
    EXPECT_FALSE(w.ch.is_open(kUnit));
    EXPECT_EQ(w.console(), std::vector<std::string>{"  new.par file written"});
  }
}

TEST(ColumnLayoutWriter, FailedOpens) {
  {
    Writer w;
    // No basin folder has been made here, so the open of basin/new.par fails.
    w.s.program_name = "other";
    EXPECT_EQ(w.call(kUnit, 1), " Program aborted in write_par @ ~111");
    EXPECT_EQ(w.console(),
              (std::vector<std::string>{"  Error opening basin/new.par file", " on unit=          32", ""}));
    EXPECT_FLOAT_EQ(w.s.par.par_version, 9.5f);
  }
  {
    Writer w;
    std::filesystem::create_directory("new.par");  // a folder cannot be opened as the file
    EXPECT_EQ(w.call(kUnit, 0), " Program aborted in write_par @ ~104");
    EXPECT_EQ(w.console(), (std::vector<std::string>{" on unit=          32", ""}));
  }
}

TEST(ColumnLayoutWriter, NoRiverClassesGiveBareRowsAndNoRiverLimits) {
  Writer w;
  w.s.nrvr = 0;
  w.s.par.nrvr_par = 0;
  ASSERT_EQ(w.call(kUnit, 0), "");
  const std::vector<std::string> f = file_lines("new.par");
  // Six river parameters have one limit line per class, 6 x 2 = 12 lines in the small store, and
  // these drop out. The gladj line thus moves from 140 to 128, while the river rows further up
  // stay without values.
  ASSERT_EQ(f.size(), 141u - 12u);
  EXPECT_EQ(f[26], "");
  EXPECT_EQ(f[27], "     ");
  EXPECT_EQ(f[39], "Rlake");
  EXPECT_EQ(f[128], "gladj  -0.100E+01   0.500E+00   0.200E+01   0.100E+01");
}

// The river-class limits count nrvr_par lines: more than the tables hold
// stops before anything is opened.
TEST(ColumnLayoutWriter, TablesSmallerThanTheCountsStopWithTheirName) {
  Writer w;
  // The small store's river tables have two entries, so a third class would be read past their
  // end; the stop names the table by its label entry.
  w.s.par.nrvr_par = 3;
  const std::string stop = w.call(kUnit, 0);
  EXPECT_NE(stop.find("limits of label entry 14 holds 2 entries but 3"), std::string::npos) << stop;
  EXPECT_FALSE(std::filesystem::exists("new.par"));
}

// More than 99 classes: each row stays on one line, and interception rows
// past the label table's last entry have a blank label.
TEST(ColumnLayoutWriter, WideRowsStayOnOneLine) {
  Writer w;
  Store& s = w.s;
  // A fresh store drops the small tables and the program name, so both are set again, now for 160
  // classes and one river class.
  s = Store{};
  testing_zal::allocate_par_tables(s, 160, 1);
  s.program_name = "zal";
  for (std::size_t i = 1; i <= 160; ++i) {
    s.par.nclass(i) = "c" + std::to_string(i);
    s.par.ds(i) = 1.0f;
  }
  // Interception labels start after entry 50: class 150 has entry 50 + 150 = 200, the last, and
  // class 151 has none left.
  set_label(s.par, 200, "c150");
  ASSERT_EQ(w.call(kUnit, 0), "");
  const std::vector<std::string> f = file_lines("new.par");
  const std::size_t names = 27 + 13;
  EXPECT_EQ(f[names].size(), 5u + 1600u);
  // The 160th field begins at column 5 + 10 * 159, so a wrapped row or a shifted field fails here.
  EXPECT_EQ(f[names].substr(5 + 10 * 159), "c160      ");
  EXPECT_EQ(f[names + 1].size(), 5u + 1600u);
  EXPECT_EQ(f[names + 1].substr(5 + 10 * 159), " 0.100E+01");
  // This is row 83, so class i has row 83 + i, and the next heading follows the 160 class rows at
  // 83 + 161.
  const std::size_t heading = names + 43;  // par_heading_lines(2)
  EXPECT_EQ(f[heading + 150].substr(0, 5), "c150 ");
  EXPECT_EQ(f[heading + 151].substr(0, 5), "     ");
  EXPECT_EQ(f[heading + 161], std::string(80, ' '));
}

}  // namespace
}  // namespace zal
