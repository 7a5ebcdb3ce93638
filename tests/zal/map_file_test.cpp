// The map file: kind, comment lines, header keywords, the first three grid
// blocks with their conversions, echoes and converted copy, and the stops of
// bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "zal/grid_blocks.hpp"
#include "zal/map_header.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/fixed_column_map.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

using testing_zal::write_text;

const std::string kHeader =
    "#\n"
    "# small test map\n"
    "#\n"
    ":FileType map  ASCII  EnSim 1.0\n"
    ":Projection UTM\n"
    ":Ellipsoid GRS80\n"
    ":Zone 17\n"
    ":xOrigin 500000.0\n"
    ":yOrigin 4000000.0\n"
    ":xCount 5\n"
    ":yCount 4\n"
    ":xDelta 1000.0\n"
    ":yDelta 1000.0\n"
    ":contourInterval 10.0\n"
    ":imperviousArea 0.0\n"
    ":classCount 3.9\n"
    ":elevConversion 0.3048\n"
    ":endHeader\n";

// Rows from north (row 4) to south (row 1). Row 2 of the elevations runs over
// two lines; the fractions use commas; a third value past xcount is ignored.
const std::string kBlocks =
    "elevations\n"
    "0 0 0 0 0\n"
    "0 1000 900 800 0\n"
    "0 700 600\n"
    "500 0\n"
    "0 0 300 0 0 999\n"
    "fractions\n"
    "0,0,0,0,0\n"
    "0 100 100 50 0\n"
    "0 100 100 100 0\n"
    "0 0 0 0 0\n"
    "directions\n"
    "0 0 0 0 0\n"
    "0 4 4 5 0\n"
    "0 3 4 5 0\n"
    "0 0 0 0 0\n";

struct MapRun {
  InTempDir tmp;
  Harness h;
  explicit MapRun(const std::string& map, const std::string& input = "") : h(input) {
    write_text("small.map", map);
    h.v.fn1 = "small.map";
    h.s.fln_at(2) = "na";
  }
  void header() { read_map_header(h.run); }
  void blocks() {
    header();
    read_first_blocks(h.run);
  }
  std::string file(const char* name) {
    h.ch.close_all();
    return read_file(name);
  }
};

TEST(MapHeader, FreeFormatKeepsCommentsAndReadsKeywords) {
  MapRun m(kHeader + kBlocks);
  m.header();
  const Store& s = m.h.s;
  EXPECT_TRUE(m.h.v.free_format);
  EXPECT_EQ(m.h.v.comment_lines, 3);
  EXPECT_TRUE(s.hdrcomment[1].blank());  // comment lines shorter than 41 columns keep 40 blanks
  EXPECT_EQ(s.coordsys.view(), "UTM       ");
  EXPECT_EQ(s.datum.view(), "GRS80     ");
  EXPECT_EQ(s.zone.view(), "17        ");
  EXPECT_EQ(s.xorigin, 500000.0f);
  EXPECT_EQ(s.yorigin, 4000000.0f);
  EXPECT_EQ(s.xcount, 5);
  EXPECT_EQ(s.ycount, 4);
  EXPECT_EQ(s.xdelta, 1000.0f);
  EXPECT_EQ(m.h.v.antype, 3.9f);
  EXPECT_EQ(s.ntype, 2);  // int(3.9) - 1
  EXPECT_EQ(m.h.v.elvconv, 0.3048f);
  EXPECT_EQ(s.par_wanted, 'n');
  // Lines 2 to 4 are echoed: their first character, then columns 41 to 80.
  const std::string blank79(79, ' ');
  EXPECT_TRUE(m.h.said("#" + blank79));
  EXPECT_TRUE(m.h.said(":" + blank79));
  EXPECT_TRUE(m.h.said(" projection=UTM       "));
  EXPECT_TRUE(m.h.said(" xcount=           5"));
  EXPECT_TRUE(m.h.said(" xorigin=   500000.000    "));
  EXPECT_TRUE(m.h.said(" Number of classes stipulated =            3"));
  EXPECT_EQ(m.file("zal_info.txt"), "#" + blank79 + "\n#" + blank79 + "\n:" + blank79 + "\n");
  EXPECT_FALSE(std::ifstream("fort.40").good());  // no converted copy of a free-format map
}

TEST(MapHeader, ProjectionWordsAreNormalisedOrRefused) {
  struct Case {
    const char* word;
    const char* coordsys;  // "" when the run stops
  };
  const Case cases[] = {{"LatLong", "LATLONG"}, {"Cartesian", "CARTESIAN"}, {"UTM83", "UTM83"}, {"utm", ""},
                        {"Lambert", ""}};
  for (const Case& c : cases) {
    std::string header = kHeader;
    header.replace(header.find("UTM"), 3, c.word);
    MapRun m(header + kBlocks);
    const std::string stop = stop_text([&] { m.header(); });
    if (*c.coordsys) {
      EXPECT_EQ(stop, "") << c.word;
      EXPECT_TRUE(m.h.s.coordsys == c.coordsys) << c.word;
    } else {
      EXPECT_EQ(stop, "Program aborted @ 407") << c.word;
      EXPECT_TRUE(m.h.said(" format found is ***" + std::string(c.word) + std::string(10 - std::strlen(c.word), ' ') +
                           "***"));
    }
  }
}

TEST(MapHeader, BadHeadersStopNamingTheLine) {
  const auto with = [](const std::string& from, const std::string& to) {
    std::string h = kHeader;
    return h.replace(h.find(from), from.size(), to) + kBlocks;
  };
  struct Case {
    std::string map;
    std::string stop;
  };
  const Case cases[] = {
      {with(":xCount 5", ":xCount"), "map file small.map line 10: expected a whole number after :xCount, found nothing"},
      {with(":xCount 5", ":xCount five"),
       "map file small.map line 10: expected a whole number after :xCount, found \"five\""},
      {with(":xDelta 1000.0", ":xDelta 1.0e40"), "map file small.map line 12: expected a number after :xDelta, found \"1.0e40\""},
      {with(":yCount 4\n", ""), "map file small.map: the header has no :yCount line before :endHeader"},
      {with(":Projection UTM", ":Projection 'UTM"),
       "map file small.map line 5: expected a projection word after :Projection, found \"'UTM\" (the quote is not "
       "closed)"},
      {with(":endHeader\n", ":EndHeader\n").substr(0, kHeader.size()),
       "map file small.map: the header ends at line 18 without an :endHeader line"},
      {with(":xCount 5", ":xCount -5"),
       "map file small.map line 11: :xCount and :yCount must be at least 1; found -5 and 4"},
      {with(":yCount 4", ":yCount 0"),
       "map file small.map line 11: :xCount and :yCount must be at least 1; found 5 and 0"},
      {with(":classCount 3.9", ":classCount 1.9"),
       "map file small.map line 16: :classCount 1.9 gives fewer than 2 land-cover classes; a map needs at least one "
       "class besides the impervious class"},
      {with(":xDelta 1000.0", ":xDelta -1000"),
       "map file small.map line 12: :xDelta must be a cell size above 0; found -1000"},
      {with(":yDelta 1000.0", ":yDelta 0"), "map file small.map line 13: :yDelta must be a cell size above 0; found 0"},
      {with(":xCount 5", ":xCount 1000000000"),
       "map file small.map line 11: the grid of 1000000000 x 4 cells has more cells than can be numbered (2147483647)"},
  };
  for (const Case& c : cases) {
    MapRun m(c.map);
    EXPECT_EQ(stop_text([&] { m.header(); }), c.stop);
  }
}

// A map of more than 2^31 bytes can hold more class blocks than a 32-bit
// count numbers: such a count stops at the header. The file is sparse: its
// header, then NUL bytes up to 2^31 + 2^20 bytes, where a grid of one cell in
// 2^31 + 7 blocks stands.
TEST(MapHeader, ClassCountPastTheIntegerRangeStops) {
  std::string header = kHeader;
  for (const auto& [from, to] : {std::pair{":xCount 5", ":xCount 1"}, std::pair{":yCount 4", ":yCount 1"},
                                 std::pair{":classCount 3.9", ":classCount 2147483648"}})
    header.replace(header.find(from), std::strlen(from), to);
  MapRun m(header);
  std::filesystem::resize_file("small.map", (std::uintmax_t{1} << 31) + (std::uintmax_t{1} << 20));
  EXPECT_EQ(stop_text([&] { m.header(); }),
            "map file small.map line 16: :classCount 2147483648 is more land-cover classes than can be numbered "
            "(2147483647)");
}

TEST(MapHeader, MissingFilesStop) {
  {
    InTempDir tmp;
    Harness h;
    h.v.fn1 = "nowhere.map";
    EXPECT_EQ(stop_text([&] { read_map_header(h.run); }), "Program aborted in zal.exe @ 324");
    EXPECT_TRUE(h.said(" file nowhere.map" + std::string(29, ' ') + " not found"));
  }
  {
    // A parameter file name not beginning with "n" must open.
    MapRun m(kHeader + kBlocks);
    m.h.s.fln_at(2) = "basin.csv";
    EXPECT_EQ(stop_text([&] { m.header(); }), "program aborted in zal @ 139");
    EXPECT_TRUE(m.h.said(" Warning: Error opening or reading fln:basin.csv" + std::string(21, ' ')));
  }
  {
    // Any name beginning with "n" means no parameter file.
    MapRun m(kHeader + kBlocks);
    write_text("nbasin.csv", "");
    m.h.s.fln_at(2) = "nbasin.csv";
    m.header();
    EXPECT_EQ(m.h.s.par_wanted, 'n');
    EXPECT_TRUE(m.h.said(" zalm_par.r2c not wanted for drelmoth"));
  }
}

// A header whose blocks hold more values than the file has bytes: each block
// begins with a title line, and in free format each row needs a line that is
// not blank; the first row (read on over the lines after it) must be
// complete. The header (10 blocks: classCount 3.9) ends on line 18; in fixed
// columns, without the four comment lines, on line 15.
TEST(MapHeader, CountsOfMoreValuesThanBytesMustStandInTheFile) {
  const auto counts = [](int x, int y) {
    std::string h = kHeader;
    h.replace(h.find(":xCount 5"), 9, ":xCount " + std::to_string(x));
    h.replace(h.find(":yCount 4"), 9, ":yCount " + std::to_string(y));
    return h;
  };
  const auto times = [](int n, const std::string& text) {
    std::string r;
    for (int k = 0; k < n; ++k) r += text;
    return r;
  };
  std::string fixed = counts(999, 2);
  fixed.replace(0, fixed.find(":Projection"), "Fixed-column map\n");
  const std::string cannot = "map file small.map line 11: the grid of 1000 x ";
  struct Case {
    const char* what;
    std::string map, stop;
  };
  const Case cases[] = {
      {"one block fits, ten do not", counts(1000, 4) + times(2, "t\n" + times(4, "1000*0\n")),
       cannot + "4 cells cannot stand in the file: its 10 blocks need 4 rows each, and every row takes a line that "
                "is not blank: the file has 10 such lines after line 18"},
      {"blank lines are no rows", counts(1000, 4) + times(10, "t\n1000*0\n\n\n\n"),
       cannot + "4 cells cannot stand in the file: its 10 blocks need 4 rows each, and every row takes a line that "
                "is not blank: the file has 20 such lines after line 18"},
      {"the first row exactly", counts(1000, 1) + "elevations\n991*0\n" + times(9, "\n0\n"), ""},
      {"the first row a value short", counts(1000, 1) + "elevations\n990*0\n" + times(9, "\n0\n"),
       cannot + "1 cells cannot stand in the file: it ends after line 38, before the first row of 1000 values is "
                "complete"},
      {"fixed-column rows may be blank", fixed + times(10, "t\n\n\n"), ""},
      {"a fixed-column map a line short", fixed + times(10, "t\n\n\n").substr(2),
       "map file small.map line 8: the grid of 999 x 2 cells cannot stand in the file: its 10 blocks need 3 lines "
       "each (a title line and 2 rows): the file has 29 lines after line 15"},
  };
  for (const Case& c : cases) {
    MapRun m(c.map);
    EXPECT_EQ(stop_text([&] { m.header(); }), c.stop) << c.what;
  }
}

// A read that fails among the leading "#" lines stops naming the number of
// the line it could not read: one past the file's last line.
TEST(MapHeader, AMapThatEndsAmongItsCommentLinesStops) {
  struct Case {
    const char* map;
    const char* line;  // the number the message gives
  };
  for (const Case& c : {Case{"#\n", "2"}, Case{"#\n# two\n#\n", "4"}}) {
    MapRun m(c.map);
    EXPECT_EQ(stop_text([&] { m.header(); }), "Program aborted in ZAL @ 237") << c.map;
    const auto lines = m.h.lines();
    ASSERT_GE(lines.size(), 3u);
    std::string name = "small.map";
    name.resize(256, ' ');
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{" error on line" + std::string(12, ' ') + c.line + "  of file" + name,
                                        " Please update ZAL.EXE", ""}))
        << c.map;
  }
}

TEST(MapHeader, SplitShareMustLieBetween0And100Percent) {
  for (float split : {100.0f, 100.5f, -1.0f}) {
    MapRun m(kHeader + kBlocks);
    m.h.v.split = split;
    EXPECT_EQ(stop_text([&] { m.header(); }), split == 100.0f ? "" : "Program aborted @ 483") << split;
  }
}

TEST(MapBlocks, FreeFormatBlocksConversionsAndUtmAreas) {
  MapRun m(kHeader + kBlocks);
  m.h.v.slopemin = 0.0f;
  m.blocks();
  const Store& s = m.h.s;
  // The first data line is row ycount; a row over two lines is read whole.
  EXPECT_EQ(s.elv_2d(3, 2), 1000.0f * 0.3048f);
  EXPECT_EQ(s.elv_2d(2, 2), 700.0f * 0.3048f);
  EXPECT_EQ(s.elv_2d(2, 4), 500.0f * 0.3048f);
  EXPECT_EQ(s.elv_2d(1, 3), 300.0f * 0.3048f);
  EXPECT_EQ(m.h.v.elvconv, 1.0f);
  EXPECT_EQ(m.h.v.aimpr, 100.0f);  // not above 0: the default
  // 50 % of a 1000 m x 1000 m cell.
  EXPECT_EQ(s.frac_2d(3, 4), 0.5f * 1.0e6f);
  EXPECT_EQ(s.frac_2d(2, 2), 1.0e6f);
  EXPECT_EQ(s.areamet(1, 1), 1.0e6f);
  EXPECT_EQ(s.ch_length_2d(4, 5), 1000.0f);
  EXPECT_EQ(s.al, 1000.0f);
  EXPECT_EQ(s.s_2d(2, 2), 3);
  EXPECT_EQ(s.s_2d(3, 4), 5);
  EXPECT_EQ(m.h.v.slopemin, 1.0e-7f);
  EXPECT_EQ(s.grid_cell_count, 20);

  // The echoes: al is not known yet, so the coordinate ruler is all 0.
  const std::string log = m.file("zal_info.txt");
  const std::string fractions =
      "\n"
      " fraction of the elemement within the basin\n"
      "   6   6    1    2    3    4    5\n"
      "   6   6    0    0    0    0    0\n"
      "   0   4   0.   0.   0.   0.   0.\n"
      "   0   3   0. 100. 100.  50.   0.\n"
      "   0   2   0. 100. 100. 100.   0.\n"
      "   0   1   0.   0.   0.   0.   0.\n";
  const std::string directions =
      "\n"
      " drainage directions\n"
      " 1=ne,2=e,3=se,4=s,5=sw,6=w,7=nw,8=n\n"
      "   6   6   1   2   3   4   5\n"
      "   6   6   0   0   0   0   0\n"
      "   0   4   0   0   0   0   0\n"
      "   0   3   0   4   4   5   0\n"
      "   0   2   0   3   4   5   0\n"
      "   0   1   0   0   0   0   0\n";
  EXPECT_NE(log.find(fractions + directions), std::string::npos) << log;
  EXPECT_TRUE(m.h.said(" area17 allocated"));
}

// Only the block's first value, the north-west corner, tells a block of
// percentages from one of km2 per cell; a negative value elsewhere is read
// as a percentage like any other.
TEST(MapBlocks, AFractionBlockThatStartsNegativeStops) {
  const std::string first_row = "fractions\n0,0,0,0,0\n";
  const std::string km2 =
      "map file small.map: the fraction block starts with a negative value; give each cell's share of the basin in "
      "percent (0 to 100)";
  struct Case {
    const char* row;  // the fraction block's first row (north)
    std::string stop;
  };
  const Case cases[] = {{"-50,0,0,0,0", km2}, {"-0.5 100 100 100 100", km2}, {"0,-50,0,0,0", ""}, {"0,0,0,0,-50", ""}};
  for (const Case& c : cases) {
    std::string map = kHeader + kBlocks;
    map.replace(map.find(first_row), first_row.size(), "fractions\n" + std::string(c.row) + "\n");
    MapRun m(map);
    EXPECT_EQ(stop_text([&] { m.blocks(); }), c.stop) << c.row;
    // The block is echoed to the run log before it is converted.
    EXPECT_NE(m.file("zal_info.txt").find(" fraction of the elemement within the basin\n"), std::string::npos) << c.row;
  }
}

// A fixed-column map: the first line is no comment.
const std::string kFixedColumnMap =
    "Old style map file title\n"
    ":Projection LATLONG\n"
    ":Ellipsoid WGS84\n"
    ":xOrigin -80.0\n"
    ":yOrigin 10.0\n"  // rows of 30 degrees end at 70 degrees, south of the pole
    ":xCount 3\n"
    ":yCount 2\n"
    ":xDelta 30.0\n"
    ":yDelta 30.0\n"
    ":contourInterval 5.0\n"
    ":imperviousArea 50.0\n"
    ":classCount 3\n"
    ":elevConversion 1.0\n"
    ":endHeader\n"
    "elevations\n"
    "  12 123    \n"
    " 1.5  99   7\n"
    "fractions\n"
    "99.6 100  50\n"
    "   0\n"
    "directions\n"
    " 1 2 3\n"
    " 8 7\n";

TEST(MapBlocks, FixedColumnMapIsReadAndCopiedWithAKeywordHeader) {
  MapRun m(kFixedColumnMap);
  m.blocks();
  const Store& s = m.h.s;
  EXPECT_FALSE(m.h.v.free_format);
  EXPECT_EQ(s.elv_2d(2, 1), 12.0f);  // two blanks and 12
  EXPECT_EQ(s.elv_2d(2, 3), 0.0f);   // four blanks
  EXPECT_EQ(s.elv_2d(1, 1), 1.5f);
  EXPECT_EQ(s.frac_2d(1, 2), 0.0f);  // past the end of a short line
  EXPECT_EQ(s.s_2d(1, 3), 0);
  const std::string copy = m.file("fort.40");
  const std::string expected =
      "#\n"
      ":CoordSys           LATLONG   \n"
      ":datum1              WGS84     \n"
      "#\n"
      ":xOrigin               -80.00000\n"
      ":yOrigin                10.00000\n"
      "#\n"
      ":xCount                        3\n"
      ":yCount                        2\n"
      ":xDelta                  0.50000\n"
      ":yDelta                  0.50000\n"
      "#\n"
      ":ContourInterval           5.000\n"
      ":ImperviousArea           50.000\n"
      ":ClassCount                    4\n"
      ":ElevConversion            1.000\n"
      "#                      File converted from small.map                     \n"
      ":endHeader          \n"
      "elevations" + std::string(70, ' ') + "\n"
      "   12.  123.    0. \n"  // the layout's group ends with its blank
      "    2.   99.    7. \n"
      "fractions" + std::string(71, ' ') + "\n"
      "  99 100  50\n"
      "   0   0   0\n"
      "directions" + std::string(70, ' ') + "\n"
      " 1 2 3\n"
      " 8 7 0\n";
  EXPECT_EQ(copy, expected);
}

// A whole run of a fixed-column map whose name is longer than the 30 columns
// of its field: the converted header in fort.40 carries the name whole.
TEST(MapBlocks, AFixedColumnMapWithALongNameIsNamedWholeInItsConvertedCopy) {
  const std::string fixture = std::string(ZAL_FIXTURES) + "/nca_dem";
  const std::string name = "fixed_column_map_of_the_nca_dem_basin.map";  // 41 characters
  const auto r = testing_zal::run_zal(
      {.fixture = fixture,
       .files = {{name, testing_zal::kFixedMap},
                 {"zal_responses.txt", testing_zal::replaced(read_file(fixture + "/zal_responses.txt"),
                                                             "map_file_name                 basin.map",
                                                             "map_file_name                 " + name)}},
       .time_limit_seconds = testing_zal::kHangSeconds});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.file("fort.40").find("\n#                      File converted from " + name + "\n"), std::string::npos)
      << r.file("fort.40");
}

// The converted copy writes the whole part of a fraction in 4 columns: one
// too wide for them is a row of asterisks, also past the 32-bit range.
TEST(MapBlocks, FixedColumnCopyWritesFractionsTooWideAsAsterisks) {
  struct Case {
    const char* row;   // the fraction block's northern row, 4 columns a field
    const char* copy;  // its line in the converted copy
  };
  const Case cases[] = {
      {"99.6 100  50", "  99 100  50"},
      {"9999-999  50", "9999-999  50"},
      {"1e4 -1e3  50", "********  50"},
      {"9e9 -3e9  50", "********  50"},  // 9e9 and -3e9 lie outside the 32-bit range
      {"1e38   0  50", "****   0  50"},
  };
  for (const Case& c : cases) {
    std::string map = kFixedColumnMap;
    map.replace(map.find("99.6 100  50"), 12, c.row);
    MapRun m(map);
    m.blocks();
    const std::string copy = m.file("fort.40");
    const std::string fractions = "fractions" + std::string(71, ' ') + "\n";
    EXPECT_EQ(copy.substr(copy.find(fractions) + fractions.size(), 13), std::string(c.copy) + "\n") << c.row;
  }
}

TEST(MapBlocks, LatLongCellAreasDependOnTheRow) {
  const std::string map =
      ":Projection LATLONG\n:xOrigin -80.0\n:yOrigin 45.0\n:xCount 2\n:yCount 3\n:xDelta 0.5\n:yDelta 0.5\n"
      ":classCount 3\n:endHeader\n"
      "e\n1 1\n1 1\n1 1\nf\n100 100\n100 100\n100 50\nd\n0 0\n0 0\n0 0\n";
  MapRun m(map);
  m.blocks();
  const Store& s = m.h.s;
  // Row 1 is taken at its northern edge, 45.5 degrees; row 2 at 46.0 degrees.
  //   km per degree of latitude  = 111.136 - 0.5623 cos 2phi + 0.0011 cos 4phi
  //   km per degree of longitude = 111.4172 cos phi - 0.094 cos 3phi + 0.0002 cos 5phi
  //   45.5: 111.136 + 0.0098135 - 0.0010993 = 111.1447142;  78.0933477 + 0.0681852 - 0.0001351 = 78.1613978
  //         area = 0.5 * 111.1447142 * 0.5 * 78.1613978 * 1e6 = 2.171807e9 m2
  //   46.0: 111.136 + 0.0196240 - 0.0010973 = 111.1545267;  77.3968906 + 0.0698556 - 0.0001286 = 77.4666176
  //         area = 0.25 * 111.1545267 * 77.4666176 * 1e6 = 2.152691e9 m2
  EXPECT_NEAR(s.areamet(1, 1), 2.171807e9f, 2.0e4f);
  EXPECT_NEAR(s.areamet(2, 2), 2.152691e9f, 2.0e4f);
  EXPECT_EQ(s.areamet(1, 1), s.areamet(1, 2));
  EXPECT_EQ(s.frac_2d(1, 2), 0.5f * s.areamet(1, 2));
  EXPECT_EQ(s.ch_length_2d(2, 1), std::sqrt(s.areamet(2, 1)));
  // al is the side of cell (ycount/2, xcount/2) = (1, 1).
  EXPECT_EQ(s.al, std::sqrt(s.areamet(1, 1)));
}

// A grid whose southern edge is the south pole lies between the poles: each
// row's area is taken at its northern edge, north of the pole, and is above 0.
TEST(MapBlocks, LatLongGridFromTheSouthPoleHasCellAreas) {
  const std::string map =
      ":Projection LATLONG\n:xOrigin -80.0\n:yOrigin -90.0\n:xCount 2\n:yCount 3\n:xDelta 0.5\n:yDelta 0.5\n"
      ":classCount 3\n:endHeader\n"
      "e\n1 1\n1 1\n1 1\nf\n100 100\n100 100\n100 100\nd\n0 0\n0 0\n0 0\n";
  MapRun m(map);
  ASSERT_EQ(stop_text([&] { m.blocks(); }), "");
  // Row 1 at -89.5 degrees: 111.136 + 0.5622143 + 0.0010993 = 111.6993137 km a degree of latitude,
  //   0.9722862 + 0.0024606 + 0.0000087 = 0.9747555 km a degree of longitude,
  //   area = 0.5 * 111.6993137 * 0.5 * 0.9747555 * 1e6 = 2.721988e7 m2.
  // Row 2 at -89.0 degrees: 0.25 * 111.6990548 * 1.9494353 * 1e6 = 5.443752e7 m2.
  EXPECT_NEAR(m.h.s.areamet(1, 1), 2.721988e7f, 3.0e3f);
  EXPECT_NEAR(m.h.s.areamet(2, 2), 5.443752e7f, 6.0e3f);
  EXPECT_GT(m.h.s.areamet(3, 1), m.h.s.areamet(2, 1));
}

// A LATLONG grid must lie between the poles. Past 270 degrees the area formula
// turns positive again, so a grid from 280 degrees north would have areas of
// about 80 degrees north; every row edge is tested itself. A grid that only
// reaches a pole is named as such: at 90 degrees a degree of longitude has no
// length (111.4172 cos phi - 0.094 cos 3phi + 0.0002 cos 5phi = 0), so its top
// row has no area, and in single precision cos phi comes out just below 0.
TEST(MapBlocks, LatLongGridBeyondAPoleStopsNamingTheRow) {
  struct Case {
    const char* geometry;  // the :yOrigin, :xDelta and :yDelta lines
    std::string stop;      // the whole stop text, or its start when `whole` is false
    bool whole = true;
  };
  const std::string past =
      ", past a pole; every row edge of a LATLONG grid (:yOrigin + i x :yDelta) must lie between latitudes -90 and 90";
  const Case cases[] = {
      {":yOrigin 280\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 1 has its southern edge at latitude 280" + past},
      {":yOrigin -280\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 1 has its southern edge at latitude -280" + past},
      {":yOrigin 360\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 1 has its southern edge at latitude 360" + past},
      {":yOrigin 765\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 1 has its southern edge at latitude 765" + past},
      {":yOrigin -90.5\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 1 has its southern edge at latitude -90.5" + past},
      // Rows 1 and 2 end at 65 and 85 degrees; row 3 at 45 + 3 x 20 = 105.
      {":yOrigin 45\n:xDelta 0.5\n:yDelta 20\n", "map file small.map: row 3 has its northern edge at latitude 105" + past},
      {":yOrigin 88.5\n:xDelta 1\n:yDelta 1\n", "map file small.map: row 2 has its northern edge at latitude 90.5" + past},
      // Cells of 10^20 degrees: the first row edge is already far past the pole.
      {":yOrigin 0\n:xDelta 1e20\n:yDelta 1e20\n", "map file small.map: row 1 has its northern edge at latitude 1e+20" + past},
      {":yOrigin 87\n:xDelta 1\n:yDelta 1\n",
       "map file small.map: row 3 has its northern edge at latitude 90: the grid reaches the pole, where its cells come "
       "out with an area of -",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry);
    const std::string map = std::string(":Projection LATLONG\n:xOrigin -80.0\n:xCount 2\n:yCount 3\n") + c.geometry +
                            ":classCount 3\n:endHeader\n"
                            "e\n1 1\n1 1\n1 1\nf\n100 100\n100 100\n100 50\nd\n0 0\n0 0\n0 0\n";
    MapRun m(map);
    const std::string stop = stop_text([&] { m.blocks(); });
    if (c.whole) {
      EXPECT_EQ(stop, c.stop);
    } else {
      EXPECT_EQ(stop.substr(0, c.stop.size()), c.stop);
      EXPECT_TRUE(stop.ends_with(" square metres; a cell area must be above 0 and finite")) << stop;
    }
  }
}

// Cells of 10^13 m: K = 10^10 exceeds a whole number of 32 bits, and so does
// every coordinate but the first; all of them are too wide for their fields.
TEST(MapBlocks, EchoRulersOfHugeCellsShowAsterisks) {
  std::string header = kHeader;
  header.replace(header.find(":xDelta 1000.0"), 14, ":xDelta 1e13");
  header.replace(header.find(":yDelta 1000.0"), 14, ":yDelta 1e13");
  MapRun m(header + kBlocks);
  m.blocks();
  echo_grid(m.h.run, {" directions again"}, m.h.s.s_2d);
  const std::string echo =
      " directions again\n"
      "   6   6   1   2   3   4   5\n"
      "   6   6   0****************\n"
      "****   4   0   0   0   0   0\n"
      "****   3   0   4   4   5   0\n"
      "****   2   0   3   4   5   0\n"
      "   0   1   0   0   0   0   0\n";
  const std::string log = m.file("zal_info.txt");
  EXPECT_NE(log.find(echo), std::string::npos) << log;
}

TEST(MapBlocks, BadBlocksStopNamingTheRowAndLine) {
  struct Case {
    std::string from, to;
    std::string record;  // the block's error record
    std::string detail;  // the line that names the file and what was expected
  };
  const Case cases[] = {
      {"0 1000 900 800 0\n", "0 1000 abc 800 0\n", "  Problems reading the elevations on line           2",
       " map file small.map line 21: expected a number, found \"abc\" in the elevation block"},
      {"0 100 100 50 0\n", "0 100 100 1e99 0\n", "  Problems reading the fractions in row           3",
       " map file small.map line 27: number too large, found \"1e99\" in the fraction block"},
      {"0 3 4 5 0\n0 0 0 0 0\n", "0 3 4 5 0\n", "  Problems reading the directions on line           1",
       " map file small.map ends after line 33, in row 1 of the direction block"},
  };
  for (const Case& c : cases) {
    std::string map = kHeader + kBlocks;
    map.replace(map.find(c.from), c.from.size(), c.to);
    MapRun m(map);
    EXPECT_EQ(stop_text([&] { m.blocks(); }), " Program aborted");
    const auto lines = m.h.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], c.record);
    EXPECT_EQ(lines[lines.size() - 2], c.detail);
    EXPECT_EQ(lines.back(), "");
  }
  // A map that ends before a block's title line.
  MapRun m(kHeader + kBlocks.substr(0, kBlocks.find("directions")));
  EXPECT_EQ(stop_text([&] { m.blocks(); }),
            "map file small.map ends before the direction block: expected its title line after line 29");
}

}  // namespace
}  // namespace zal
