/*
 * Maps a raster point to a grid cell along one axis.
 */
#include "gridfiles/raster_points.hpp"

namespace zal {

int cell_of_point(int k, const RasterAxis& raster, const GridAxis& grid) {
  const double offset = (static_cast<double>(raster.origin) - static_cast<double>(grid.origin)) +
                        (static_cast<double>(k) - 0.5) * static_cast<double>(raster.delta);
  const double q = offset / static_cast<double>(grid.delta);
  // Written as a negation because a NaN quotient fails both comparisons and must give 0.
  if (!(q >= 0.0 && q < static_cast<double>(grid.count))) return 0;
  return static_cast<int>(q) + 1;
}

}  // namespace zal
