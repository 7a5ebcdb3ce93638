#pragma once
#include "run.hpp"

namespace zal {

// From class percentages (aclass_read) to class fractions (aclass_3d): the
// impervious share of the last class goes to class 1, the wetland class may
// be split into an uncoupled and a coupled part (one class more), every
// cell's classes are scaled to add up to 1, and ranked cells of all water
// without a reach number keep 1 % of class 1. aclass_read is released.
void adjust_class_shares(Run& run);

}  // namespace zal
