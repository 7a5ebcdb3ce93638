// make_basin: writes the input files of a whole run (see basin_files.hpp) into
// a folder, for scripts/side-by-side.sh and runs by hand.
//
//   make_basin FOLDER SIDE           the generated basin of bench_run, SIDE cells a side
//   make_basin FOLDER RELIEF CELL_M  a basin carved from real terrain, cells CELL_M metres a side
//
// RELIEF is a text file: the row and column counts, then that many
// elevations in metres (above 0), row by row from the north, each row from
// the west, separated by blanks or line ends. The basin has those cells
// inside a blank border one cell wide.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <string>
#include <vector>

#include "basin_files.hpp"

namespace {

// The relief's elevations, rows from the south as the store holds them.
std::vector<float> read_relief(const std::string& file, int& rows, int& cols) {
  std::ifstream in(file);
  if (!(in >> rows >> cols) || rows < 2 || cols < 2)
    throw std::runtime_error(file + ": expected the row and column counts");
  std::vector<float> north_first(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (float& z : north_first)
    if (!(in >> z)) throw std::runtime_error(file + ": expected " + std::to_string(north_first.size()) + " elevations");
  std::vector<float> south_first(north_first.size());
  const auto width = static_cast<std::size_t>(cols);
  for (int r = 0; r < rows; ++r)
    std::copy_n(north_first.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows - 1 - r) * width),
                width, south_first.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * width));
  return south_first;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_basin FOLDER SIDE | make_basin FOLDER RELIEF CELL_METRES\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    zal_bench::BasinFiles files;
    if (argc == 3) {
      const int side = std::atoi(argv[2]);
      files = zal_bench::write_basin_files(folder, {side, side, 1, 7u, 100.0f});
    } else {
      int rows = 0, cols = 0;
      const std::vector<float> relief = read_relief(argv[2], rows, cols);
      zal_bench::BasinShape shape{rows + 2, cols + 2, 1, 7u, std::strtof(argv[3], nullptr)};
      shape.relief = &relief;
      files = zal_bench::write_basin_files(folder, shape);
    }
    std::printf("%s: %lld ranked cells, outlet rank %d, %.1f MB of input\n", folder.c_str(),
                static_cast<long long>(files.ranked_cells), files.outlet_rank,
                static_cast<double>(files.input_bytes) / 1e6);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_basin: %s\n", e.what());
    return 1;
  }
  return 0;
}
