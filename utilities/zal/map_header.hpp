#pragma once
#include "run.hpp"

namespace zal {

// Opens the map file, the parameter file (unless its name begins with "n"),
// the listings and the run log; deletes stale new.map and new.shd; reads the
// map header up to ":endHeader" and checks the projection and the split share.
// A fixed-column map file gets the keyword header of its converted copy.
void read_map_header(Run& run);

}  // namespace zal
