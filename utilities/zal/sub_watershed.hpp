#pragma once
#include "run.hpp"

namespace zal {

// Keeps in the watershed only the outlets of lastgrid and the cells that
// drain into them, drops the cells upstream of the inlets (the inlets stay),
// renumbers the kept cells and counts the empty border rows and columns that
// the outputs may leave out.
//
// Expects the ranking (na, naa, yyy, xxx, rank_2d) with next_2d above n for
// every rank n up to naa and 0 at the receiving cells, and lastgrid /
// no_outlets as the outlet step left them. Leaves rank_2d and next_2d in the
// new numbering (0 outside the kept cells), newrank / newnext indexed by the
// old rank, frac_2d 0 at every cell without a new downstream cell,
// new_grid_count and the four margins.
void extract_sub_watershed(Run& run);

}  // namespace zal
