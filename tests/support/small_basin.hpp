#pragma once
// A small free-format basin for the steps after the outlets: 5 x 5 cells, a
// 3 x 3 valley draining south into one receiving cell (row 1, column 3).
//
// Ranks (elevation descending, ties by row then column): (4,2)=1 (4,4)=2
// (4,3)=3 (3,2)=4 (3,4)=5 (3,3)=6 (2,2)=7 (2,4)=8 (2,3)=9, receiving (1,3)=10.
// Every basin cell is 1 km2; drainage areas: 1 for (4,*), (3,2), (3,4), (2,2),
// (2,4); 4 for (3,3); 9 for (2,3); 0 for the receiving cell.
// The middle row (3,2..4) is lake 1. River class 3 outside the basin (5,1).
#include <fstream>
#include <string>

#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/drainage_order.hpp"
#include "zal/grid_blocks.hpp"
#include "zal/map_header.hpp"
#include "zal/outlets.hpp"

namespace testing_zal {

inline std::string small_header(int classes, float impervious = 0.0f) {
  return "#\n"
         ":Projection UTM\n"
         ":Ellipsoid GRS80\n"
         ":Zone 17\n"
         ":xOrigin 500000.0\n"
         ":yOrigin 4000000.0\n"
         ":xCount 5\n"
         ":yCount 5\n"
         ":xDelta 1000.0\n"
         ":yDelta 1000.0\n"
         ":contourInterval 10.0\n"
         ":imperviousArea " +
         std::to_string(impervious) +
         "\n"
         ":classCount " +
         std::to_string(classes) +
         "\n"
         ":elevConversion 1.0\n"
         ":endHeader\n";
}

inline const std::string kSmallFirstBlocks =
    "elevations\n"
    "0 0 0 0 0\n"
    "0 90 80 90 0\n"
    "0 70 60 70 0\n"
    "0 50 40 50 0\n"
    "0 0 30 0 0\n"
    "fractions\n"
    "0 0 0 0 0\n"
    "0 100 100 100 0\n"
    "0 100 100 100 0\n"
    "0 100 100 100 0\n"
    "0 0 0 0 0\n"
    "directions\n"
    "0 0 0 0 0\n"
    "0 3 4 5 0\n"
    "0 3 4 5 0\n"
    "0 2 4 6 0\n"
    "0 0 0 0 0\n";

inline const std::string kSmallRiverClasses =
    "river classes\n"
    "3 0 0 0 0\n"
    "0 1 2 1 0\n"
    "0 1 2 1 0\n"
    "0 1 2 1 0\n"
    "0 0 0 0 0\n";

inline const std::string kSmallOtherGrids =
    "contour counts\n"
    "0 0 0 0 0\n"
    "0 1 2 1 0\n"
    "0 2 1 2 0\n"
    "0 1 2 1 0\n"
    "0 0 0 0 0\n"
    "channel counts\n"
    "0 0 0 0 0\n"
    "0 1 1 1 0\n"
    "0 1 1 1 0\n"
    "0 1 1 1 0\n"
    "0 0 0 0 0\n"
    "reach numbers\n"
    "0 0 0 0 0\n"
    "0 0 0 0 0\n"
    "0 1 1 1 0\n"
    "0 0 0 0 0\n"
    "0 0 0 0 0\n";

// A class block whose interior cells all hold `v`, the receiving cell `outlet`.
inline std::string uniform_class(const std::string& name, int v, int outlet = 0) {
  const std::string in = " " + std::to_string(v) + " ";
  return name + "\n0 0 0 0 0\n0" + in + std::to_string(v) + in + "0\n0" + in + std::to_string(v) + in + "0\n0" + in +
         std::to_string(v) + in + "0\n0 0 " + std::to_string(outlet) + " 0 0\n";
}

// A harness in a fresh folder with the map written and the answers of a
// whole-watershed run without a parameter file.
struct SmallBasin {
  InTempDir tmp;
  Harness h;
  explicit SmallBasin(const std::string& map, const std::string& input = "") : h(input) {
    write_text("small.map", map);
    h.v.fn1 = "small.map";
    h.s.fln_at(2) = "na";
    h.s.adjust_frac = 'n';
    h.s.create_elev_means = 'n';
    h.v.slopemin = 0.0001f;
  }
  // Header, first blocks, ranking and outlets: the map file stands before the river classes.
  void up_to_outlets() {
    zal::read_map_header(h.run);
    zal::read_first_blocks(h.run);
    zal::order_drainage(h.run);
    zal::set_outlets(h.run);
  }
  std::string file(const char* name) {
    h.ch.close_all();
    return read_file(name);
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : h.lines()) n += l == line;
    return n;
  }
};

}  // namespace testing_zal
