#pragma once
#include "run.hpp"

namespace zal {

// The terrain raster dem.r2s, when the elevation grids are wanted: read with
// the r2s reader and aggregated onto the basin grid. Every raster point with a
// value above 0 is counted in the basin cell that holds its pixel's centre
// (gridfiles/raster_points.hpp): elv_dem gets the mean of those values (0 when
// none), elv_max the largest (-1000 when none). A wanted raster that is
// missing is a warning with a pause; the terrain group is then not allocated.
void aggregate_terrain(Run& run);

}  // namespace zal
