// The basin cell that holds a raster point's centre, along one axis.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "gridfiles/raster_points.hpp"

namespace zal {
namespace {

TEST(RasterPoints, EachCentreFallsInTheCellThatHoldsIt) {
  struct Case {
    const char* what;
    RasterAxis raster;
    GridAxis grid;
    int k;
    int cell;  // 0: outside the grid
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.5 m LiDAR pixels on three 1 km rows at northing 5,430,000: centre k lies
  // (k - 0.5) x 0.5 m north of the grid's origin. A float holds only half
  // metres there: 5,430,999.75 (k = 2000) is a tie that rounds to the even
  // 5,431,000.0, the edge of row 2.
  const RasterAxis lidar{5430000.0f, 0.5f};
  const GridAxis km_rows{5430000.0f, 1000.0f, 3};
  // 1 m pixels at northing 9,990,000, where a float holds whole metres:
  // 9,990,999.5 (k = 1000) rounds to the even 9,991,000.
  const RasterAxis metre{9990000.0f, 1.0f};
  const GridAxis two_km_rows{9990000.0f, 1000.0f, 2};
  // CARTESIAN, four 250 m cells from -1000 to 0; pixels of 250 m from -1125,
  // so centre k lies at -1000 + (k - 1) x 250, on a grid line.
  const RasterAxis on_lines{-1125.0f, 250.0f};
  const GridAxis four{-1000.0f, 250.0f, 4};
  const Case cases[] = {
      {"LiDAR, first pixel: 0.25 m / 1000", lidar, km_rows, 1, 1},
      {"LiDAR, last pixel of row 1: 999.75 m", lidar, km_rows, 2000, 1},
      {"LiDAR, first pixel of row 2: 1000.25 m", lidar, km_rows, 2001, 2},
      {"LiDAR, last pixel of row 2: 1999.75 m", lidar, km_rows, 4000, 2},
      {"LiDAR, first pixel of row 3: 2000.25 m", lidar, km_rows, 4001, 3},
      {"LiDAR, last pixel of row 3: 2999.75 m", lidar, km_rows, 6000, 3},
      {"LiDAR, past the north edge: 3000.25 m", lidar, km_rows, 6001, 0},
      {"1 m pixels, last of row 1: 999.5 m", metre, two_km_rows, 1000, 1},
      {"1 m pixels, first of row 2: 1000.5 m", metre, two_km_rows, 1001, 2},
      {"on the first grid line: -1000", on_lines, four, 1, 1},
      {"on an inner grid line: -500, between cells 2 and 3", on_lines, four, 3, 3},
      {"on the last inner line: -250", on_lines, four, 4, 4},
      {"on the east edge: 0", on_lines, four, 5, 0},
      {"west of the grid: -1125 is half a cell out", {-1250.0f, 250.0f}, four, 1, 0},
      {"a pixel size that is not a number", {-1000.0f, nan}, four, 1, 0},
      // 6e38 m east of the origin: past every integer, and past the largest
      // float, yet no conversion overflows.
      {"far beyond the grid", {3.0e38f, 1.0f}, {-3.0e38f, 1.0f, 4}, 1, 0},
      {"the last point of the longest raster row, far beyond", {0.0f, 1.0e30f}, four, INT_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_of_point(c.k, c.raster, c.grid), c.cell) << c.what;
}

}  // namespace
}  // namespace zal
