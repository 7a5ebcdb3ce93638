#pragma once
// The demo map with its first basin cell of the northern row draining north,
// off the basin: a drainage error, whose slope is turned negative. The run
// writes the drainage-error report fort.39 and, after the watershed file's
// fourth frame, asks the question on negative slopes, with the watershed file
// still waiting in memory and the run log open.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_zal.hpp"

namespace testing_zal {

inline std::string map_with_a_negative_slope() {
  std::string map = read_file(std::string(ZAL_EXAMPLES) + "/demo/demo.map");
  const auto block = map.find("drainage directions\n");
  const auto northern_row = map.find('\n', map.find('\n', block) + 1) + 1;  // after the border row
  EXPECT_EQ(map.substr(northern_row, 5), " 0  3");
  map[northern_row + 4] = '8';
  return map;
}

// A map of the demo's layout (a keyword header, then blocks of a title line
// and one line a row, north first, each row ending in an outside cell) with
// `columns` more outside cells at the east of every row and `rows` more rows
// of outside cells at the north: its grids, echoed in the run log, are large.
inline std::string widened(const std::string& map, int columns, int rows) {
  std::istringstream in(map);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int xcount = 0, ycount = 0;
  std::string out;
  std::size_t k = 0;
  const auto count = [&](const std::string& line, const char* key, int& value, int more) {
    if (!line.starts_with(key)) return false;
    value = std::stoi(line.substr(line.find_last_of(' ') + 1));
    out += line.substr(0, line.find_last_of(' ') + 1) + std::to_string(value + more) + "\n";
    return true;
  };
  for (; k < lines.size() && !lines[k].starts_with(":endHeader"); ++k)
    if (!count(lines[k], ":xCount", xcount, columns) && !count(lines[k], ":yCount", ycount, rows)) out += lines[k] + "\n";
  EXPECT_GT(xcount * ycount, 0) << "no grid size in the header";
  out += lines[k++] + "\n";
  // A row's fields are as wide as its line (without its leading blank) is
  // long over the count; the last one, an outside cell, is repeated.
  const auto widen = [&](const std::string& row) {
    const std::size_t width = (row.size() + 1) / static_cast<std::size_t>(xcount);
    std::string wide = row;
    for (int c = 0; c < columns; ++c) wide += row.substr(row.size() - width);
    return wide + "\n";
  };
  while (k < lines.size()) {
    const std::string& title = lines[k++];
    out += title + "\n";
    if (title.empty() || k + static_cast<std::size_t>(ycount) > lines.size()) continue;
    for (int r = 0; r < rows; ++r) out += widen(lines[k]);  // the northern border row
    for (int r = 0; r < ycount; ++r) out += widen(lines[k++]);
  }
  return out;
}

}  // namespace testing_zal
