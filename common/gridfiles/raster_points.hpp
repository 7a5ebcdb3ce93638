#pragma once
// Where the points of a raster (nca.r2s, dem.r2s) fall on the basin grid.
//
// A raster point stands for its pixel and is placed by the pixel's centre:
// point k (1-based) along an axis lies at the raster's origin plus
// (k - 0.5) cell sizes. It belongs to the basin cell whose span holds that
// centre: the floor of its offset from the basin origin in basin cells, plus
// one. A raster on the basin grid (the same origin, the same or finer cells)
// thus puts every point half a pixel inside its own cell, clear of the cell
// edges, however the origin and the cell size round in single precision;
// placing points by their corners put them on the edges, where rounding moved
// whole rows and columns into the cell before.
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
