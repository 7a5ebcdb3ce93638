#pragma once
#include "run.hpp"

namespace zal {

// The non-contributing share of each cell, the terrain raster, then the
// drainage order: ranks and drainage areas (arrange), receiving cells,
// channel lengths and slopes (grade).
void order_drainage(Run& run);

}  // namespace zal
