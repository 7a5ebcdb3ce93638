#pragma once
// The bytes a Store holds in its grids, cell lists and tables: the allocated
// extents (borders included) times the element size, summed over every
// allocated member. Scalars and the store object itself are not counted.
#include <cstddef>

#include "store/store.hpp"

namespace zal {

std::size_t store_bytes(const Store& s);

}  // namespace zal
