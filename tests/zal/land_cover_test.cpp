// The land-cover class blocks: names, percentages, echoes, a fixed-column map
// and the stops of a map that ends early or holds a bad value.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/small_basin.hpp"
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

// The blocks stand in the order the readers take them from the map. Each test that uses them puts
// a header in front and its class blocks directly behind.
const std::string kGrids = kSmallFirstBlocks + kSmallRiverClasses + kSmallOtherGrids;

// Brings a run to the first class name. The map is read forward, so the earlier readers must have
// consumed the blocks before it, or read_land_cover would start inside a grid.
void up_to_classes(SmallBasin& b) {
  b.up_to_outlets();
  read_more_grids(b.h.run);
}

TEST(LandCover, ClassBlocksAreReadByNameIntoPercentages) {
  // An unquoted name ends at its first blank, so "forest cover" is stored as "forest". A quoted
  // name keeps its blanks and is cut to 20 columns. The water row holds 10, 20 and 30, so a
  // shifted or mirrored column would show.
  const std::string classes = uniform_class("forest cover", 60, 7) +
                              uniform_class("'a class name of 25 chars'", 30) +
                              "water\n0 0 0 0 0\n0 0 0 0 0\n0 10 20 30 0\n0 0 0 0 0\n0 0 0 0 0\n" +
                              uniform_class("impervious", 5);
  SmallBasin b(small_header(4) + kGrids + classes);
  up_to_classes(b);
  read_land_cover(b.h.run);
  const Store& s = b.h.s;
  // ntype is the header's class count less one: 4 - 1 = 3. aclass_read has a plane for each of the
  // 4 classes in the map.
  EXPECT_EQ(s.ntype, 3);
  EXPECT_EQ(s.aclass_3d.planes(), 5);  // room for a wetland split
  EXPECT_EQ(s.aclass_read.planes(), 4);
  EXPECT_EQ(s.class_name.size(), 6u);  // entries 1..5
  EXPECT_EQ(s.class_name[1].view(), "forest              ");
  EXPECT_EQ(s.class_name[2].view(), "a class name of 25 c");
  EXPECT_EQ(s.class_name[4].view(), "impervious          ");
  // The indices are row, column and class. The map lists rows from the north but row 1 is the
  // southern one, so the third of the water block's five lines is row 5 - 3 + 1 = 3.
  EXPECT_EQ(s.aclass_read(4, 2, 1), 60.0f);
  EXPECT_EQ(s.aclass_read(1, 3, 1), 7.0f);   // the receiving cell, southern row
  EXPECT_EQ(s.aclass_read(3, 2, 3), 10.0f);  // middle row of the water block
  EXPECT_EQ(s.aclass_read(3, 4, 3), 30.0f);
  EXPECT_EQ(s.aclass_read(2, 2, 4), 5.0f);

  EXPECT_TRUE(b.h.said(" Reading the class names as listed in the attribute list"));
  EXPECT_TRUE(b.h.said(" map file class name:            1 forest              "));
  EXPECT_TRUE(b.h.said(" map file class name:            2 a class name of 25 c"));
  EXPECT_TRUE(b.h.said(" Finished reading the class list in the map file"));
  const std::string log = b.file("zal_info.txt");
  // Two ruler lines give the column numbers and their coordinates; each row then starts with its
  // coordinate and row number, north first, so row 5 stands at coordinate 4.
  const std::string water_echo =
      " water                class # read:             3\n"
      "   6   6    1    2    3    4    5\n"
      "   6   6    0    1    2    3    4\n"
      "   4   5   0.   0.   0.   0.   0.\n"
      "   3   4   0.   0.   0.   0.   0.\n"
      "   2   3   0.  10.  20.  30.   0.\n";
  EXPECT_NE(log.find(water_echo), std::string::npos) << log;
  EXPECT_NE(log.find(" map file read in\n map file read in\n map file read in\n"), std::string::npos);
}

// The header announces three classes but the file ends after two, so the read fails at the third
// name, with end of file reported as ios -1.
TEST(LandCover, MapThatEndsBeforeAClassNameStops) {
  SmallBasin b(small_header(3) + kGrids + uniform_class("forest", 90) + uniform_class("water", 10));
  up_to_classes(b);
  EXPECT_EQ(stop_text([&] { read_land_cover(b.h.run); }), "Program aborted in zal @ 1293");
  const auto lines = b.h.lines();
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  const std::vector<std::string> expected = {
      " ios=          -1", " premature end of file found in map file", " looking for class no.           3",
      " no classes found =           2", " classcount in the map file header =           3"};
  EXPECT_EQ(tail, expected);
}

// A class name closes its quote on its line: one that does not stops there,
// never reading the class's rows as its name.
TEST(LandCover, AClassNameWhoseQuoteIsNotClosedStopsNamingTheLine) {
  // Kept apart so that its newlines can be counted: the unclosed name stands on the line right
  // after it.
  const std::string before = small_header(3) + kGrids + uniform_class("forest", 90);
  // A further class block follows the open quote, so the stop comes from the quote and not from
  // the end of the file.
  SmallBasin b(before + uniform_class("'wet land", 10) + uniform_class("impervious", 0));
  up_to_classes(b);
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;  // the line after `before`
  EXPECT_EQ(stop_text([&] { read_land_cover(b.h.run); }),
            "map file small.map line " + std::to_string(line) +
                ": the quote that opens the name of land-cover class 2 is not closed");
}

TEST(LandCover, BadPercentageStopsNamingRowAndClass) {
  std::string water = uniform_class("water", 10);
  // The search text is 10 characters long and its first match is the northernmost row with three
  // tens, so the rows south of it stay valid.
  water.replace(water.find(" 10 10 10 "), 10, " 10 ten 10 ");  // row 4, the first row after the name's border row
  SmallBasin b(small_header(3) + kGrids + uniform_class("forest", 90) + water + uniform_class("impervious", 0));
  up_to_classes(b);
  EXPECT_EQ(stop_text([&] { read_land_cover(b.h.run); }), " Program aborted");
  const auto lines = b.h.lines();
  const auto at = std::find(lines.begin(), lines.end(), "  Problems reading the class % on line           4");
  ASSERT_NE(at, lines.end());
  // The name is shown padded to 80 columns (5 + 75), not cut to the 20 that class_name keeps.
  EXPECT_EQ(at[1], "  in class= water" + std::string(75, ' '));
}

// A fixed-column map: river-class rows go to the console as they are read,
// class rows in (999I4), and the converted copy holds names and rows.
TEST(LandCover, FixedColumnMapShowsRiverRowsAndCopiesClassBlocks) {
  // The title on the first line, in place of a "#" line, makes this a fixed-column map.
  // Elevations, fractions and class percentages take 4 columns a value, the other grids 2.
  const std::string map =
      "fixed-column test map\n"
      ":Projection UTM\n"
      ":Ellipsoid GRS80\n"
      ":xOrigin 500000.0\n"
      ":yOrigin 4000000.0\n"
      ":xCount 3\n"
      ":yCount 3\n"
      ":xDelta 1000.0\n"
      ":yDelta 1000.0\n"
      ":contourInterval 10.0\n"
      ":imperviousArea 0.0\n"
      ":classCount 2\n"
      ":elevConversion 1.0\n"
      ":endHeader\n"
      "elevations\n"
      "   0   0   0\n"
      "   0  50   0\n"
      "   0  40   0\n"
      "fractions\n"
      "   0   0   0\n"
      "   0 100   0\n"
      "   0   0   0\n"
      "directions\n"
      " 0 0 0\n"
      " 0 4 0\n"
      " 0 0 0\n"
      "rivers\n"
      " 0 0 0\n"
      " 0 1 0\n"
      " 0 0 0\n"
      "contours\n 0 0 0\n 0 1 0\n 0 0 0\n"
      "channels\n 0 0 0\n 0 1 0\n 0 0 0\n"
      "reaches\n 0 0 0\n 0 0 0\n 0 0 0\n"
      "grass land\n"
      "   0   0   0\n"
      "   0  95   0\n"
      "   0   0   0\n"
      "water\n"
      "   0   0   0\n"
      "   0   5   0\n"
      "   0   0   0\n";
  SmallBasin b(map);
  up_to_classes(b);
  read_land_cover(b.h.run);
  EXPECT_FALSE(b.h.v.free_format);
  EXPECT_EQ(b.h.s.aclass_read(2, 2, 1), 95.0f);
  EXPECT_EQ(b.h.s.aclass_read(2, 2, 2), 5.0f);
  const auto lines = b.h.lines();
  // The direction block's middle row is " 0 4 0", so it cannot be mistaken for the river row
  // sought here.
  const auto rows = std::find(lines.begin(), lines.end(), " 0 1 0");
  ASSERT_NE(rows, lines.end());
  EXPECT_EQ(rows[-1], " 0 0 0");
  EXPECT_EQ(rows[1], " 0 0 0");
  // The name ends at its first blank in a fixed-column map too: "grass land" becomes "grass".
  EXPECT_EQ(b.h.s.class_name[1].view(), "grass               ");
  const std::string copy = b.file("fort.40");
  const std::string classes =
      " grass               \n"
      "   0   0   0\n"
      "   0  95   0\n"
      "   0   0   0\n"
      " water               \n"
      "   0   0   0\n"
      "   0   5   0\n"
      "   0   0   0\n";
  // Without this check a shorter copy would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(copy.size(), classes.size());
  EXPECT_EQ(copy.substr(copy.size() - classes.size()), classes);
  // The contour block is copied in another layout than the classes: its title fills 80 columns (8
  // + 72), and its values take 3 columns each with a blank after the last.
  EXPECT_NE(copy.find("contours" + std::string(72, ' ') + "\n  0  0  0 \n  0  1  0 \n"), std::string::npos);
}

}  // namespace
}  // namespace zal
