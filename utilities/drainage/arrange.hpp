#pragma once
// Cell ranking and drainage areas.
//
// Expects: the area17 grids allocated for xcount x ycount; elv_2d, frac_2d
// (square metres of basin per cell) and s_2d (drainage codes) set; rank_2d,
// da_2d and da_nca_2d 0 inside the grid; with nca_use_frac, frac_nca_2d in
// square metres.
//
// Leaves: the cells whose elevation is above 0 numbered 1..na by decreasing
// elevation, equal elevations by increasing row and then column, in rank_2d
// and in the cell lists yyy, xxx; naa = na less the ranked cells without basin
// area; da_2d (and, with nca_use_frac, da_nca_2d) in square kilometres at
// ranks 1..naa, each the cell's own area plus the drainage areas of the
// higher-ranked neighbours whose code leads into it; dummy 0 at ranked cells
// and the elevation elsewhere. An edge cell among ranks 1..naa gets its own
// area only and one console warning per pass.
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

void arrange(Store& s, recio::Console& console);

}  // namespace zal
