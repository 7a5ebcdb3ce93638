#pragma once
#include "run.hpp"

namespace zal {

// The river-class, contour, channel and reach blocks of the map file, the
// number of river classes and the river class of every rank, the per-cell
// channel-parameter arrays, and the fetch over water of the lakes.
void read_more_grids(Run& run);

}  // namespace zal
