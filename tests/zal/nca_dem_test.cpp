// A watershed with both optional rasters: the non-contributing shares and
// contributing areas from nca.r2s, the terrain grids from dem.r2s.
//
// The fixture nca_dem: 5 x 4 cells of 1000 m; six basin cells (rows 2-3,
// columns 2-4) drain to row 2, column 3, and on into the receiving cell in
// row 1, column 3. nca.r2s has 500 m pixels, two by two to a cell: all four
// of cell (2,2) are 0, one of cell (2,3), one no-data pixel in cell (1,1),
// every other pixel 1. dem.r2s has 500 m points, two by two to a cell, and an
// eleventh column on the eastern edge of the grid (5000, outside the grid).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zal/answers.hpp"
#include "zal/drainage_order.hpp"
#include "zal/grid_blocks.hpp"
#include "zal/map_header.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::kHangSeconds;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;

const std::string kFixture = std::string(ZAL_FIXTURES) + "/nca_dem";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream ss(text);
  for (std::string l; std::getline(ss, l);) r.push_back(l);
  return r;
}

std::string pad(std::string s, std::size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

// The header of an elevation grid of the fixture, the creation date aside;
// `ydelta` is its :yDelta line.
std::vector<std::string> elevation_header(const std::string& name, const std::string& ydelta) {
  const std::string hash = pad("#", 40);
  return {
      std::string(40, '#'),
      pad(":FileType r2c  ASCII  EnSim 1.0", 40),
      hash,
      pad("# DataType               2D Rect Cell", 40),
      hash,
      pad(":Application             QUILDARN", 40),
      pad(":Version                 2.1.23", 40),
      pad(":WrittenBy          quildarn/zal", 60),
      ":Weight used                       0",
      "(date)",
      hash,
      "#" + std::string(39, '-'),
      hash,
      pad(":Name               " + name, 60),
      hash,
      ":Projection         UTM       ",
      ":Ellipsoid          GRS80     ",
      ":Zone                             17",
      hash,
      ":xOrigin                 500000.0000",
      ":yOrigin                4000000.0000",
      hash,
      ":SourceFile                   dem.r2s                       ",
      hash,
      ":AttributeName    1 Class    1",
      hash,
      ":xCount                            5",
      ":yCount                            4",
      ":xDelta                    1000.0000",
      ydelta,
      hash,
      ":SampleTime         unknown     unknown   ",
      hash,
      hash,
      pad(":endHeader", 40),
  };
}

void expect_grid(const std::string& text, const std::string& name, const std::string& ydelta,
                 const std::vector<std::string>& rows) {
  SCOPED_TRACE(name);
  auto lines = lines_of(text);
  const auto header = elevation_header(name, ydelta);
  ASSERT_EQ(lines.size(), header.size() + rows.size());
  std::string date = lines[9];
  std::replace_if(date.begin() + 20, date.end(), [](char ch) { return ch >= '0' && ch <= '9'; }, 'd');
  EXPECT_EQ(date, ":CreationDate       dddd-dd-dd  dd:dd");
  lines[9] = "(date)";
  for (std::size_t k = 0; k < header.size(); ++k) EXPECT_EQ(lines[k], header[k]) << "line " << k + 1;
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(lines[header.size() + k], rows[k]) << "row " << k + 1;
}

// The fixture as it stands, and with cells of 1000 x 500 m and pixels of
// 500 x 250 m (neither square): each pixel lies in the same cell as before, so
// the shares, means and largest values are the same; the cells' centres in
// nca.xyz lie 250 m, 750 m, ... north of the origin.
TEST(NcaDemRun, BothRastersGiveSharesPointsAndElevationGrids) {
  struct Case {
    const char* what;
    const char* ydelta;         // the map's
    const char* raster_ydelta;  // both rasters'
    std::string y1, y2, y3;     // the centres of rows 1 to 3 in nca.xyz
    const char* ydelta_line;    // in the elevation grids
  };
  const Case cases[] = {
      {"square", "1000.0", "500.0", "4000500.00", "4001500.00", "4002500.00", ":yDelta                    1000.0000"},
      {"not square", "500.0", "250.0", "4000250.00", "4000750.00", "4001250.00", ":yDelta                     500.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto raster = [&](const char* name) {
      const std::string label = ":yDelta                        ";
      return replaced(read_file(kFixture + "/" + name), label + "500.0", label + c.raster_ydelta);
    };
    const auto r = run_zal({.fixture = kFixture,
                            .files = {{"basin.map", replaced(read_file(kFixture + "/basin.map"), ":yDelta 1000.0",
                                                             std::string(":yDelta ") + c.ydelta)},
                                      {"nca.r2s", raster("nca.r2s")},
                                      {"dem.r2s", raster("dem.r2s")}}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // nca.xyz: one record per cell, rows from the south, x and y of the centre.
    const auto points = lines_of(r.file("nca.xyz"));
    ASSERT_EQ(points.size(), 20u);
    EXPECT_EQ(points[0], "   500500.000       " + c.y1 + "      0.250000000    ");   // (1,1): outside the basin
    EXPECT_EQ(points[6], "   501500.000       " + c.y2 + "       1.00000000    ");   // (2,2): all four pixels 0
    EXPECT_EQ(points[7], "   502500.000       " + c.y2 + "      0.250000000    ");   // (2,3): one of four
    EXPECT_EQ(points[13], "   503500.000       " + c.y3 + "       0.00000000    ");  // (3,4): all 1

    // Means and largest values: cell (2,3) of 101.5, 98.25 and 104 (the no-data
    // point left out); cell (3,2) of 130, 131, 129.5 and 130.5; cell (1,1) has
    // no positive value; the eastern edge column falls outside the grid.
    const std::string row100 = "   100.00   100.00   100.00   100.00   100.00";
    expect_grid(r.file("elv_means.r2c"), "mean grid elevations", c.ydelta_line,
                {"     0.00   100.00   100.00   100.00   100.00", "   100.00   100.00   101.25   100.00   100.00",
                 "   100.00   130.25   100.00   100.00   100.00", row100});
    expect_grid(r.file("elv_max.r2c"), "max grid elevations", c.ydelta_line,
                {" -1000.00   100.00   100.00   100.00   100.00", "   100.00   100.00   104.00   100.00   100.00",
                 "   100.00   131.00   100.00   100.00   100.00", row100});

    const std::string out = r.out;
    EXPECT_NE(out.find("\n no points in the dem.r2s file:           9\n"), std::string::npos);  // (cell / pixel + 1) each way: 3 x 3
    EXPECT_NE(out.find("\n doing row           8 /           8\n"), std::string::npos);
    EXPECT_NE(out.find("\n elv_means.r2c written\n"), std::string::npos);
    EXPECT_NE(out.find("\n elv_max.r2c written\n"), std::string::npos);
    EXPECT_NE(r.file("zal_info.txt").find("\n Closed unit           99  Filename=  elv_max.r2c"), std::string::npos);
  }
}

TEST(NcaDemRun, ContributingAreasFollowTheShareThatIsUsed) {
  struct Case {
    const char* percent;
    float frac_22, frac_23;  // contributing m2 of cells (2,2) and (2,3)
    float da_nca;            // km2 at the lowest basin cell (2,3)
  };
  // 50 %: (2,2) 1e6 x (1 - 1 x 0.5), (2,3) 1e6 x (1 - 0.25 x 0.5); 4 cells of 1 km2 besides.
  // 0 %: the grid is still filled, with whole cells.
  const Case cases[] = {{"  50.0000000", 500000.0f, 875000.0f, 5.375f}, {"   0.0000000", 1.0e6f, 1.0e6f, 6.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    InTempDir tmp;
    for (const auto& f : std::filesystem::directory_iterator(kFixture)) std::filesystem::copy(f.path(), tmp.path());
    std::string responses = read_file("zal_responses.txt");
    responses.replace(responses.find("  50.0000000"), 12, c.percent);
    std::ofstream("zal_responses.txt", std::ios::binary) << responses;

    Harness h;
    read_answers(h.run);
    read_map_header(h.run);
    read_first_blocks(h.run);
    order_drainage(h.run);
    const Store& s = h.s;
    ASSERT_TRUE(s.nca_use_frac);
    EXPECT_EQ(s.frac_nca_2d(2, 2), c.frac_22);
    EXPECT_EQ(s.frac_nca_2d(2, 3), c.frac_23);
    EXPECT_EQ(s.frac_nca_2d(3, 4), 1.0e6f);
    EXPECT_EQ(s.frac_nca_2d(1, 1), 0.0f);  // no basin area: kept at 0 whatever its share
    EXPECT_EQ(s.naa, 6);
    EXPECT_EQ(s.rank_2d(2, 3), 6);
    EXPECT_EQ(s.da_2d(2, 3), 6.0f);
    EXPECT_EQ(s.da_nca_2d(2, 3), c.da_nca);
  }
}

// A number written with millions of digits reads as its value in the map and
// in dem.r2s: 0.<9,999,998 zeros>13e10000001 is 130, and
// 0.<9,999,998 zeros>1015e10000001 is 101.5, so the run writes what it writes
// for the short numbers.
TEST(NcaDemRun, NumbersOfMillionsOfDigitsReadAsTheirValue) {
  const std::string zeros(9'999'998, '0');
  std::string map = read_file(kFixture + "/basin.map");
  map.replace(map.find(" 130 "), 5, " 0." + zeros + "13e10000001 ");
  std::string dem = read_file(kFixture + "/dem.r2s");
  dem.replace(dem.find(" 101.5 "), 7, " 0." + zeros + "1015e10000001 ");

  const auto plain = run_zal({.fixture = kFixture, .time_limit_seconds = kHangSeconds});
  const auto with_long = run_zal({.fixture = kFixture,
                                  .files = {{"basin.map", map}, {"dem.r2s", dem}},
                                  .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  ASSERT_EQ(with_long.status, 0) << with_long.out << with_long.err;
  EXPECT_EQ(with_long.out, plain.out);
  for (const auto& [name, text] : plain.files) {
    if (name == "basin.map" || name == "dem.r2s") continue;
    ASSERT_TRUE(with_long.has(name)) << name;
    EXPECT_EQ(testing_zal::mask_dates(with_long.file(name)), testing_zal::mask_dates(text)) << name;
  }
}

}  // namespace
}  // namespace zal
