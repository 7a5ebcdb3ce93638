#pragma once
// The counts of a grid file's header, checked against the file itself before
// anything is allocated for them. Every cell of a grid needs a value in the
// file, and a value takes two bytes at the least (a digit and a separator in
// free format; the narrowest fixed-column field is two columns wide), so a
// file of B bytes holds at most B / 2 + 1 values. A header that claims more
// rows, more columns or more cells than that cannot describe its file: it
// stops the run before a grid of that size is allocated or its rows looped.
#include <cstdint>
#include <string_view>

namespace zal {

// The most values the file `file` can hold; no bound (the largest int64)
// when its size cannot be told.
std::int64_t values_a_file_holds(std::string_view file);

// Stops the run when `xcount` x `ycount` (negative counts taken as 0) exceeds
// what the file `file` can hold or what a cell index of 32 bits can number.
// The message starts with `where`, the file and the header line of the counts
// as the reader names them ("dem.r2s, line 13"), and gives the limit.
void check_grid_counts(std::string_view file, std::string_view where, std::int32_t xcount, std::int32_t ycount);

}  // namespace zal
