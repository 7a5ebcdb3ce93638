// zal run as a process: outputs appear only complete. A stop while an output
// is written keeps the earlier file byte for byte and leaves nothing else
// behind; the files completed before the stop, the run log and the fort.N
// reports stay. A normal ending puts every output in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/run_zal.hpp"

namespace {

using testing_zal::read_file;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
const std::string kFixtures = ZAL_FIXTURES;

std::string repeated(const std::string& text, int times) {
  std::string r;
  for (int k = 0; k < times; ++k) r += text;
  return r;
}

std::set<std::string> names_of(const RunResult& r) {
  std::set<std::string> names;
  for (const auto& [name, text] : r.files) names.insert(name);
  return names;
}

// The demo map with its first basin cell of the northern row draining north,
// off the basin: a drainage error, whose slope is turned negative, so the
// watershed file asks the negative-slope question after its fourth frame.
std::string map_with_a_negative_slope() {
  std::string map = read_file(kDemo + "/demo.map");
  const auto block = map.find("drainage directions\n");
  const auto northern_row = map.find('\n', map.find('\n', block) + 1) + 1;  // after the border row
  EXPECT_EQ(map.substr(northern_row, 5), " 0  3");
  map[northern_row + 4] = '8';
  return map;
}

TEST(OutputPlacement, AStopWhileTheWatershedFileIsWrittenKeepsTheEarlierOne) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string earlier = good.file("new_shd.r2c");
  // A disk that fills once the listings are written: no file may grow past
  // the larger listing, and the watershed file is larger still.
  const std::size_t full = std::max(good.file("new_format.shd").size(), good.file("old_format.shd").size()) + 1024;
  ASSERT_LT(full, earlier.size());

  struct Case {
    const char* what;
    std::string input;
    std::size_t file_size_limit;
    std::string stop;
  };
  const Case cases[] = {
      {"end of input at the slope question", "", 0,
       "no answer for the question on negative slopes (y/n) on standard input"},
      // "y" at every pause and at the question: the file is written on.
      {"a full disk", repeated("y\n", 100), full,
       "error writing file new_shd.r2c: the disk may be full or the file not writable"},
  };
  for (const Case& c : cases) {
    RunSpec spec{.fixture = kDemo, .input = c.input, .file_size_limit = c.file_size_limit};
    spec.files["demo.map"] = map_with_a_negative_slope();
    spec.files["new_shd.r2c"] = earlier;
    const auto r = run_zal(spec);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.stop + "\n") << c.what << "\n" << r.out;
    EXPECT_TRUE(r.file("new_shd.r2c") == earlier) << c.what;
    // The inputs, the listings completed before the stop, and the run log and
    // drainage-error report that explain it: no temporary is left.
    const std::set<std::string> expected{"demo.map",       "zal_responses.txt", "new_shd.r2c", "new_format.shd",
                                         "old_format.shd", "zal_info.txt",      "fort.39"};
    EXPECT_EQ(names_of(r), expected) << c.what;
  }
}

TEST(OutputPlacement, NormalEndingsPutEveryOutputInPlace) {
  struct Case {
    std::string fixture;
    std::set<std::string> inputs_and_outputs;  // besides the outputs of every run
    const char* ending;
  };
  const Case cases[] = {
      {kDemo, {"demo.map", "1D_reach_locations.xyz"}, " Normal ending"},
      {kFixtures + "/nca_dem",
       {"basin.map", "nca.r2s", "dem.r2s", "nca.xyz", "elv_means.r2c", "elv_max.r2c", "1D_reach_locations.xyz"},
       " Normal ending"},
      // The reach list is opened and left open by the early ending.
      {kFixtures + "/two_receiving_cells", {"demo.map", "1D_reach_locations.xyz"}, "Normal ending @ 3807"},
  };
  for (const Case& c : cases) {
    const auto r = run_zal({.fixture = c.fixture});
    ASSERT_EQ(r.status, 0) << c.fixture << "\n" << r.err;
    EXPECT_EQ(r.lines().back(), c.ending) << c.fixture;
    std::set<std::string> expected{"zal_responses.txt", "new_shd.r2c", "new_format.shd", "old_format.shd",
                                   "wfo_spec.new",      "new.pdl",     "zal_info.txt"};
    expected.insert(c.inputs_and_outputs.begin(), c.inputs_and_outputs.end());
    EXPECT_EQ(names_of(r), expected) << c.fixture;
  }
}

}  // namespace
