// zal run as a process on the demo watershed: the watershed file, the two
// listings and the run log, and the parameter-file test.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

TEST(WatershedRun, DemoWritesTheWatershedFileListingsAndLog) {
  const auto r = run_zal({.fixture = kDemo});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"new_shd.r2c", "new_format.shd", "old_format.shd", "zal_info.txt"})
    EXPECT_TRUE(r.has(name)) << name;
  const std::string& r2c = r.file("new_shd.r2c");
  EXPECT_EQ(r2c.substr(0, 82),
            "########################################\n:FileType r2c  ASCII  EnSim 1.0         \n");
  // The demo has 289 ranked cells, 18 x 20 cells and 4 classes.
  EXPECT_NE(r2c.find("\n:TotalNumOfGrids             289\n:numGridsInBasin             288\n"), std::string::npos);
  EXPECT_NE(r2c.find("\n:AttributeName 24"), std::string::npos);
  EXPECT_NE(r.out.find("\n new_shd.r2c written\n"), std::string::npos);
  EXPECT_NE(r.file("new_format.shd").find("\n:endHeader          \n"), std::string::npos);
  EXPECT_EQ(r.file("old_format.shd").substr(0, 61),
            "  289   18   20    0    0    0  360    0    0    9   10  288\n");
  EXPECT_NE(r.file("zal_info.txt").find(" passed line 1549\n"), std::string::npos);
}

// Lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// Two valleys of 5 x 7 cells, each of four 1 km2 cells draining south into a
// receiving cell of its own (rows from north to south):
//      0   0   0   0   0
//      0 100   0  95   0        ranks  1 .  2
//      0  90   0  85   0               3 .  4
//      0  80   0  75   0               5 .  6
//      0  70   0  65   0               7 .  8
//      0   5   0   6   0              10 .  9   receiving cells
//      0   0   0   0   0
// Outlet ranks 6 and 5 drain into ranks 8 and 7, which become the outlets:
// both valleys are kept (8 cells), and ranks 7 and 8 have no downstream cell,
// so 6 cells drain on. An outlet's drainage area is its own area in the map
// plus all it receives: 1 + 3 km2.
TEST(WatershedRun, SeveralOutletsCountOnlyTheCellsThatDrainOn) {
  const std::string blank = "0 0 0 0 0\n";
  const auto valleys = [&](const std::string& title, const std::string& a, const std::string& b) {
    const std::string row = "0 " + a + " 0 " + b + " 0\n";
    return title + "\n" + blank + row + row + row + row + blank + blank;
  };
  std::string map =
      ":Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n:xOrigin 500000.0\n:yOrigin 4000000.0\n:xCount 5\n:yCount 7\n"
      ":xDelta 1000.0\n:yDelta 1000.0\n:contourInterval 10.0\n:imperviousArea 0.0\n:classCount 3\n"
      ":elevConversion 1.0\n:endHeader\n"
      "elevations\n" + blank + "0 100 0 95 0\n0 90 0 85 0\n0 80 0 75 0\n0 70 0 65 0\n0 5 0 6 0\n" + blank;
  map += valleys("fractions", "100", "100") + valleys("directions", "4", "4") + valleys("river classes", "1", "1") +
         valleys("contour counts", "1", "1") + valleys("channel counts", "1", "1") + valleys("reach numbers", "0", "0") +
         valleys("forest", "90", "90") + valleys("water", "5", "5") + valleys("urban", "5", "5");
  std::string responses = testing_zal::read_file(kDemo + "/zal_responses.txt");
  responses.replace(responses.find("demo.map"), 8, "two.map ");
  responses.replace(responses.find("no_outlets_&_locations        0"), 31, "no_outlets_&_locations        2    6    5");
  // The river profiles then stop at the first outlet they meet, after every file here is written.
  const auto r = run_zal({.files = {{"two.map", map}, {"zal_responses.txt", responses}}});
  ASSERT_TRUE(r.has("new_shd.r2c")) << r.out << r.err;

  const auto r2c = lines_of(r.file("new_shd.r2c"));
  EXPECT_EQ(r2c[18], ":TotalNumOfGrids               8");
  EXPECT_EQ(r2c[19], ":numGridsInBasin               6");
  const auto listing = lines_of(r.file("new_format.shd"));
  const auto at = std::find(listing.begin(), listing.end(), ":TotalNumOfGrids               8");
  ASSERT_NE(at, listing.end());
  EXPECT_EQ(at[1], ":numGridsInBasin               6");
  EXPECT_EQ(lines_of(r.file("old_format.shd"))[0], "    8    7    5    0    0    0   35    0    0    3    2    6");

  // Frames of the 7 x 5 window, south row first: Next (frame 2) and DA (frame 3).
  const auto frames = std::find(r2c.begin(), r2c.end(), ":EndHeader                              ") + 1;
  const std::vector<std::string> next(frames + 7, frames + 14);
  EXPECT_EQ(next, (std::vector<std::string>{"    0    0    0    0    0", "    0    0    0    0    0",
                                            "    0    0    0    0    0", "    0    7    0    8    0",
                                            "    0    5    0    6    0", "    0    3    0    4    0",
                                            "    0    0    0    0    0"}));
  EXPECT_EQ(frames[16], " .0000000E+00 .4000000E+01 .0000000E+00 .4000000E+01 .0000000E+00 ");
  EXPECT_EQ(frames[17], " .0000000E+00 .3000000E+01 .0000000E+00 .3000000E+01 .0000000E+00 ");
}

TEST(WatershedRun, AnEmptyParameterFileIsReadAndFailsItsFirstCheck) {
  RunSpec spec{.fixture = kDemo};
  std::string responses = testing_zal::read_file(kDemo + "/zal_responses.txt");
  const std::string na = "par_file_name                 na      ";
  const auto at = responses.find(na);
  ASSERT_NE(at, std::string::npos);
  responses.replace(at, na.size(), "par_file_name                 demo.csv");
  spec.files["zal_responses.txt"] = responses;
  spec.files["demo.csv"] = "";
  const auto r = run_zal(spec);
  EXPECT_EQ(r.status, 1);
  // No section gives any value: the global limits are missing, and the
  // infiltration coefficient of class 1 is not positive.
  const auto lines = r.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), " New section of GlobalParLimits not found"), lines.end());
  EXPECT_EQ(lines.back(), "program aborted in read_par_parser @ 1195");
}

}  // namespace
