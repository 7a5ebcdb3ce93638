#pragma once
#include "run.hpp"

namespace zal {

// Writes the watershed file new_shd.r2c (channel 41): its keyword header and
// one frame per attribute over the trimmed window, rows south to north. On the
// way it asks whether non-positive channel slopes of basin cells may be set to
// the minimum slope, puts the internal slopes (sl1) into dummy, and turns the
// window's fetch into metres (times al). Expects the listings written (sl1,
// the fold at reach cells) and the cells outside the basin cleared. Split
// classes it cannot write, or more class frames than three-digit attribute
// numbers count, stop the run before the file is opened. Once the file is
// written, the attributes no later step reads are released: da_2d, da_nca_2d,
// bnkfll_2d, ch_length_2d, iak, sl1, ichnl_2d, frac_nca_2d, fetch_2d, nca and
// aclass_3d (slope_2d stays as the question left it).
void write_watershed_file(Run& run);

}  // namespace zal
