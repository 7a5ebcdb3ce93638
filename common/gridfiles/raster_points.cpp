#include "gridfiles/raster_points.hpp"

namespace zal {

int cell_of_point(int k, const RasterAxis& raster, const GridAxis& grid) {
  const float centre = raster.origin + (static_cast<float>(k) - 0.5f) * raster.delta;
  const float q = (centre - grid.origin) / grid.delta;
  if (!(q >= 0.0f && q < static_cast<float>(grid.count))) return 0;
  return static_cast<int>(q) + 1;
}

}  // namespace zal
