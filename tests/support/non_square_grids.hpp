#pragma once
// Basin grids whose cells are not square (100 x 50 m, at (1000, 2000)), one
// wider than tall and one taller than wide, with rasters of pixels that are
// not square either (50 x 25 m, from the same origin): two by two to a cell,
// reaching every row and column of the grid and three cells past its north
// and east edges. Pixel (l, k) is the one in row l from the south, column k:
// cell (i, j) holds the pixels of rows 2i - 1 and 2i, columns 2j - 1 and 2j.
#include <string>

#include "store/store.hpp"

namespace testing_zal {

struct NonSquareGrid {
  const char* what;
  int cols, rows;
  int raster_cols() const { return 2 * (cols + 3); }
  int raster_rows() const { return 2 * (rows + 3); }
};

inline constexpr NonSquareGrid kNonSquareGrids[] = {{"wider than tall", 5, 2}, {"taller than wide", 2, 5}};

inline void set_non_square_geometry(zal::Store& s, const NonSquareGrid& g) {
  s.xcount = g.cols;
  s.ycount = g.rows;
  s.xorigin = 1000.0f;
  s.yorigin = 2000.0f;
  s.xdelta = 100.0f;
  s.ydelta = 50.0f;
}

// The raster's text with `value(l, k)` for each pixel, in the header layout
// both readers take (that of nca.r2s: the geometry by line position).
template <class Value>
std::string non_square_raster(const NonSquareGrid& g, Value value) {
  std::string text;
  for (int line = 1; line <= 12; ++line) text += "#\n";
  text += ":Projection CARTESIAN\n#\n:xOrigin 1000.0\n:yOrigin 2000.0\n#\n:xCount " +
          std::to_string(g.raster_cols()) + "\n:yCount " + std::to_string(g.raster_rows()) +
          "\n:xDelta 50.0\n:yDelta 25.0\n#\n:EndHeader\n";
  for (int l = 1; l <= g.raster_rows(); ++l) {
    for (int k = 1; k <= g.raster_cols(); ++k) text += value(l, k) + " ";
    text += "\n";
  }
  return text;
}

}  // namespace testing_zal
