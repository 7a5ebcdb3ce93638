#pragma once
#include "run.hpp"

namespace zal {

// elv_means.r2c and elv_max.r2c: the mean and the largest terrain elevation
// of every cell of the trimmed window, in the projection of dem.r2s. Written
// only when they were asked for and the terrain raster was read; the terrain
// grids (elv_dem, elv_max, outarray) are then released. The channel slopes
// (slope_2d), read last by the watershed file, are released first.
void write_elevation_grids(Run& run);

}  // namespace zal
