#pragma once
#include "run.hpp"

namespace zal {

// The non-contributing share of each cell, the terrain raster, then the
// drainage order: ranks and drainage areas (arrange), receiving cells,
// channel lengths and slopes (grade). A map without a cell above elevation 0
// has nothing to rank and stops the run. The drainage codes (s_2d), the
// terrain counts (elv_count) and, when the answers split no class by them,
// the non-contributing shares (nca) are released once read: no later step
// reads them.
void order_drainage(Run& run);

}  // namespace zal
