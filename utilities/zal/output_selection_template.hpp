#pragma once
#include "run.hpp"

namespace zal {

// wfo_spec.new: the template of the simulation programs' output-selection
// file, with thirteen fixed items and fifteen items per land-cover class of
// the watershed file. A file that cannot be opened is reported and skipped;
// the run goes on. dummy, which the earlier grid outputs left holding their
// last frame, is released first.
void write_output_selection_template(Run& run);

}  // namespace zal
