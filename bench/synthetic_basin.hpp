#pragma once
// Synthetic basins of any size, for benchmarks and as the grids behind
// generated map files.
//
// fill_synthetic_basin() sets the grid geometry and cell side of a Store,
// allocates its area17 group and fills, for every cell:
//  - elv_2d: elevations in metres that fall along a D8 network: every basin
//    cell drains to a strictly lower neighbour, and every path ends at the one
//    receiving cell; equal elevations elsewhere are common (0.1 m steps);
//  - s_2d: the drainage codes of that network (1 north-east .. 8 north);
//  - frac_2d: the basin area of the cell in square metres (the whole cell
//    inside the basin, 0 outside), and ch_length_2d its square root;
//  - ireach_2d: one lake (reach 1), an ellipse inside the basin.
// Around the basin lies a blank border, `border` cells wide, of elevation 0,
// code 0 and no basin area. The receiving cell is the lowest ranked cell: on
// the southern row of the basin's frame, mid-way, elevation 1 m above 0 (with
// a relief: the lowest of that row, at its own elevation), no basin area,
// draining south into the border.
//
// The result depends only on the shape and the seed. The store holds nothing
// else, so a map-file writer can take the grids as they are.
#include <cstdint>
#include <vector>

#include "store/store.hpp"

namespace zal_bench {

struct BasinShape {
  int rows = 0;              // ycount, the blank border included
  int cols = 0;              // xcount, the blank border included
  int border = 1;            // width of the blank border, at least 1
  std::uint32_t seed = 1;    // terrain noise and hill phases
  float cell_side = 100.0f;  // al, metres
  // Real terrain in place of the generated one: the elevations (metres, above
  // 0) of the cells inside the border, row by row from the south, each row
  // from the west. The network is carved from them as from the generated
  // terrain, and the receiving cell is the lowest of the frame's southern row.
  const std::vector<float>* relief = nullptr;
};

struct SyntheticBasin {
  int outlet_row = 0, outlet_col = 0;  // the receiving cell
  std::int64_t basin_cells = 0;        // cells with basin area
  std::int64_t lake_cells = 0;
};

// Throws std::invalid_argument when the shape leaves fewer than 2 x 2 cells
// inside the border, or a relief is not of the frame's size or holds an
// elevation not above 0.
SyntheticBasin fill_synthetic_basin(zal::Store& s, const BasinShape& shape);

}  // namespace zal_bench
