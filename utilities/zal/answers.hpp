#pragma once
#include "run.hpp"

namespace zal {

// The set-up answers, from zal_responses.txt or from the console (which then
// writes zal_responses.txt anew). Sets the map and parameter file names, the
// initials, outlets and inlets, wetland split, minimum slope, the
// non-contributing-area settings and the terrain-grid answer.
void read_answers(Run& run);

}  // namespace zal
