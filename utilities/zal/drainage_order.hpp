#pragma once
#include "run.hpp"

namespace zal {

// The non-contributing share of each cell, the terrain raster, then the
// drainage order: ranks and drainage areas (arrange), receiving cells,
// channel lengths and slopes (grade). A map without a cell above elevation 0
// has nothing to rank and stops the run.
void order_drainage(Run& run);

}  // namespace zal
