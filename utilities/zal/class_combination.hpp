#pragma once
#include "run.hpp"

namespace zal {

// The optional class combination table (class_combine.csv, version 2, or
// class_combine.txt, version 1): the map's classes are added up into the
// table's new classes, which take the new names and set ntype. Without a
// table the classes stay as read; the warning block and its pause come
// either way. With a table, the sums take the place of the classes in
// aclass_read, and the accumulator's planes and the map's classes beyond the
// new ones are released.
void combine_classes(Run& run);

}  // namespace zal
