#pragma once
#include "run.hpp"

namespace zal {

// Elevations times the header's conversion factor; the factor becomes 1.
void convert_elevations(Run& run);
// Percentages of the fraction block become shares of the cell (0 to 1).
void convert_fractions(Run& run);
// The minimum slope bounded to 1.0e-7..1.0; the area and side of every cell
// from the projection, the nominal side al, and fractions turned into areas in
// square metres.
void compute_cell_areas(Run& run);

}  // namespace zal
