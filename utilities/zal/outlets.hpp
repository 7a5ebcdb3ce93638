#pragma once
#include "run.hpp"

namespace zal {

// Every chosen outlet becomes the cell it drains to; with none chosen the
// last rank is the single outlet.
void set_outlets(Run& run);

}  // namespace zal
