#pragma once
// Fetch over water.
//
// Expects: arrange has run (naa, yyy, xxx); ireach_2d holds the reach (lake)
// number of every cell, 0 for none; fetch_2d not yet allocated.
//
// Leaves: fetch_2d (ycount, xcount, 8), direction planes in the order of the
// drainage codes (1 north-east .. 8 north), in cell sides. A cell of ranks
// 1..naa with a nonzero reach number holds, per direction, the distance to the
// farthest cell of the unbroken run of same-reach cells along that ray: s + 0.5
// after s orthogonal steps, sqrt(2 s^2) + 0.7 after s diagonal steps (0.5 and
// 0.7 when the run is empty). The outermost rows and columns are never stepped
// onto. Every other cell holds 0. Writes the largest reach number to the
// console. Stops the run when fetch_2d cannot be allocated (or already is).
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

void ftch(Store& s, recio::Console& console);

}  // namespace zal
