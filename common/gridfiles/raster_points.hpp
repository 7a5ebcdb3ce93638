#pragma once
// Where the points of a raster (nca.r2s, dem.r2s) fall on the basin grid.
//
// A raster point stands for its pixel and is placed by the pixel's centre:
// point k (1-based) along an axis lies (k - 0.5) pixel sizes past the
// raster's origin. Its offset from the basin grid's origin, (raster origin -
// grid origin) + (k - 0.5) x pixel size, is worked in double precision from
// the header's numbers as read, and divided by the grid's cell size: the
// floor of that quotient, plus one, is the cell. A centre exactly on a grid
// line thus belongs to the cell east or north of it, and one on the grid's
// east or north edge lies outside. A raster on the basin grid (the same
// origin, the same or finer cells) puts every point half a pixel inside its
// own cell, clear of the cell edges; worked from absolute coordinates in
// single precision, the centre of a 0.5 m or 1 m pixel at a UTM northing
// above 4,194,304 m or 8,388,608 m falls on a tie and rounds onto the next
// cell's edge.
#include <cstdint>

namespace zal {

// A raster's points along one axis: the origin of its first pixel and the
// pixel size.
struct RasterAxis {
  float origin = 0.0f;
  float delta = 0.0f;
};

// The basin grid's cells along the same axis.
struct GridAxis {
  float origin = 0.0f;
  float delta = 0.0f;
  std::int32_t count = 0;
};

// The basin cell (1-based along `grid`) that holds the centre of point `k`
// (1-based along `raster`); 0 when the centre lies outside cells 1..count, or
// cannot be placed (a quotient that is not a number). The quotient is
// range-checked before it becomes an integer, so no centre far outside the
// grid overflows the conversion.
int cell_of_point(int k, const RasterAxis& raster, const GridAxis& grid);

}  // namespace zal
