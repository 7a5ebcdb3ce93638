#pragma once
// The demo watershed (20 x 18 cells of 1 km, one receiving cell) with both
// rasters on its cells: dem.r2s gives each basin cell one pixel, the map's
// elevation; nca.r2s marks the cells whose row and column add up to a
// multiple of 7 as not contributing. The answers take the non-contributing
// areas off the fractions (50 %) and ask for the elevation grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_zal.hpp"

namespace testing_zal {

inline const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
constexpr int kDemoRows = 18, kDemoCols = 20;

// Rows of values, south row first: grid[i - 1] is row i.
using Grid = std::vector<std::vector<float>>;

// The demo map's block under `title`: its rows stand north first, one line each.
inline Grid demo_block(const std::string& title) {
  std::vector<std::string> map;
  std::istringstream in(read_file(kDemo + "/demo.map"));
  for (std::string l; std::getline(in, l);) map.push_back(l);
  const auto at = std::find(map.begin(), map.end(), title);
  EXPECT_NE(at, map.end()) << title;
  Grid g(kDemoRows);
  for (int k = 0; k < kDemoRows && at != map.end(); ++k) {
    std::istringstream row(*(at + 1 + k));
    for (float x; row >> x;) g[static_cast<std::size_t>(kDemoRows - 1 - k)].push_back(x);
  }
  return g;
}

// Replaces the answer record `from` with `to`.
inline void answer(RunSpec& spec, const std::string& from, const std::string& to) {
  std::string& responses = spec.files["zal_responses.txt"];
  const auto at = responses.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  responses.replace(at, from.size(), to);
}

inline RunSpec demo_with_rasters() {
  const auto raster = [](const std::string& attribute, const std::vector<std::string>& rows) {
    std::string text =
        "########################################\n:FileType r2s  ASCII  EnSim 1.0\n#\n"
        "# DataType               2D Rect Cell\n#\n:Application             EnSimHydrologic\n"
        ":Version                 2.1.23\n:WrittenBy          JQ\n:CreationDate       2026-01-01  00:00\n#\n"
        "#---------------------------------------\n#\n:Projection         UTM\n:Ellipsoid          GRS80\n"
        ":Zone                             17\n#\n:xOrigin                    480000.0\n"
        ":yOrigin                   5430000.0\n:AttributeName      " +
        attribute +
        "\n:xCount                           20\n:yCount                           18\n"
        ":xDelta                       1000.0\n:yDelta                       1000.0\n#\n:EndHeader\n";
    for (const std::string& r : rows) text += r + "\n";  // south row first
    return text;
  };
  const Grid z = demo_block("elevations");
  std::vector<std::string> dem, nca;
  for (int i = 1; i <= kDemoRows; ++i) {
    std::string d, n;
    for (int j = 1; j <= kDemoCols; ++j) {
      const float e = z[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      d += (j > 1 ? " " : "") + (e > 0.0f ? std::to_string(static_cast<int>(e)) : std::string("-9999"));
      n += (j > 1 ? " " : "") + std::string((i + j) % 7 == 0 ? "0" : "1");
    }
    dem.push_back(d);
    nca.push_back(n);
  }
  RunSpec spec{.fixture = kDemo};
  spec.files["zal_responses.txt"] = read_file(kDemo + "/zal_responses.txt");
  spec.files["dem.r2s"] = raster("elevation", dem);
  spec.files["nca.r2s"] = raster("nca", nca);
  answer(spec, "adjust_frac_y|n               n", "adjust_frac_y|n               y");
  answer(spec, "nca_choice_1|2                0", "nca_choice_1|2                1");
  answer(spec, "%_to_use(choice_1)               0.0000000", "%_to_use(choice_1)              50.0000000");
  answer(spec, "create_max|mean.r2c_y~n       n", "create_max|mean.r2c_y~n       y");
  return spec;
}

}  // namespace testing_zal
