#pragma once
#include "run.hpp"

namespace zal {

// new.pdl: the template of the station-list file for the trimmed grid, with
// one placeholder station at the centre of the grid in each list. A file that
// cannot be opened stops the run.
void write_station_list_template(Run& run);

}  // namespace zal
