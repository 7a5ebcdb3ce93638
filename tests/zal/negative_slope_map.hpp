#pragma once
// The demo map with its first basin cell of the northern row draining north,
// off the basin: a drainage error, whose slope is turned negative. The run
// writes the drainage-error report fort.39 and, after the watershed file's
// fourth frame, asks the question on negative slopes, with the watershed file
// still waiting in memory and the run log open.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace testing_zal
