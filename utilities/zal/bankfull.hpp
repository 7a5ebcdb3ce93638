#pragma once
#include "run.hpp"

namespace zal {

// The last block of the map file, the bankfull values, always in free format;
// without a complete block every cell gets da/6 + 0.1.
void read_bankfull(Run& run);

}  // namespace zal
