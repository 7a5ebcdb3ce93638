#pragma once
#include "run.hpp"

namespace zal {

// new_ch_par.r2c: eleven channel parameters of every basin cell (the values
// of its river class, as the parameter file reader spread them) over the
// trimmed window of new_shd.r2c. Written only when a parameter file was named;
// the eleven per-cell lists are released either way.
void write_channel_parameter_grid(Run& run);

}  // namespace zal
