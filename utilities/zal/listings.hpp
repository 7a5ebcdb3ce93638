#pragma once
#include "run.hpp"

namespace zal {

// Writes the two listings of the watershed, new_format.shd (channel 36) and
// old_format.shd (channel 37), both already open: a header each, then one
// record per basin cell in drainage order. On the way it sets the internal
// slope sl1 of every ranked cell and, at every reach cell of the trimmed
// window, moves the class before water into water. Closes both files, then
// releases irough_2d and areamet, which no later step reads.
void write_listings(Run& run);

}  // namespace zal
