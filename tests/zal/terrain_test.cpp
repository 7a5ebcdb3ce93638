// The terrain raster aggregated onto the basin grid: points per cell, the
// progress lines, and a raster whose cell size cannot be divided by.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/harness.hpp"
#include "support/temp_dir.hpp"
#include "zal/terrain.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::stop_text;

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

TEST(Terrain, ARasterWithoutACellSizeStops) {
  InTempDir tmp;
  std::ofstream("dem.r2s") << raster(2, "0.0", 9.0f);
  Harness h;
  set_geometry(h.s);
  EXPECT_EQ(stop_text([&] { aggregate_terrain(h.run); }),
            "dem.r2s: :xDelta and :yDelta must be greater than 0; found :xDelta 0 and :yDelta 25");
}

}  // namespace
}  // namespace zal
