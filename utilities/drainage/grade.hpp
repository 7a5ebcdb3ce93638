#pragma once
// Channel slopes, lengths and receiving cells.
//
// Expects: arrange has run (naa, yyy, xxx, rank_2d); s_2d, elv_2d and al set;
// slope_2d and next_2d as the basin builder left them (0).
//
// Leaves, at the cells of ranks 1..naa: ch_length_2d = al along a row or a
// column and al x 1.4142 on a diagonal (untouched for code 0); slope_2d = the
// drop to the receiving cell over the channel length, raised to at least
// 1.0e-7 and then to `slopemin`; next_2d = the rank of the receiving cell.
// A code outside 0..8 drains north-east. A cell whose receiving rank is not
// above its own (an unranked receiving cell, an uphill one, code 0, or a code
// leading off the grid, where the cell beyond counts as unranked at elevation
// 0) is a drainage error: `no_errors` goes up by one, the cell is reported on
// channel 39 (fort.39 unless opened by name), its next_2d becomes its own
// rank plus one and its slope is negated.
#include <cstdint>

#include "io/channels.hpp"
#include "store/store.hpp"

namespace zal {

void grade(Store& s, recio::Channels& channels, float slopemin, std::int32_t& no_errors);

}  // namespace zal
