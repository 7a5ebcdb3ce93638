#pragma once
// The counts of a grid file's header, checked against the file itself before
// anything is allocated for them, so that a small file whose header claims a
// huge grid stops the run instead of sizing gigabytes.
//
// The check refuses only files that the readers could not read either:
//  - Every row of a block begins on a line of its own (free format), or takes
//    a line for every 999 values (fixed columns), and a line takes a byte at
//    the least, so the file must have a byte for every line its rows need.
//  - A row's values cannot be bounded by the bytes: repeat counts ("200*0"),
//    rows ended early by "/" and short fixed-column lines hold many values
//    in few bytes. So when the header claims more cells than the file has
//    bytes, the first row is passed over as it will be read: the file must
//    not end before it is complete.
// A file that passes really describes a grid of that size, row by row.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zal {

// Where a grid's rows stand in its file.
struct GridRows {
  std::size_t after_line = 0;  // the first block begins after this line
  std::int64_t blocks = 1;     // blocks of ycount rows, one after the other
  bool titled = false;         // each block begins with a line of its own (a title, a name)
  bool fixed_columns = false;  // rows in fixed columns, 999 values a line
};

// The size of the file `file` in bytes, at most 2^62: that also when its size
// cannot be told (no bound).
std::int64_t bytes_in_file(std::string_view file);

// Stops the run when `xcount` x `ycount` (negative counts taken as 0) cannot
// stand in the file `file` as `rows` says, or has more cells than a cell index
// of 32 bits can number. The message starts with `where`, the file and the
// header line of the counts as the reader names them ("dem.r2s, line 13").
void check_grid_counts(std::string_view file, std::string_view where, std::int32_t xcount, std::int32_t ycount,
                       const GridRows& rows);

}  // namespace zal
