#pragma once
#include "run.hpp"

namespace zal {

// The closing checks: a note when the wetland split added a class, then a
// stop when a cell without basin fraction drains onward, then the closing
// note and the largest reach number (maxreach); frac_2d is then released.
void run_closing_checks(Run& run);

// 1D_reach_locations.xyz: for every reach (lake) number, the centre of each
// cell of the reach whose downstream cell lies outside it. A basin whose
// outlets differ in number from its receiving cells ends the run here with
// "Normal ending @ 3807", with the file open and empty (the normal ending
// puts it in place); otherwise the file is written and closed, and ireach_2d
// released.
void write_reach_locations(Run& run);

}  // namespace zal
