#pragma once
// The counts of a grid file's header, checked against the file itself before
// anything is allocated for them, so that a small file whose header claims a
// huge grid stops the run instead of sizing gigabytes.
//
// The check applies to blocks that hold more values than the file has bytes;
// smaller ones are sized like the file, and a file that ends early is left to
// its reader, which names the row it misses. It refuses only files that the
// readers could not read either:
//  - Every row of a block begins on a line of its own (free format), or takes
//    a line for every 999 values (fixed columns), so the file must have a
//    line after its header for every line its blocks need. A free-format
//    reader passes blank lines over: there each row needs a line that holds
//    something. A fixed-column row may be blank.
//  - A row's values cannot be bounded by the bytes: repeat counts ("200*0"),
//    rows ended early by "/" and short fixed-column lines hold many values
//    in few bytes. So the first row of a free-format file is passed over as
//    it will be read: the file must not end before it is complete.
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
