// Bad input files across every reader of a whole run: each stops with exit
// status 1 and a message naming the file and the line, and the files the run
// wrote before it met the bad input stay as a good run leaves them. Header
// counts that the file cannot hold stop before anything is allocated for them.
//
// Every case is the fixture nca_dem with one file changed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_zal.hpp"
#include "zal/fixed_column_map.hpp"

namespace zal {
namespace {

using testing_zal::kFixedMap;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;

const std::string kFixture = std::string(ZAL_FIXTURES) + "/nca_dem";

std::string fixture_file(const std::string& name) { return read_file(kFixture + "/" + name); }

// The text without its last line.
std::string without_last_line(const std::string& text) {
  return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

struct Case {
  const char* what;
  std::string file;       // the file that is changed
  std::string text;       // its new text
  std::string stop;       // the stop text, last on standard error
  std::string said;       // a console line naming file and line when the stop text does not, also on
                          // standard error before the stop text; "" for none
  bool nca_read = false;  // nca.r2s was read before the stop: nca.xyz is as a good run writes it
};

TEST(HostileInput, EveryReaderStopsNamingTheFileAndLineAndKeepsEarlierOutputs) {
  const std::string map = fixture_file("basin.map");
  const std::string responses = fixture_file("zal_responses.txt");
  const std::string nca = fixture_file("nca.r2s");
  const std::string dem = fixture_file("dem.r2s");
  // Each row of a block starts on a line of its own, in free format a line
  // that is not blank; a grid of more cells than its file has bytes must have
  // its first row in the file. The map file is 966 bytes and 74 lines: its
  // header ends on line 19, its elevation rows start on line 21. A count that grows by n digits grows the
  // file by n bytes; nca.r2s (784 bytes, values from line 26 to 33) and
  // dem.r2s (805 bytes) keep their size: the counts stand right-aligned in
  // their blanks.
  const std::string wide = replaced(replaced(map, ":xCount 5", ":xCount 1000000000"), ":yCount 4", ":yCount 1");
  const std::string tall = replaced(replaced(map, ":xCount 5", ":xCount 1"), ":yCount 4", ":yCount 1000000000");
  const std::string cannot = " cells cannot stand in the file: ";

  const Case cases[] = {
      {"10^9 columns in a map of 975 bytes", "basin.map", wide,
       "map file basin.map line 12: the grid of 1000000000 x 1" + cannot +
           "it ends after line 74, before the first row of 1000000000 values is complete",
       ""},
      {"10^9 rows in a map of 975 bytes", "basin.map", tall,
       "map file basin.map line 12: the grid of 1 x 1000000000" + cannot +
           "its 11 blocks need 1000000000 rows each, and every row takes a line that is not blank: the file has 55 "
           "such lines after line 19",
       ""},
      // 900 cells, fewer than the file's 968 bytes, but more than its 11
      // blocks can hold in them: refused at the header like a larger grid.
      {"30 x 30 cells in a map of 968 bytes", "basin.map",
       replaced(replaced(map, ":xCount 5", ":xCount 30"), ":yCount 4", ":yCount 30"),
       "map file basin.map line 12: the grid of 30 x 30" + cannot +
           "its 11 blocks need 30 rows each, and every row takes a line that is not blank: the file has 55 such "
           "lines after line 19",
       ""},
      {"10^9 columns in a fixed-column map of 1107 bytes", "basin.map",
       replaced(replaced(kFixedMap, ":xCount 5", ":xCount 1000000000"), ":yCount 4", ":yCount 1"),
       "map file basin.map line 8: the grid of 1000000000 x 1" + cannot +
           "its 11 blocks need 1001003 lines each (a title line and 1 rows of 1001002 lines, 999 values a line): "
           "the file has 55 lines after line 15",
       ""},
      {"more class blocks than the map can hold", "basin.map",
       replaced(map, ":classCount 4", ":classCount 100000"),
       "map file basin.map line 17: :classCount 100000 asks for more class blocks than the file's 971 bytes can "
       "hold (a block takes a line at the least)",
       ""},
      {"a map of one land-cover class", "basin.map", replaced(map, ":classCount 4", ":classCount 1"),
       "map file basin.map line 17: :classCount 1 gives fewer than 2 land-cover classes; a map needs at least one "
       "class besides the impervious class",
       ""},
      {"cells of a negative width", "basin.map", replaced(map, ":xDelta 1000.0", ":xDelta -1000"),
       "map file basin.map line 13: :xDelta must be a cell size above 0; found -1000", ""},
      // The impervious area is a percentage of the last class; the rest of that class goes to class 1.
      {"an impervious area above 100 %", "basin.map", replaced(map, ":imperviousArea 0.0", ":imperviousArea 100.5"),
       "map file basin.map line 16: :imperviousArea 100.5 is above 100; it is the percentage of the last land-cover "
       "class that is impervious",
       ""},
      {"an impervious area of 10^30 %", "basin.map", replaced(map, ":imperviousArea 0.0", ":imperviousArea 1.0e30"),
       "map file basin.map line 16: :imperviousArea 1e+30 is above 100; it is the percentage of the last land-cover "
       "class that is impervious",
       ""},
      {"cells too large for an area", "basin.map",
       replaced(replaced(map, ":xDelta 1000.0", ":xDelta 1e20"), ":yDelta 1000.0", ":yDelta 1e20"),
       "map file basin.map: cells of :xDelta 1e+20 by :yDelta 1e+20 come out with an area of inf square metres; a "
       "cell area must be above 0 and finite",
       ""},
      {"a map count that is no number", "basin.map", replaced(map, ":yCount 4", ":yCount 4e9"),
       "map file basin.map line 12: expected a whole number after :yCount, found \"4e9\"", ""},
      {"an elevation that is no number", "basin.map", replaced(map, "0 130 120 110 0", "0 130 12x 110 0"),
       " Program aborted", " map file basin.map line 22: expected a number, found \"12x\" in the elevation block"},
      {"a map that ends in its direction block", "basin.map",
       without_last_line(map.substr(0, map.find("river classes\n"))), " Program aborted",
       " map file basin.map ends after line 33, in row 1 of the direction block"},
      // A control byte of the file is shown escaped.
      {"an elevation with a control byte", "basin.map", replaced(map, "0 130 120 110 0", "0 130 1\x1b[2J 110 0"),
       " Program aborted",
       " map file basin.map line 22: expected a number, found \"1\\x1b[2J\" in the elevation block"},
      {"an elevation field that is no number", "basin.map",
       replaced(kFixedMap, "   0 130 120 110   0", "   0 130 12x 110   0"), " Program aborted",
       " map file basin.map line 18: expected a number, found \" 12x\" in the elevation block"},
      {"a direction field that is no number", "basin.map", replaced(kFixedMap, " 0 2 4 6 0", " 0 2 4 x 0"),
       " Program aborted", " map file basin.map line 29: expected a whole number, found \" x\" in the direction block"},
      {"a fixed-column map that ends in its fraction block", "basin.map",
       kFixedMap.substr(0, kFixedMap.find("   0   0   0   0   0\ndirections")), " Program aborted",
       " map file basin.map ends after line 24, in row 1 of the fraction block"},
      // Numbers that are not finite, or beyond single precision, wherever a real is read.
      {"a map header value that is not finite", "basin.map", replaced(map, ":xOrigin 500000.0", ":xOrigin nan"),
       "map file basin.map line 9: expected a number after :xOrigin, found \"nan\"", ""},
      {"an elevation that is not finite", "basin.map", replaced(map, "0 130 120 110 0", "0 130 inf 110 0"),
       " Program aborted", " map file basin.map line 22: not a finite number, found \"inf\" in the elevation block"},
      {"an elevation field beyond single precision", "basin.map",
       replaced(kFixedMap, "   0 130 120 110   0", "   0 1301e39 110   0"), " Program aborted",
       " map file basin.map line 18: number too large, found \"1e39\" in the elevation block"},
      {"a bankfull value that is not finite", "basin.map",
       map + "bankfull\n0 0 0 0 0\n0 nan 1 1 0\n0 1 1 1 0\n0 0 0 0 0\n",
       "map file basin.map line 77: not a finite number, found \"nan\" in row 3 of the bankfull block", "", true},
      {"an nca header value that is not finite", "nca.r2s",
       replaced(nca, ":xOrigin                    500000.0", ":xOrigin                         inf"),
       "nca.r2s, line 17: not a finite number for the x origin, found \"inf\"", ""},
      {"a terrain header value beyond single precision", "dem.r2s",
       replaced(dem, ":xDelta                        500.0", ":xDelta                         1e39"),
       "dem.r2s, line 14: :xDelta number too large, found \"1e39\"", "", true},
      {"a terrain value that is not finite", "dem.r2s", replaced(dem, "101.5", "-inf"),
       "dem.r2s, line 20: not a finite number, found \"-inf\" (row 3 of 8, 11 values a row)", "", true},
      {"a class table whose line 1 lacks its version", "class_combine.csv",
       "class_combine_table\n2,forest,1,1,forest\n2,crops,2,1,forest\n2,water,3,2,water\n2,urban,4,3,impervious\n",
       "Progran aborted in zal @ 1410",
       " class_combine.csv line 1: the line ends before the version; line 1 holds the label, the version", true},
      {"101 outlets", "zal_responses.txt",
       replaced(responses, "no_outlets_&_locations        0", "no_outlets_&_locations        101"),
       "zal_responses.txt line 5: The number of outlets must be 0 to 100; found 101. Program aborted", ""},
      {"a slope that is no number", "zal_responses.txt", replaced(responses, "0.0001000", "0.0001x"),
       "zal_responses.txt line 9: expected the minimum slope after \"min_allowed_slope\", found \"0.0001x\"", ""},
      {"10^9 columns in nca.r2s", "nca.r2s",
       replaced(replaced(nca, ":xCount                           10", ":xCount                   1000000000"),
                ":yCount                            8", ":yCount                            1"),
       "nca.r2s, line 21: the grid of 1000000000 x 1" + cannot +
           "it ends after line 33, before the first row of 1000000000 values is complete",
       ""},
      {"an nca pixel that is no number", "nca.r2s", replaced(nca, "1 1 0 0 0 1 1 1 1 1", "1 1 0 0 0 1 x 1 1 1"),
       "nca.r2s, line 28: expected a whole number, found \"x\" (row 3 of 8, 10 values a row)", ""},
      {"nca.r2s a row short", "nca.r2s", without_last_line(nca),
       "nca.r2s ends after line 32 before all its rows are read (row 8 of 8, 10 values a row)", ""},
      {"10^9 rows in dem.r2s", "dem.r2s",
       replaced(replaced(dem, ":xCount                           11", ":xCount                            1"),
                ":yCount                            8", ":yCount                   1000000000"),
       "dem.r2s, line 13: the grid of 1 x 1000000000" + cannot +
           "its 1000000000 rows each take a line that is not blank: the file has 8 such lines after line 17",
       "", true},
      {"a terrain value that is no number", "dem.r2s", replaced(dem, "104 -9999", "104 -99x99"),
       "dem.r2s, line 21: expected a number, found \"-99x99\" (row 4 of 8, 11 values a row)", "", true},
  };

  const auto good = run_zal({.fixture = kFixture});
  ASSERT_EQ(good.status, 0) << good.err;
  const auto fixed = run_zal({.fixture = kFixture, .files = {{"basin.map", kFixedMap}}});
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  for (const Case& c : cases) {
    const auto r = run_zal({.fixture = kFixture, .files = {{c.file, c.text}}});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, (c.said.empty() ? "" : c.said.substr(1) + "\n") + c.stop + "\n") << c.what;
    if (!c.said.empty()) {
      EXPECT_NE(r.out.find("\n" + c.said + "\n"), std::string::npos) << c.what << "\n" << r.out;
    }
    // The answers file is an input of a run that reads it: never rewritten.
    EXPECT_EQ(r.file("zal_responses.txt"), c.file == "zal_responses.txt" ? c.text : responses) << c.what;
    // The points of the non-contributing shares are written whole or not at
    // all; the elevation grids come after every reader here.
    if (c.nca_read) {
      EXPECT_EQ(r.file("nca.xyz"), good.file("nca.xyz")) << c.what;
    } else {
      EXPECT_FALSE(r.has("nca.xyz")) << c.what;
    }
    EXPECT_FALSE(r.has("elv_means.r2c")) << c.what;
    EXPECT_FALSE(r.has("elv_max.r2c")) << c.what;
    EXPECT_FALSE(r.has("new_shd.r2c")) << c.what;
    // The run log is opened with the map file, after the answers.
    EXPECT_EQ(r.has("zal_info.txt"), c.file != "zal_responses.txt") << c.what;
  }
}

// Maps whose cells cannot form a basin: no cell lies above elevation 0, so
// nothing is ranked (a chosen outlet or a river class must not take the
// blame), or no ranked cell is without basin area, so the basin has no
// receiving cell. Each stop says why on standard error.
TEST(HostileInput, MapsWithoutRankedOrReceivingCellsStopSayingWhy) {
  const std::string map = fixture_file("basin.map");
  const std::string responses = fixture_file("zal_responses.txt");
  const std::string basin_rows = "0 130 120 110 0\n0 125 100 105 0\n0 0 50 0 0\n";
  const std::string flat = replaced(map, basin_rows, "0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n");
  const std::string below = replaced(replaced(map, basin_rows, "0 -5 -5 -5 0\n0 -5 -5 -5 0\n0 0 -5 0 0\n"),
                                     "river classes\n0 0 0 0 0\n0 1 1 1 0\n0 1 1 1 0\n0 0 1 0 0\n",
                                     "river classes\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n");
  const std::string no_rank = "map file basin.map: no cell lies above elevation 0, so no cell can be ranked; the "
                              "cells of the basin and its receiving cell need elevations above 0. Program aborted\n";
  // One cell of 1 km2 with classes of its own.
  std::string single = map.substr(0, map.find("elevations\n"));
  single = replaced(replaced(single, ":xCount 5", ":xCount 1"), ":yCount 4", ":yCount 1");
  for (const char* block : {"elevations\n10\n", "fractions\n100\n", "directions\n4\n", "river classes\n1\n",
                            "contour counts\n2\n", "channel counts\n1\n", "reach numbers\n0\n", "forest\n60\n",
                            "crops\n40\n", "water\n0\n", "impervious\n0\n"})
    single += block;
  // The console's last lines at a basin without a receiving cell: the lines
  // of that stop, the location in free format (the rank; the row and its
  // northing; the column and its easting, both of the cell's north-east
  // corner: 1000 m cells from 500000, 4000000), and no reason among them.
  const auto no_receiving_cell = [](const std::string& rank, const std::string& row, const std::string& northing,
                                    const std::string& col, const std::string& easting) {
    return std::vector<std::string>{" fatal error - outlet elements have not been",
                                    " properly designated",
                                    " set frac of the recieving element = 0",
                                    " elevation of the receiving grid must be > 0.0",
                                    " location of outlet:",
                                    " " + rank,
                                    " " + row + " " + northing + "    ",
                                    " " + col + " " + easting + "    ",
                                    "  Please see the zal.err file for error messages",
                                    "",
                                    " program aborted"};
  };
  struct Empty {
    const char* what;
    std::map<std::string, std::string> files;
    std::string err;
    std::vector<std::string> console_tail{};  // the console's last lines; none to check when empty
  };
  const Empty cases[] = {
      {"every elevation 0, river classes present", {{"basin.map", flat}}, no_rank},
      {"every elevation 0, an outlet chosen",
       {{"basin.map", flat},
        {"zal_responses.txt",
         replaced(responses, "no_outlets_&_locations        0", "no_outlets_&_locations        1    3")}},
       no_rank},
      {"every elevation below 0, no river class", {{"basin.map", below}}, no_rank},
      // Ranks: 130, 125, 120, 110, 105, 100 and 50 at row 1, column 3.
      {"the receiving cell in the basin",
       {{"basin.map", replaced(map, "0 0 0 0 0\ndirections", "0 0 100 0 0\ndirections")}},
       "map file basin.map: no receiving cell: every ranked cell (1 to 7) has basin area, and a receiving cell needs "
       "a basin fraction of 0; the lowest, rank 7, lies in row 1, column 3\n program aborted\n",
       no_receiving_cell("          7", "          1", "  4001000.00", "          3", "  503000.000")},
      {"a map of one cell", {{"basin.map", single}},
       "map file basin.map: no receiving cell: every ranked cell (1 to 1) has basin area, and a receiving cell needs "
       "a basin fraction of 0; the lowest, rank 1, lies in row 1, column 1\n program aborted\n",
       no_receiving_cell("          1", "          1", "  4001000.00", "          1", "  501000.000")},
  };
  for (const Empty& c : cases) {
    const auto r = run_zal({.fixture = kFixture, .files = c.files});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what << "\n" << r.out;
    EXPECT_FALSE(r.has("new_shd.r2c")) << c.what;
    const std::vector<std::string> lines = r.lines();
    if (!c.console_tail.empty()) {
      ASSERT_GE(lines.size(), c.console_tail.size()) << c.what;
      EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(c.console_tail.size()), lines.end()),
                c.console_tail)
          << c.what;
    }
  }
}

// A header of 12000 x 12000 cells in a map of 120 kB: one row, then 120,000
// blank lines. Blank lines are no rows, so the map is refused at its header,
// before anything is sized for the grid: the run stays within 50 MB.
TEST(HostileInput, BlankLinesAreNoRowsAndAMapOfThemIsRefusedAtItsHeader) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limit";
#endif
  const std::string map = fixture_file("basin.map");
  const std::string header = replaced(replaced(map.substr(0, map.find(":endHeader\n") + 11), ":xCount 5", ":xCount 12000"),
                                      ":yCount 4", ":yCount 12000");
  const auto r = run_zal({.fixture = kFixture,
                          .files = {{"basin.map", header + "elevations\n12000*0\n" + std::string(120000, '\n')}},
                          .address_space_limit = std::size_t{50} << 20});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "map file basin.map line 12: the grid of 12000 x 12000 cells cannot stand in the file: its 11 blocks "
            "need 12000 rows each, and every row takes a line that is not blank: the file has 2 such lines after "
            "line 19\n");
}

// The fixture's map widened to 200 x 200 cells in 14 kB: every row north of
// the basin is "200*0", the basin's rows are padded with "195*0".
std::string map_of_200_by_200(const std::string& map) {
  const std::size_t end = map.find(":endHeader\n") + 11;
  std::string out = replaced(replaced(map.substr(0, end), ":xCount 5", ":xCount 200"), ":yCount 4", ":yCount 200");
  std::size_t at = end;
  while (at < map.size()) {
    const std::size_t title_end = map.find('\n', at) + 1;
    out += map.substr(at, title_end - at);
    for (int row = 200; row > 4; --row) out += "200*0\n";
    at = title_end;
    for (int row = 4; row >= 1; --row) {
      const std::size_t line_end = map.find('\n', at);
      out += map.substr(at, line_end - at) + " 195*0\n";
      at = line_end + 1;
    }
  }
  return out;
}

// Repeat counts, rows of no values and the like hold many cells in few bytes:
// files of more cells than bytes that the readers read are run, not refused.
TEST(HostileInput, FilesTheReadersCanReadAreNotRefusedForTheirSize) {
  const std::string dem = fixture_file("dem.r2s");
  const std::string nca = fixture_file("nca.r2s");
  const std::string dem_header = dem.substr(0, dem.find(":EndHeader\n") + 11);
  std::string rows_of_55;
  for (int row = 1; row <= 60; ++row) rows_of_55 += "60*55\n";
  struct Readable {
    const char* what;
    std::string file, text;
  };
  const std::string map_200 = map_of_200_by_200(fixture_file("basin.map"));
  const Readable cases[] = {
      {"a map of 200 x 200 cells in 14 kB", "basin.map", map_200},
      // Its 11 blocks take 201 lines each, and the file has exactly 2211 after
      // the header: the last of them has no line feed and still counts.
      {"the map of 200 x 200 cells without its last line feed", "basin.map", map_200.substr(0, map_200.size() - 1)},
      {"a terrain raster of 60 x 60 values in 791 bytes", "dem.r2s",
       replaced(replaced(dem_header, ":xCount                           11", ":xCount                           60"),
                ":yCount                            8", ":yCount                           60") +
           rows_of_55},
      {"a terrain raster of no rows and 10^7 columns", "dem.r2s",
       replaced(replaced(dem, ":xCount                           11", ":xCount                     10000000"),
                ":yCount                            8", ":yCount                            0")},
      {"a non-contributing raster of no rows and 10^7 columns", "nca.r2s",
       replaced(replaced(nca, ":xCount                           10", ":xCount                     10000000"),
                ":yCount                            8", ":yCount                            0")},
  };
  for (const Readable& c : cases) {
    const auto r = run_zal({.fixture = kFixture, .files = {{c.file, c.text}}});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_TRUE(r.has("new_shd.r2c")) << c.what;
    EXPECT_TRUE(r.has("elv_means.r2c")) << c.what;
  }
}

// A class table costs memory by its new classes, never by its lines: 10,000
// lines over 200 x 200 cells run within 1 GB (an accumulator plane a line
// would take 1.6 GB). The long table is the short one with 9,996 more lines
// that add water and impervious (0 in every cell) into the classes they
// already go to, under the same names: every sum is the same, so every output
// and the run log from the combined classes on are those of the short table.
TEST(HostileInput, AClassTableOfManyLinesRunsInTheMemoryOfItsNewClasses) {
#if defined(__SANITIZE_ADDRESS__)
  const std::size_t limit = 0;  // the sanitizer's shadow takes terabytes of address space
#else
  const std::size_t limit = std::size_t{1} << 30;
#endif
  const std::string map_200 = map_of_200_by_200(fixture_file("basin.map"));
  const std::string short_table = "1 1 forest\n2 1 forest\n3 2 water\n4 3 impervious\n";
  std::string long_table = short_table;
  for (int k = 0; k < 9996 / 2; ++k) long_table += "3 2 water\n4 3 impervious\n";
  const auto run_with = [&](const std::string& table) {
    return run_zal({.fixture = kFixture,
                    .files = {{"basin.map", map_200}, {"class_combine.txt", table}},
                    .address_space_limit = limit,
                    .time_limit_seconds = testing_zal::kHangSeconds});
  };
  const auto short_run = run_with(short_table);
  ASSERT_EQ(short_run.status, 0) << short_run.err;
  const auto long_run = run_with(long_table);
  ASSERT_EQ(long_run.status, 0) << long_run.err;
  EXPECT_NE(long_run.out.find(" classes found =       10000 new_class_count=           3\n"), std::string::npos);

  ASSERT_EQ(long_run.files.size(), short_run.files.size());
  for (const auto& [name, bytes] : short_run.files) {
    if (name == "class_combine.txt") continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(long_run.has(name));
    std::string expected = mask_dates(bytes), got = mask_dates(long_run.file(name));
    if (name == "zal_info.txt") {
      // The log echoes every line of the table before it applies them.
      const std::string applied = " There will be";
      ASSERT_NE(expected.find(applied), std::string::npos);
      expected.erase(0, expected.find(applied));
      got.erase(0, got.find(applied));
    }
    EXPECT_TRUE(got == expected);
  }
}

}  // namespace
}  // namespace zal
