#pragma once
// Grid blocks of the map file: a title line, then the rows from the northern
// edge (row ycount) to the southern edge (row 1), in free format or in fixed
// columns. Rows of a fixed-column map file are copied to the converted map on
// its channel as they are read. Most blocks are echoed to the run log.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "run.hpp"

namespace zal {

// How one block is read, copied and reported.
struct BlockSpec {
  int width;                    // fixed-column field width: (999f4.0), (999i2), (999I4)
  int decimals;                 // implied decimals of a fixed-column real field
  std::string_view copy_layout; // layout of a row in the converted copy
  bool copy_whole_part;         // a real block copied as integers (the whole part)
  std::string_view error_text;  // console record when a row cannot be read
  bool error_counts_lines;      // the record numbers the row from the top (else the row index)
  std::string_view what;        // the block's name in messages: "elevation", ...
  bool show_rows = false;       // fixed-column rows also go to the console in (999i2)
  std::string_view error_note = {};  // a record written after the error record
};

void read_block(Run& run, Grid<float>& grid, const BlockSpec& spec);
void read_block(Run& run, Grid<std::int32_t>& grid, const BlockSpec& spec);
// The rows of a block whose heading line the caller has read.
void read_block_rows(Run& run, Grid<std::int32_t>& grid, const BlockSpec& spec);

// The grid echo to the run log: the heading records, then two ruler lines and
// the rows from north to south labelled with their coordinate and index.
// Reals in the real layout (2i4,999f5.0); codes in the code layout (999i4).
void echo_grid(Run& run, std::initializer_list<std::string_view> heading, const Grid<float>& grid);
void echo_grid(Run& run, std::initializer_list<std::string_view> heading, const Grid<std::int32_t>& grid);
// The two ruler lines of the code layout alone, for echoes with rows of their own.
void echo_code_rulers(Run& run);

// Allocates the basin grids and reads the elevation, fraction and direction
// blocks, with the conversions and cell areas that go between them.
void read_first_blocks(Run& run);

}  // namespace zal
