#pragma once
#include "run.hpp"

namespace zal {

// The land-cover class blocks of the map file: for every class its name and
// its grid of percentages, into class_name and aclass_read, with the class
// arrays allocated first.
void read_land_cover(Run& run);

}  // namespace zal
