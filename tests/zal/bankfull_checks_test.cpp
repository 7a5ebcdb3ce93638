// Bankfull values read or defaulted, the ranking echo, the per-cell checks
// with their records, and the stop of a map without a receiving cell.
#include <gtest/gtest.h>

#include "support/small_basin.hpp"
#include "zal/bankfull.hpp"
#include "zal/cell_checks.hpp"
#include "zal/class_combination.hpp"
#include "zal/class_shares.hpp"
#include "zal/land_cover.hpp"
#include "zal/more_grids.hpp"

namespace zal {
namespace {

using testing_zal::SmallBasin;
using testing_zal::small_header;
using testing_zal::stop_text;
using testing_zal::uniform_class;
using testing_zal::kSmallFirstBlocks;
using testing_zal::kSmallOtherGrids;
using testing_zal::kSmallRiverClasses;

const std::string kClasses = uniform_class("forest", 90) + uniform_class("water", 5) + uniform_class("urban", 5);

// The bankfull block comes last in the map. Without an argument the map ends after the classes, so
// the search for the block meets the end of the file.
std::string small_map(const std::string& bankfull = "") {
  return small_header(3) + kSmallFirstBlocks + kSmallRiverClasses + kSmallOtherGrids + kClasses + bankfull;
}

// Every step before the bankfull block.
void up_to_bankfull(SmallBasin& b) {
  // The steps share the state in b.h.run, so their order counts and a test must go on with
  // read_bankfull on the same SmallBasin. check_cells comes after that.
  b.up_to_outlets();
  read_more_grids(b.h.run);
  read_land_cover(b.h.run);
  combine_classes(b.h.run);
  adjust_class_shares(b.h.run);
}

// Copies `n` lines starting at the first one equal to `first`. If that line is missing, or fewer
// than `n` lines are left from it on, the result is empty: with 3 lines left and n = 5 the caller
// sees a plain mismatch instead of a read past the end.
std::vector<std::string> from(const std::vector<std::string>& lines, const std::string& first, std::size_t n) {
  const auto at = std::find(lines.begin(), lines.end(), first);
  if (at == lines.end() || static_cast<std::size_t>(lines.end() - at) < n) return {};
  return {at, at + static_cast<std::ptrdiff_t>(n)};
}

// The default is the drainage area in km2 divided by 6, plus 0.1, so even a cell without any area
// gets a value above 0.
TEST(Bankfull, WithoutABlockEveryCellGetsTheDefault) {
  SmallBasin b(small_map());
  up_to_bankfull(b);
  read_bankfull(b.h.run);
  const Store& s = b.h.s;
  EXPECT_FLOAT_EQ(s.bnkfll_2d(2, 3), 1.6f);           // 9 km2 / 6 + 0.1
  EXPECT_FLOAT_EQ(s.bnkfll_2d(3, 3), 4.0f / 6.0f + 0.1f);
  EXPECT_FLOAT_EQ(s.bnkfll_2d(4, 2), 1.0f / 6.0f + 0.1f);
  EXPECT_FLOAT_EQ(s.bnkfll_2d(1, 3), 0.1f);           // the receiving cell has no drainage area
  EXPECT_FLOAT_EQ(s.bnkfll_2d(5, 5), 0.1f);           // outside the basin as well
  const std::vector<std::string> expected = {std::string(80, ' '), " ios=          -1", "", "  No bankfull values found",
                                             "  Default assumed"};
  // The line of 80 blanks is the echo of the title line, which stays empty when the file has
  // ended. The next test has "bankfull" padded to the same 80 columns in its place.
  EXPECT_EQ(from(b.h.lines(), std::string(80, ' '), 5), expected);
  EXPECT_EQ(b.count(" Hit enter to continue"), 0);
  const std::string log = b.file("zal_info.txt");
  EXPECT_NE(log.find(" passed line 1411\n passed line 1424\n passed line 1447\n"), std::string::npos);
}

// The rows of the block run from north to south while row 1 of the grid is the south row. The
// second line of values is therefore row 4, which puts 1.5 at (4,2), and the 10 on the last line
// lands at (1,3).
TEST(Bankfull, ACompleteBlockIsUsedAfterAPause) {
  const std::string block =
      "bankfull\n"
      "0 0 0 0 0\n"
      "0 1.5 2.5 3.5 0\n"
      "0 4 5\n6 0\n"  // a row may run over two lines
      "0 7 8 9 0\n"
      "0 0 10 0 0\n";
  // The single line feed answers the pause that follows when a complete block is found.
  SmallBasin b(small_map(block), "\n");
  up_to_bankfull(b);
  read_bankfull(b.h.run);
  const Store& s = b.h.s;
  EXPECT_EQ(s.bnkfll_2d(4, 2), 1.5f);
  EXPECT_EQ(s.bnkfll_2d(3, 4), 6.0f);
  EXPECT_EQ(s.bnkfll_2d(1, 3), 10.0f);
  const std::vector<std::string> expected = {
      "bankfull" + std::string(72, ' '),        "", " Bankfull values found & will be used",
      " Most people do not produce these values", " Did you?   Just checking.", "", " Hit enter to continue"};
  EXPECT_EQ(from(b.h.lines(), expected[0], 7), expected);
}

// The block counts as a whole or not at all. Both variants hold good values for row 4 before they
// end or fail, and those must not remain beside defaults in the other cells.
TEST(Bankfull, AShortOrFaultyBlockGivesTheDefaultEverywhere) {
  const std::string shortened = "bankfull\n0 0 0 0 0\n0 1 1 1 0\n0 1 1 1 0\n";
  const std::string faulty = "bankfull\n0 0 0 0 0\n0 1 1 1 0\n0 1 x 1 0\n0 1 1 1 0\n0 0 1 0 0\n";
  for (const bool is_faulty : {false, true}) {
    // No input is given, because a block that is turned down leads to the default without a pause.
    SmallBasin b(small_map(is_faulty ? faulty : shortened));
    up_to_bankfull(b);
    read_bankfull(b.h.run);
    EXPECT_FLOAT_EQ(b.h.s.bnkfll_2d(4, 2), 1.0f / 6.0f + 0.1f);  // read as 1, replaced
    EXPECT_FLOAT_EQ(b.h.s.bnkfll_2d(1, 3), 0.1f);
    EXPECT_TRUE(b.h.said("  Default assumed"));
    EXPECT_EQ(b.count(" Hit enter to continue"), 0);
    if (is_faulty) {
      EXPECT_TRUE(b.h.said(" ios=        5010"));
      EXPECT_TRUE(b.h.said(" map file small.map line 79: expected a number, found \"x\" in row 3 of the bankfull block"));
    } else {
      EXPECT_TRUE(b.h.said(" ios=          -1"));
    }
  }
}

TEST(CellChecks, FaultyCellsAreReportedAndTheRunGoesOnAfterAPause) {
  std::string map = small_map();
  // Rank 1, cell (4,2): river class 0, no contours, 6 channels.
  map.replace(map.find("0 1 2 1 0"), 9, "0 0 2 1 0");
  // The offset 25 skips the title with its line feed (15 characters) and the row of zeros for row
  // 5 (10 characters), and so lands on row 4. The channel title has the same length, so the same
  // offset serves below.
  const std::size_t contours = map.find("contour counts\n0 0 0 0 0\n") + 25;
  map.replace(contours, 9, "0 0 2 1 0");
  const std::size_t channels = map.find("channel counts\n0 0 0 0 0\n") + 25;
  map.replace(channels, 9, "0 6 1 1 0");
  // The line feed is for the pause after the error records.
  SmallBasin b(map, "\n");
  up_to_bankfull(b);
  read_bankfull(b.h.run);
  check_cells(b.h.run);
  const Store& s = b.h.s;
  // Faults in the cells set the flag but do not stop the run.
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(s.next_2d(1, 3), 0);

  const std::vector<std::string> rank1 = {"   Basin # not coded @ grid #     1 @      4     2 elv= 90.000",
                                          "# contours not coded @ grid #     1 @      4     2 elv= 90.000",
                                          "# channels not coded @ grid #     1 @      4     2 elv= 90.000"};
  const auto lines = b.h.lines();
  // The three records must follow each other directly: one fault in a cell does not keep the later
  // checks of that cell from reporting.
  EXPECT_EQ(from(lines, rank1[0], 3), rank1);
  // The receiving cell, rank 10: no basin fraction, no downstream cell.
  const std::vector<std::string> rank10 = {
      "",
      " frac_2d(    1    3)=     0.000 - please check",
      "   Basin # not coded @ grid #    10 @      1     3 elv= 30.000",
      "# contours not coded @ grid #    10 @      1     3 elv= 30.000",
      "# channels not coded @ grid #    10 @      1     3 elv= 30.000",
      "       next grid = 0 @ grid #    10 @      1     3 elv= 30.000",
      "Possible cause: wrong drainage direction",
      "Errors OK if last receiving grid !!!!!!!!!!!!!",
      "",
      "",
      "Please see new_format.shd file for -ve slope location",
      " receiving grid higher in grid    1    3   10 elv=    30.000",
      "",
      " These can be fatal errors  <<<<<<<<<<<<<<<<<<<<<<<<<<<",
      " Please correct the map file to elliminate these errors",
      "",
      " Hit enter to continue"};
  // The search uses the second expected line because the first is empty and would match some
  // earlier blank line. Stepping back by one then takes in that blank line, and comparing up to
  // the end shows that nothing is printed after the pause.
  const auto at = std::find(lines.begin(), lines.end(), rank10[1]);
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at - 1, lines.end()), rank10);

  const std::string log = b.file("zal_info.txt");
  // Two ruler lines come first, then the ranks with the north row on top. Rank 1 is at (4,2), the
  // cell named in the first records, and rank 10 is the receiving cell at (1,3).
  const std::string ranking = "\n" + std::string(54, ' ') +
                              " Grid ranking - highest =1\n"
                              "   6   6   1   2   3   4   5\n"
                              "   6   6   0   1   2   3   4\n"
                              "    0    0    0    0    0\n"
                              "    0    1    3    2    0\n"
                              "    0    4    6    5    0\n"
                              "    0    7    9    8    0\n"
                              "    0    0   10    0    0\n"
                              " passed line 1479\n";
  EXPECT_NE(log.find(ranking), std::string::npos);
  EXPECT_NE(log.find("       next grid = 0 @ grid #    10 @      1     3 elv= 30.000\n"
                     "Possible cause: wrong drainage direction\n"
                     "Errors OK if last receiving grid !!!!!!!!!!!!!\n\n"
                     "Please see new_format.shd file for -ve slope location\n"
                     " receiving grid higher in grid    1    3   10 elv=    30.000\n"),
            std::string::npos);
}

// The bounds shown are 1 to 16 for the river class and 1 to 5 for the channels. Contours fail only
// at 0 among the values tried: -1 passes as well as 1.
TEST(CellChecks, CodesAtTheirBoundsPassAndOneBeyondIsReported) {
  enum Code { river_class, contours, channels };
  struct Case {
    Code code;
    std::int32_t value;
    const char* record;  // the record for rank 1, cell (4,2); none when the value passes
  };
  const char* const kBasin = "   Basin # not coded @ grid #     1 @      4     2 elv= 90.000";
  const char* const kContours = "# contours not coded @ grid #     1 @      4     2 elv= 90.000";
  const char* const kChannels = "# channels not coded @ grid #     1 @      4     2 elv= 90.000";
  const Case cases[] = {
      {river_class, 1, nullptr}, {river_class, 0, kBasin},     {river_class, 16, nullptr}, {river_class, 17, kBasin},
      {contours, -1, nullptr},   {contours, 0, kContours},     {contours, 1, nullptr},
      {channels, 1, nullptr},    {channels, 0, kChannels},     {channels, 5, nullptr},     {channels, 6, kChannels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + ": " + std::to_string(c.value));
    // Each case starts from a sound map, so a single code differs at a time. The line feed is
    // needed even for values that pass, since the receiving cell is reported in each run and leads
    // to the pause.
    SmallBasin b(small_map(), "\n");
    up_to_bankfull(b);
    read_bankfull(b.h.run);
    Store& s = b.h.s;
    // The reference points into the store, so the assignment below changes the grid that
    // check_cells reads. The value is set after the map has been read, and so tests the check
    // alone.
    Grid<std::int32_t>& grid = c.code == river_class ? s.iak : c.code == contours ? s.irough_2d : s.ichnl_2d;
    grid(4, 2) = c.value;
    check_cells(b.h.run);
    const auto lines = b.h.lines();
    // All three records are looked for in each case, so a wrong code must bring its own record and
    // neither of the others. The comparison with c.record is between pointers to the same
    // constants, and a null one equals none of them, so a passing value allows no record.
    for (const char* record : {kBasin, kContours, kChannels})
      EXPECT_EQ(std::find(lines.begin(), lines.end(), record) != lines.end(), record == c.record) << record;
  }
}

TEST(CellChecks, AMapWithoutAReceivingCellStops) {
  std::string map = small_map();
  const std::size_t fractions = map.find("fractions\n");
  // The inner search finds the three rows of 100 in the fraction block, and the outer one the
  // first row of zeros after them, which is row 1. Nine characters give way to eleven, and the
  // receiving cell (1,3) then has a fraction of 100 like the cells inside the basin.
  map.replace(map.find("0 0 0 0 0\n", map.find("0 100 100 100 0\n0 100 100 100 0\n0 100 100 100 0\n", fractions)), 9,
              "0 0 100 0 0");
  SmallBasin b(map);
  up_to_bankfull(b);
  read_bankfull(b.h.run);
  // The premise of the test: the two counts must agree, so that no cell is left over as the
  // receiving one. If the altered map did not bring this about, the stop below would prove
  // nothing, so the test ends here.
  ASSERT_EQ(b.h.s.naa, b.h.s.na);
  EXPECT_EQ(stop_text([&] { check_cells(b.h.run); }), " program aborted");
  const std::vector<std::string> expected = {" fatal error - outlet elements have not been", " properly designated",
                                             " set frac of the recieving element = 0",
                                             " elevation of the receiving grid must be > 0.0", " location of outlet:",
                                             "          10"};
  // The screen names the outlet by its rank alone, 10, while the log also gives its row 1 and
  // column 3.
  EXPECT_EQ(from(b.h.lines(), expected[0], 6), expected);
  EXPECT_TRUE(b.h.said("  Please see the zal.err file for error messages"));
  const std::string log = b.file("zal_info.txt");
  EXPECT_NE(log.find(" fatal error - outlet elements have not been\n properly designated\n"
                     " set frac of the recieving element = 0\n\n\n"
                     " elevation of the receiving grid must be > 0.0\n location of outlet:\n"
                     " grid number     10\n row number       1\n column number    3\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zal
