#pragma once
#include "run.hpp"

namespace zal {

// The ranking echoed to the run log, then the codes of every ranked cell
// tested: faults are reported and the run goes on after a closing warning; a
// map without a receiving cell stops the run. The receiving cells are left
// without a downstream cell.
void check_cells(Run& run);

}  // namespace zal
