#pragma once
// Small hand-made basins for the drainage tests. Maps are written as they are
// drawn: the first line is the northern row (row ycount), each line from west
// to east.
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "io/console.hpp"
#include "store/store.hpp"

namespace testing_zal {

// A store whose area17 grids are allocated for rows x cols (all 0).
inline zal::Store basin_store(int rows, int cols) {
  zal::Store s;
  s.ycount = rows;
  s.xcount = cols;
  zal::allocate_area17(s);
  return s;
}

template <class T>
void set_map(zal::Grid<T>& g, std::initializer_list<std::initializer_list<std::type_identity_t<T>>> north_first) {
  if (north_first.size() != static_cast<std::size_t>(g.rows())) throw std::invalid_argument("map rows");
  int row = g.rows();
  for (const auto& line : north_first) {
    if (line.size() != static_cast<std::size_t>(g.cols())) throw std::invalid_argument("map columns");
    int col = 1;
    for (const T v : line) g(row, col++) = v;
    --row;
  }
}

// A console with no input whose output is kept.
struct CapturedConsole {
  std::istringstream in;
  std::ostringstream out;
  recio::Console console{in, out};

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) result.push_back(line);
    return result;
  }
};

}  // namespace testing_zal
