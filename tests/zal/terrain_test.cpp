// The terrain raster aggregated onto the basin grid: points per cell, the
// progress lines, cells and pixels that are not square, a raster whose cell
// size cannot be divided by, and whole runs whose grid numbers are not exact
// in binary.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gridfiles/r2s_reader.hpp"
#include "support/harness.hpp"
#include "support/non_square_grids.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/terrain.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;
using testing_zal::stop_text;
using testing_zal::write_text;

// A 2 x 2 basin grid of 100 m cells at (0, 0).
void set_geometry(Store& s) {
  s.xcount = 2;
  s.ycount = 2;
  s.xdelta = 100.0f;
  s.ydelta = 100.0f;
  s.create_elev_means = 'y';
}

// 25 m points, 8 columns and `rows` rows from the south, all of `value`.
std::string raster(int rows, const std::string& xdelta, float value) {
  std::string t = ":Projection CARTESIAN\n:xOrigin 0.0\n:yOrigin 0.0\n:xCount 8\n:yCount " + std::to_string(rows) +
                  "\n:xDelta " + xdelta + "\n:yDelta 25.0\n:endHeader\n";
  for (int i = 0; i < rows; ++i) t += "1 2 3 4 " + std::to_string(value) + " 0 -1 8\n";
  return t;
}

TEST(Terrain, FourPointsEachWayAndProgressEverySecondRowOfTwenty) {
  InTempDir tmp;
  std::ofstream("dem.r2s") << raster(20, "25.0", 9.0f);
  Harness h;
  set_geometry(h.s);
  aggregate_terrain(h.run);
  EXPECT_TRUE(h.said(" no points in the dem.r2s file:          25"));  // (100/25 + 1)^2
  EXPECT_TRUE(h.said(" doing row           2 /          20"));
  EXPECT_FALSE(h.said(" doing row           1 /          20"));
  // Rows 1-4 of the raster lie in basin row 1, 5-8 in row 2, the rest north of the grid.
  EXPECT_EQ(h.s.elv_dem(1, 1), 2.5f);  // 1 2 3 4
  EXPECT_EQ(h.s.elv_max(1, 1), 4.0f);
  EXPECT_EQ(h.s.elv_dem(2, 2), 8.5f);  // 9 and 8; 0 and -1 left out
  EXPECT_EQ(h.s.elv_count(2, 2), 8);
  EXPECT_EQ(h.s.elv_max(2, 2), 9.0f);
}

// Pixel (l, k) holds 100 l + k, so cell (i, j) gets 4 points, the largest
// 200 i + 2 j (the north-east one) and the mean
// 100 (2i - 0.5) + (2j - 0.5) = 200 i + 2 j - 50.5.
TEST(Terrain, CellsAndPixelsThatAreNotSquareOnGridsWiderThanTallAndTallerThanWide) {
  for (const testing_zal::NonSquareGrid& g : testing_zal::kNonSquareGrids) {
    SCOPED_TRACE(g.what);
    InTempDir tmp;
    write_text("dem.r2s", testing_zal::non_square_raster(g, [](int l, int k) { return std::to_string(100 * l + k); }));
    Harness h;
    testing_zal::set_non_square_geometry(h.s, g);
    h.s.create_elev_means = 'y';
    aggregate_terrain(h.run);
    for (int i = 1; i <= g.rows; ++i)
      for (int j = 1; j <= g.cols; ++j) {
        SCOPED_TRACE("row " + std::to_string(i) + ", column " + std::to_string(j));
        EXPECT_EQ(h.s.elv_count(i, j), 4);
        EXPECT_EQ(h.s.elv_max(i, j), static_cast<float>(200 * i + 2 * j));
        EXPECT_EQ(h.s.elv_dem(i, j), static_cast<float>(200 * i + 2 * j) - 50.5f);
      }
  }
}

TEST(Terrain, ARasterWithoutACellSizeStops) {
  InTempDir tmp;
  std::ofstream("dem.r2s") << raster(2, "0.0", 9.0f);
  Harness h;
  set_geometry(h.s);
  EXPECT_EQ(stop_text([&] { aggregate_terrain(h.run); }),
            "dem.r2s: :xDelta and :yDelta must be greater than 0; found :xDelta 0 and :yDelta 25");
}

// Whole runs of the nca_dem basin (5 x 4 cells, no nca.r2s) on a grid whose
// cell size, or origin, single precision cannot hold exactly: 92.6 m cells at
// (500000, 5400000) UTM, 0.1 degree cells at (-75.3, 45.7) LATLONG. Each point
// of dem.r2s belongs to the basin cell that holds its pixel's centre; placed
// by its corner, the rounding moved whole columns and rows into the cell west
// or south (a column of 0.00 beside one of two cells' points).
//  - The same grid: one point a cell, 100 x row + 10 x column; mean and
//    largest value are that value.
//  - Twice as fine: four points a cell, that value plus 0, 1, 2 and 5 (the
//    south-west, south-east, north-west and north-east point); the mean is
//    the value plus 2, the largest plus 5.
//  - Twice as coarse, 4 x 4 points of 10 x row + column, the origin one and a
//    half basin cells west and south of the grid's: the centre of point k lies
//    2k - 2.5 basin cells from the grid's origin (-0.5, 1.5, 3.5, 5.5), in
//    the middle of a cell, so points 2 and 3 fall in cells 2 and 4, point 1
//    lies half a cell outside the grid and point 4 beyond its 5 columns and 4
//    rows. Every other cell has no point: mean 0, largest -1000.
TEST(TerrainRun, EveryPointFallsInTheCellOfItsCentre) {
  enum class Raster { same, fine, coarse };
  struct Case {
    const char* what;
    const char* projection;
    const char* xorigin;  // the basin grid
    const char* yorigin;
    const char* delta;
    Raster raster;
    const char* raster_xorigin;
    const char* raster_yorigin;
    const char* raster_delta;
  };
  const Case cases[] = {
      {"UTM, the same grid", "UTM", "500000.0", "5400000.0", "92.6", Raster::same, "500000.0", "5400000.0", "92.6"},
      {"UTM, twice as fine", "UTM", "500000.0", "5400000.0", "92.6", Raster::fine, "500000.0", "5400000.0", "46.3"},
      {"UTM, twice as coarse", "UTM", "500000.0", "5400000.0", "92.6", Raster::coarse, "499861.1", "5399861.1",
       "185.2"},
      {"LATLONG, the same grid", "LATLONG", "-75.3", "45.7", "0.1", Raster::same, "-75.3", "45.7", "0.1"},
      {"LATLONG, twice as fine", "LATLONG", "-75.3", "45.7", "0.1", Raster::fine, "-75.3", "45.7", "0.05"},
      {"LATLONG, twice as coarse", "LATLONG", "-75.3", "45.7", "0.1", Raster::coarse, "-75.45", "45.55", "0.2"},
  };
  constexpr std::size_t kRows = 4, kCols = 5;
  using Values = std::vector<std::vector<float>>;  // [row - 1][column - 1], south row first
  const std::string fixture = std::string(ZAL_FIXTURES) + "/nca_dem/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string map = read_file(fixture + "basin.map");
    map = replaced(map, ":Projection UTM", std::string(":Projection ") + c.projection);
    map = replaced(map, ":xOrigin 500000.0", std::string(":xOrigin ") + c.xorigin);
    map = replaced(map, ":yOrigin 4000000.0", std::string(":yOrigin ") + c.yorigin);
    map = replaced(map, ":xDelta 1000.0", std::string(":xDelta ") + c.delta);
    map = replaced(map, ":yDelta 1000.0", std::string(":yDelta ") + c.delta);

    Values points, means(kRows, std::vector<float>(kCols)), maxes = means;
    if (c.raster == Raster::coarse) {
      points = {{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}, {41, 42, 43, 44}};
      const float none = -1000.0f;
      means = {{0, 0, 0, 0, 0}, {0, 22, 0, 23, 0}, {0, 0, 0, 0, 0}, {0, 32, 0, 33, 0}};
      maxes = {{none, none, none, none, none}, {none, 22, none, 23, none}, {none, none, none, none, none},
               {none, 32, none, 33, none}};
    } else {
      const std::size_t per_cell = c.raster == Raster::fine ? 2 : 1;
      const float offsets[2][2] = {{0, 1}, {2, 5}};  // [north][east] within a cell
      const auto value = [](std::size_t i, std::size_t j) { return static_cast<float>(100 * (i + 1) + 10 * (j + 1)); };
      points.assign(kRows * per_cell, std::vector<float>(kCols * per_cell));
      for (std::size_t r = 0; r < points.size(); ++r)
        for (std::size_t k = 0; k < points[r].size(); ++k)
          points[r][k] = value(r / per_cell, k / per_cell) + (per_cell == 2 ? offsets[r % 2][k % 2] : 0.0f);
      for (std::size_t i = 0; i < kRows; ++i)
        for (std::size_t j = 0; j < kCols; ++j) {
          means[i][j] = value(i, j) + (per_cell == 2 ? 2.0f : 0.0f);
          maxes[i][j] = value(i, j) + (per_cell == 2 ? 5.0f : 0.0f);
        }
    }
    std::string dem = std::string(":Projection         ") + c.projection + "\n:Ellipsoid          GRS80\n" +
                      ":xOrigin " + c.raster_xorigin + "\n:yOrigin " + c.raster_yorigin + "\n:xCount " +
                      std::to_string(points[0].size()) + "\n:yCount " + std::to_string(points.size()) +
                      "\n:xDelta " + c.raster_delta + "\n:yDelta " + c.raster_delta + "\n:EndHeader\n";
    for (const auto& row : points) {
      for (const float v : row) dem += std::to_string(static_cast<int>(v)) + " ";
      dem += "\n";
    }

    const auto r = run_zal({.files = {{"basin.map", map},
                                      {"zal_responses.txt", read_file(fixture + "zal_responses.txt")},
                                      {"dem.r2s", dem}},
                            .time_limit_seconds = testing_zal::kHangSeconds});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& [name, expected] : {std::pair{"elv_means.r2c", &means}, std::pair{"elv_max.r2c", &maxes}}) {
      InTempDir tmp;
      write_text(name, r.file(name));
      Harness h;
      read_r2s_beta(h.s, h.con, h.ch, 99, name);
      ASSERT_EQ(h.s.grid_header.xcount, static_cast<int>(kCols)) << name;
      ASSERT_EQ(h.s.grid_header.ycount, static_cast<int>(kRows)) << name;
      for (std::size_t i = 0; i < kRows; ++i)
        for (std::size_t j = 0; j < kCols; ++j)
          EXPECT_EQ(h.s.inarray(static_cast<int>(i + 1), static_cast<int>(j + 1)), (*expected)[i][j])
              << name << " row " << i + 1 << " column " << j + 1;
    }
  }
}

}  // namespace
}  // namespace zal
