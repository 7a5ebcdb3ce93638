// Sub-watershed extraction, trimming, the listings and new_shd.r2c, run
// in-process on the small basin of small_basin.hpp, and in a whole run of
// zal for LATLONG extents trimmed at the north and east.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/listings.hpp"
#include "zal/small_basin.hpp"
#include "zal/sub_watershed.hpp"
#include "zal/trimming.hpp"
#include "zal/watershed_file.hpp"

namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::stop_text;

const std::string kFixtures = std::string(ZAL_FIXTURES) + "/small_basin/";

struct SmallRun {
  InTempDir tmp;
  Harness h;
  explicit SmallRun(std::string input = "") : h(std::move(input)) {
    testing_zal::fill_small_basin(h.s, h.v);
    h.ch.open_write(zal::channel::new_format_shd, "new_format.shd");
    h.ch.open_write(zal::channel::old_format_shd, "old_format.shd");
    h.ch.open_write(zal::channel::run_log, "zal_info.txt");
  }
  void extract() {
    zal::extract_sub_watershed(h.run);
    zal::trim_and_hand_off(h.run);
  }
  void write() {
    zal::write_listings(h.run);
    zal::write_watershed_file(h.run);
    h.ch.close_all();
  }
  std::string file(const std::string& name) const { return read_file((tmp.path() / name).string()); }
};

TEST(WatershedOutputs, SmallBasinMatchesTheCheckedFiles) {
  SmallRun r;
  r.extract();
  r.write();
  for (const char* name : {"new_shd.r2c", "new_format.shd", "old_format.shd"})
    EXPECT_EQ(mask_dates(r.file(name)), mask_dates(read_file(kFixtures + name))) << name;
}

// Lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// The records of frame k (1-based) of a watershed file whose window has `rows` rows.
std::vector<std::string> frame(const std::string& r2c, int k, int rows) {
  const auto all = lines_of(r2c);
  const auto end = std::find(all.begin(), all.end(), ":EndHeader                              ");
  const auto first = end + 1 + (k - 1) * rows;
  return {first, first + rows};
}

TEST(WatershedOutputs, OutletAndInletListTheKeptCellsInTheTrimmedWindow) {
  SmallRun r;
  r.h.s.lastgrid(1) = 9;
  r.h.v.no_inlets = 1;
  r.h.s.inletgrid[0] = 3;
  r.extract();
  r.write();

  const auto listing = lines_of(r.file("new_format.shd"));
  const auto at = [&](std::string_view key) {
    return *std::find_if(listing.begin(), listing.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
  };
  EXPECT_EQ(at(":xOrigin"), ":xOrigin              501000.000");
  EXPECT_EQ(at(":yOrigin"), ":yOrigin             4803000.000");
  EXPECT_EQ(at(":yCount"), ":yCount                        9");  // the full count
  EXPECT_EQ(at(":TotalNumOfGrids"), ":TotalNumOfGrids               7");
  EXPECT_EQ(at(":numGridsInBasin"), ":numGridsInBasin               6");
  EXPECT_EQ(at(":DebugGridNo"), ":DebugGridNo                   3");
  // Old rank 3 is new rank 1 draining to new 4; old 9 is the new outlet, with
  // no basin area and crops folded into water at the lake.
  EXPECT_EQ(listing[listing.size() - 7],
            "    1    4    5    4     2.500   0.51667 0.0200000  140.0  1000.    2   0.01000    2    0    1.00 0.10 "
            "0.60 0.30 0.00");
  EXPECT_EQ(listing.back(),
            "    7    0    3    4     8.500   1.51667 0.0200000  100.0  1000.    2   0.01000    2    1    0.00 0.00 "
            "0.10 0.00 0.90");

  const auto old_listing = lines_of(r.file("old_format.shd"));
  ASSERT_EQ(old_listing.size(), 4u + 7u);
  EXPECT_EQ(old_listing[0], "    7    9    8    0    0    0   72    0    0    4    4    6");
  EXPECT_EQ(old_listing[2], "    3    0    1    0");
  EXPECT_EQ(old_listing[4],
            "    1    5    4     2.500   0.51667 0.0200000  140.0    2    1    2    4    0 1.00 0.10 0.60 0.30 0.00");

  const std::string r2c = r.file("new_shd.r2c");
  const auto header = lines_of(r2c);
  EXPECT_EQ(header[18], ":TotalNumOfGrids               7");
  EXPECT_EQ(header[19], ":numGridsInBasin               6");
  EXPECT_EQ(header[20], ":DebugGridNo                   3");
  EXPECT_EQ(header[30], ":xOrigin               501000.00000");
  EXPECT_EQ(header[31], ":yOrigin              4803000.00000");
  EXPECT_NE(std::find(header.begin(), header.end(), ":xCount                        7"), header.end());
  EXPECT_NE(std::find(header.begin(), header.end(), ":yCount                        6"), header.end());
  // Window rows 4 (south) to 9, columns 2 to 8.
  EXPECT_EQ(frame(r2c, 1, 6), (std::vector<std::string>{"    0    0    0    0    0    0    0",
                                                         "    0    0    0    0    0    0    0",
                                                         "    0    0    5    7    6    0    0",
                                                         "    0    0    2    4    3    0    0",
                                                         "    0    0    0    1    0    0    0",
                                                         "    0    0    0    0    0    0    0"}));
  EXPECT_EQ(frame(r2c, 2, 6)[2], "    0    0    7    0    7    0    0");
  // The internal slope frame keeps the values of dropped cells (old rank 1 at (8,4)).
  EXPECT_EQ(frame(r2c, 9, 6)[4], "  0.0000000  0.0000000  0.0200010  0.0100010  0.0200010  0.0000000  0.0000000 ");
}

TEST(WatershedOutputs, ParameterFilesMustBeOfTheKeywordKind) {
  struct Case {
    const char* name;
    const char* stop;
    bool old_format_note;
  };
  const Case cases[] = {
      {"basin.par", "Program aborted in ZAL @ 1975", true},
      {"BASIN.CSV", "Program aborted in ZAL @ 1975", true},
      {"basin",  "Program aborted in ZAL @ 1975", true},
      {"maps/basin.csv", "Program aborted in read_par_parser @ 280", false},  // read, but not found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallRun r;
    r.h.s.par_wanted = 'y';
    r.h.s.fln_at(2) = c.name;
    zal::allocate_area4(r.h.s);
    zal::extract_sub_watershed(r.h.run);
    EXPECT_EQ(stop_text([&] { zal::trim_and_hand_off(r.h.run); }), c.stop);
    EXPECT_EQ(r.h.said(" Old format .par file no longer accepted"), c.old_format_note);
  }
}

TEST(WatershedOutputs, NonPositiveSlopesOfBasinCellsTakeTheMinimumSlopeWhenAccepted) {
  struct Case {
    const char* input;
    float slope;  // at the two basin cells afterwards
  };
  for (const Case& c : {Case{"y\n", 0.0001f}, Case{"yes please\n", 0.0001f}, Case{"Y\n", -0.01f}, Case{"n\n", -0.01f}}) {
    SCOPED_TRACE(c.input);
    SmallRun r(c.input);
    r.h.s.slope_2d(5, 4) = -0.01f;  // rank 10
    r.h.s.slope_2d(7, 6) = -0.01f;  // rank 5
    r.h.s.slope_2d(4, 5) = -0.5f;   // the receiving cell: no basin area
    r.extract();
    r.write();
    EXPECT_TRUE(r.h.said(" and accept responsibility  y/n"));
    EXPECT_EQ(r.h.s.slope_2d(5, 4), c.slope);
    EXPECT_EQ(r.h.s.slope_2d(7, 6), c.slope);
    EXPECT_EQ(r.h.s.slope_2d(4, 5), -0.5f);
    EXPECT_EQ(r.h.said(" -ve slopes eliminated"), c.slope > 0.0f);
    const std::string expected_row = c.slope > 0.0f ? "  0.0000000  0.0000000  0.0001000  0.0100000  0.0050000  0.0000000  0.0000000 "
                                                    : "  0.0000000  0.0000000 -0.0100000  0.0100000  0.0050000  0.0000000  0.0000000 ";
    EXPECT_EQ(frame(r.file("new_shd.r2c"), 5, 8)[3], expected_row);
  }
}

TEST(WatershedOutputs, NoAnswerToTheSlopeQuestionStopsTheRun) {
  SmallRun r;
  r.h.s.slope_2d(5, 4) = 0.0f;
  r.extract();
  zal::write_listings(r.h.run);
  EXPECT_EQ(stop_text([&] { zal::write_watershed_file(r.h.run); }),
            "no answer for the question on negative slopes (y/n) on standard input");
}

TEST(WatershedOutputs, SplitClassesAreWrittenAsContributingAndNonContributingParts) {
  SmallRun r;
  r.h.v.nca_classcount = 1;
  r.h.s.nca.allocate(r.h.s.ycount, r.h.s.xcount);
  r.h.s.nca(5, 5) = 0.25f;
  r.h.s.nca(8, 6) = 1.0f;
  r.extract();
  r.write();
  const std::string r2c = r.file("new_shd.r2c");
  const auto header = lines_of(r2c);
  EXPECT_EQ(header[15], ":ClassCount                    5");
  const auto attr = std::find(header.begin(), header.end(), ":AttributeName 20 FetchN      ");
  ASSERT_NE(attr, header.end());
  EXPECT_EQ(*(attr + 1), ":AttributeName 21 forest              ");
  EXPECT_EQ(*(attr + 2), ":AttributeName 22 nca_forest              ");
  EXPECT_EQ(*(attr + 3), ":AttributeName 23 crops               ");
  EXPECT_EQ(*(attr + 5), ":AttributeName 25 impervious          ");
  EXPECT_EQ(*(attr + 6), "#                                       ");
  // forest at (5,5) 0.6: 0.45 contributing and 0.15 not; at (8,6) 0.25 all
  // non-contributing; then crops as frame 23.
  EXPECT_EQ(frame(r2c, 21, 8)[3], "    0.000    0.000    1.000    0.450    0.600    0.000    0.000 ");
  EXPECT_EQ(frame(r2c, 21, 8)[6], "    0.000    0.000    0.600    0.600    0.000    0.000    0.000 ");
  EXPECT_EQ(frame(r2c, 22, 8)[3], "    0.000    0.000    0.000    0.150    0.000    0.000    0.000 ");
  EXPECT_EQ(frame(r2c, 22, 8)[6], "    0.000    0.000    0.000    0.000    0.250    0.000    0.000 ");
  EXPECT_EQ(frame(r2c, 23, 8)[6], "    0.000    0.000    0.300    0.300    0.750    0.000    0.000 ");
  // 20 fixed frames and 5 class frames of 8 rows follow the header.
  const auto end = std::find(header.begin(), header.end(), ":EndHeader                              ");
  EXPECT_EQ(header.end() - end, 1 + 25 * 8);
  EXPECT_TRUE(r.h.said(" # nca_forest              "));
  EXPECT_TRUE(r.h.said(" end of writing split classes"));
  EXPECT_TRUE(r.h.said((recio::FreeLine() << 2 << 1 << 2 << 8).str()));  // row 2, class 1, columns 2..8
}

TEST(WatershedOutputs, SplitClassChecksStopBeforeTheFileIsReplaced) {
  struct Case {
    std::int32_t split;
    bool nca;
    const char* stop;
  };
  const Case cases[] = {
      {4, true, "Program aborted in ZAL @ 2504"},
      {1, false, "nca not allocated"},
  };
  for (const Case& c : cases) {
    SmallRun r;
    { std::ofstream("new_shd.r2c") << "a good watershed file\n"; }
    r.h.v.nca_classcount = c.split;
    if (c.nca) r.h.s.nca.allocate(r.h.s.ycount, r.h.s.xcount);
    r.extract();
    zal::write_listings(r.h.run);
    EXPECT_EQ(stop_text([&] { zal::write_watershed_file(r.h.run); }), c.stop);
    r.h.ch.close_all();
    EXPECT_EQ(r.file("new_shd.r2c"), "a good watershed file\n");
    EXPECT_EQ(r.h.said(" Too many class splits - ony first 3 allowed"), c.split == 4);
  }
}

// Class frames carry the attribute numbers 21 up to 20 + their count, in
// three digits: 979 frames end at 999, one more would be numbered 1000.
TEST(WatershedOutputs, ClassFramesStopAtAttributeNumber999) {
  struct Case {
    std::int32_t classes, split;
    std::string stop;  // "" when the file is written
  };
  const Case cases[] = {
      {979, 0, ""},
      {980, 0,
       "new_shd.r2c cannot number 980 class frames (980 land-cover classes, 0 of them split in two): its attribute "
       "numbers have three digits, so at most 979 class frames can follow the 20 fixed attributes. Program aborted"},
      {979, 1,
       "new_shd.r2c cannot number 980 class frames (979 land-cover classes, 1 of them split in two): its attribute "
       "numbers have three digits, so at most 979 class frames can follow the 20 fixed attributes. Program aborted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classes + c.split);
    SmallRun r;
    zal::Store& s = r.h.s;
    s.ntype = c.classes - 1;
    zal::allocate_class_arrays(s);
    for (int k = 1; k <= c.classes; ++k) s.class_name[static_cast<std::size_t>(k)] = "c" + std::to_string(k);
    r.h.v.nca_classcount = c.split;
    s.nca.allocate(s.ycount, s.xcount);
    r.extract();
    zal::write_listings(r.h.run);
    EXPECT_EQ(stop_text([&] { zal::write_watershed_file(r.h.run); }), c.stop);
    r.h.ch.close_all();
    EXPECT_EQ(std::filesystem::exists(r.tmp.path() / "new_shd.r2c"), c.stop.empty());
    if (c.stop.empty()) {
      const auto header = lines_of(r.file("new_shd.r2c"));
      EXPECT_NE(std::find(header.begin(), header.end(), ":AttributeName999 c979                "), header.end());
    }
  }
}

TEST(WatershedOutputs, RankFieldsWidenWithTheCellCount) {
  struct Case {
    std::int32_t cells;
    std::size_t width;
  };
  for (const Case c : {Case{9999, 5}, Case{10000, 6}, Case{99999, 6}, Case{100000, 7}, Case{2000000, 8}}) {
    SmallRun r;
    r.extract();
    zal::write_listings(r.h.run);
    r.h.v.new_grid_count = c.cells;
    zal::write_watershed_file(r.h.run);
    r.h.ch.close_all();
    const auto rows = frame(r.file("new_shd.r2c"), 1, 8);
    EXPECT_EQ(rows[2].size(), 7 * c.width) << c.cells;
    EXPECT_EQ(rows[2].substr(3 * c.width, c.width), std::string(c.width - 2, ' ') + "13") << c.cells;
  }
}

// The reach frame widens like the rank frame, from the widest reach number
// of the whole window, its last column included: five columns below
// 10000, so that 1000 and 10000 side by side never read as one number.
TEST(WatershedOutputs, ReachFieldsWidenWithTheWidestReachNumber) {
  struct Case {
    std::int32_t west, centre;  // reach numbers at (7,4) and (7,5)
    const char* row;            // grid row 7, window columns 2..8
    std::int32_t east = 0;      // reach number at (7,8), the window's last column
  };
  const Case cases[] = {
      {999, 9999, "    0    0  999 9999    0    0    0"},
      {1000, 10000, "     0     0  1000 10000     0     0     0"},
      {7, 100000, "      0      0      7 100000      0      0      0"},
      {-10000, 5, "      0      0 -10000      5      0      0      0"},
      {3, 4, "     0     0     3     4     0     0 10000", 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SmallRun r;
    r.extract();
    r.h.s.ireach_2d(7, 4) = c.west;
    r.h.s.ireach_2d(7, 5) = c.centre;
    r.h.s.ireach_2d(7, 8) = c.east;
    r.write();
    EXPECT_EQ(frame(r.file("new_shd.r2c"), 11, 8)[5], c.row);
  }
}

TEST(WatershedOutputs, LatLongHeadersAndExtents) {
  SmallRun r;
  zal::Store& s = r.h.s;
  s.coordsys = "LATLONG";
  s.xorigin = -80.0f;
  s.yorigin = 45.0f;
  s.xdelta = 0.5f;
  s.ydelta = 0.5f;
  r.h.v.centre_width_km = 39.25f;
  r.h.v.centre_height_km = 55.5f;
  s.lastgrid(1) = 9;  // trims 3 rows south and 1 column west
  r.extract();
  r.write();
  const auto listing = lines_of(r.file("new_format.shd"));
  EXPECT_EQ(listing[5], ":CoordSys           LATLONG   ");
  EXPECT_EQ(listing[6], ":datum1              NAD83     ");
  EXPECT_EQ(listing[7], "#");
  EXPECT_EQ(listing[8], ":xOrigin               -79.50000");
  EXPECT_EQ(listing[9], ":yOrigin                46.50000");
  // The southern extent moves up 3 x 0.5 minutes, cut to 1.
  EXPECT_EQ(lines_of(r.file("old_format.shd"))[2],
            "   -1   -1   -1   -1    0    1    0    0    0    0    0    0  0.5  0.5");
  EXPECT_TRUE(r.h.said("  New extent of the grid in degrees & minutes:"));
  const auto header = lines_of(r.file("new_shd.r2c"));
  EXPECT_EQ(header[23], "#center deltaX  km         39.25000");
  EXPECT_EQ(header[24], "#center deltaY  km         55.50000");
  EXPECT_EQ(header[26], ":Projection         LATLONG   ");
  EXPECT_EQ(header[27], ":Ellipsoid          NAD83     ");
}

// LATLONG extents count minutes: a margin times a cell size past the 32-bit
// range is shown on the console as the real it is, and as asterisks in the
// record's i5 fields, never as a wrapped integer. The small basin trims 3 rows
// south and 1 column west; 3 x 10^9 minutes are 5 x 10^7 degrees and 0 minutes.
TEST(WatershedOutputs, LatLongExtentsPastTheIntegerRange) {
  struct Case {
    float xdelta, ydelta;
    const char* minutes;      // the new extents: south, north, west, east
    const char* south_north;  // degrees and minutes of the south and north extents
    const char* west_east;
    const char* record;
  };
  const Case cases[] = {
      {0.5f, 1.0e9f, "   3.00000000E+09           0           0           0",
       "    50000000           0           0           0", "           0           0           0           0",
       "   -1   -1   -1   -1*****    0    0    0    0    0    0    0*****  0.5"},
      {3.0e9f, 0.5f, "           1           0   3.00000000E+09           0",
       "           0           1           0           0", "    50000000           0           0           0",
       "   -1   -1   -1   -1    0    1    0    0*****    0    0    0  0.5*****"},
  };
  for (const Case& c : cases) {
    SmallRun r;
    zal::Store& s = r.h.s;
    s.coordsys = "LATLONG";
    s.xdelta = c.xdelta;
    s.ydelta = c.ydelta;
    s.lastgrid(1) = 9;
    r.extract();
    r.write();
    const auto said = r.h.lines();
    const auto after = std::find(said.begin(), said.end(), "  New extent of the grid in minutes:");
    ASSERT_GE(said.end() - after, 5) << c.record;
    EXPECT_EQ(after[1], c.minutes);
    EXPECT_EQ(after[3], c.south_north);
    EXPECT_EQ(after[4], c.west_east);
    EXPECT_EQ(lines_of(r.file("old_format.shd"))[2], c.record);
  }
}

// A LATLONG map of 15 rows x 9 columns whose basin is a chain in column 2:
// rows 8 down to 2 drain south into the receiving cell (1,2). The kept cells
// span rows 1..8 and column 2, which leaves 7 empty rows north and 7 empty
// columns east; beyond the margin of two, 5 of each are trimmed (the one
// empty column west stays). Cells are 10 minutes high and 14 wide.
std::string north_east_trimmed_map() {
  const auto ranked = [](int row, int col) { return col == 2 && row <= 8; };
  const auto in_basin = [&](int row, int col) { return ranked(row, col) && row >= 2; };
  const auto block = [](const char* title, auto value) {
    std::string text = std::string(title) + "\n";
    for (int row = 15; row >= 1; --row)
      for (int col = 1; col <= 9; ++col) text += std::to_string(value(row, col)) + (col < 9 ? " " : "\n");
    return text;
  };
  const auto basin_value = [&](int v) { return [=](int row, int col) { return in_basin(row, col) ? v : 0; }; };
  return "#\n:Projection LATLONG\n:Ellipsoid WGS84\n:xOrigin -80.0\n:yOrigin -75.0\n:xCount 9\n:yCount 15\n"
         ":xDelta 14.0\n:yDelta 10.0\n:contourInterval 10.0\n:imperviousArea 0.0\n:classCount 2\n"
         ":elevConversion 1.0\n:endHeader\n" +
         block("elevations", [&](int row, int col) { return ranked(row, col) ? 10 * row : 0; }) +
         block("fractions", basin_value(100)) + block("directions", basin_value(4)) +
         block("river classes", [&](int row, int col) { return ranked(row, col) ? 1 : 0; }) +
         block("contour counts", basin_value(2)) + block("channel counts", basin_value(1)) +
         block("reach numbers", basin_value(0)) + block("forest", basin_value(100)) +
         block("impervious", basin_value(0));
}

// Extents moved in from the north and east turn negative: their degrees are
// cut toward zero and the minutes keep the sign. North: 0 - 5 x 10 = -50
// minutes, 0 degrees and -50 minutes (not -1 degree and 10 minutes). East:
// 0 - 5 x 14 = -70 minutes, -1 degree and -10 minutes (not -2 and 50).
TEST(WatershedOutputs, LatLongExtentsTrimmedNorthAndEastKeepTheirSignInDegreesAndMinutes) {
  const std::string responses =
      "version_#                     4\nmap_file_name                 basin.map\npar_file_name                 na\n"
      "initial                       JQ\nno_outlets_&_locations        0\nno_inlets_&_locations         0\n"
      "wetland_split_%                  0.0000000\nsplit_type_1~2                2\n"
      "min_allowed_slope                0.0001000\nadjust_frac_y|n               n\n"
      "nca_choice_1|2                0\n%_to_use(choice_1)               0.0000000\n"
      "nca_classes(1-3)(choice_2)    0\ncreate_max|mean.r2c_y~n       n\n";
  const auto r = testing_zal::run_zal({.files = {{"basin.map", north_east_trimmed_map()},
                                                 {"zal_responses.txt", responses}},
                                       .time_limit_seconds = testing_zal::kHangSeconds});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto said = r.lines();
  const auto after = std::find(said.begin(), said.end(), "  New extent of the grid in minutes:");
  ASSERT_GE(said.end() - after, 5) << r.out;
  // South, north, west, east.
  EXPECT_EQ(after[1], "           0         -50           0         -70");
  EXPECT_EQ(after[2], "  New extent of the grid in degrees & minutes:");
  EXPECT_EQ(after[3], "           0           0           0         -50");
  EXPECT_EQ(after[4], "           0           0          -1         -10");
  // Four -1 fields, degrees and minutes south, north, west, east, then the
  // y and x cell sizes.
  EXPECT_EQ(lines_of(r.file("old_format.shd"))[2],
            "   -1   -1   -1   -1    0    0    0  -50    0    0   -1  -10 10.0 14.0");
}

}  // namespace
