#pragma once
// The input files of a whole run on a synthetic basin, written into a folder:
//  - basin.map: a free-format map file (keyword header, then the blocks of
//    elevations, fractions in percent, drainage directions, river classes,
//    contour counts, channel counts, reach numbers, 8 land-cover classes
//    with their names, and bankfull values);
//  - nca.r2s: the non-contributing-area raster on the basin's cells (1 for a
//    contributing cell, 0 for about one cell in ten);
//  - dem.r2s: a terrain raster on the basin's cells, the map elevations with
//    a few centimetres of relief;
//  - basin.csv: a keyword parameter file for the 3 river classes and the 8
//    land-cover classes, so that the run also writes new_ch_par.r2c;
//  - zal_responses.txt: the answers to every question, with the parameter
//    file, one outlet (the sub-watershed), the non-contributing areas
//    reducing the fractions, the fractions adjusted and the elevation grids
//    wanted.
// The outlet is the ranked cell on the main stream whose drainage area comes
// closest to 60 % of the basin, so the run extracts and trims a real
// sub-watershed.
#include <cstdint>
#include <filesystem>

#include "synthetic_basin.hpp"

namespace zal_bench {

struct BasinFiles {
  std::int32_t outlet_rank = 0;   // the rank answered as the outlet
  std::int64_t ranked_cells = 0;  // na of the whole map
  std::uint64_t input_bytes = 0;  // the five files together
};

// Generates the basin of `shape` and writes the five files into `folder`.
// Throws std::runtime_error when a file cannot be written.
BasinFiles write_basin_files(const std::filesystem::path& folder, const BasinShape& shape);

}  // namespace zal_bench
