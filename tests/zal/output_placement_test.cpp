// zal run as a process: outputs appear only complete. A stop while an output
// is written keeps the earlier file byte for byte and leaves nothing else
// behind; the files completed before the stop, the run log and the fort.N
// reports stay. A normal ending puts every output in place. No output replaces
// an input or shares its file with another output, and SIGINT or SIGTERM end
// the run leaving every final name as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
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

// The run's answers with one record's value replaced.
std::string responses_with(const std::string& key, const std::string& value) {
  std::string responses = read_file(kDemo + "/zal_responses.txt");
  const auto at = responses.find(key);
  const auto end = responses.find('\n', at);
  EXPECT_NE(at, std::string::npos) << key;
  responses.replace(at, end - at, key + std::string(30 - key.size(), ' ') + value);
  return responses;
}

bool leaves_a_temporary(const RunResult& r) {
  return std::any_of(r.files.begin(), r.files.end(),
                     [](const auto& file) { return file.first.ends_with(".zal-tmp"); });
}

TEST(OutputPlacement, AnOutputOnAnInputOrOnAnotherOutputStopsBeforeItIsOpened) {
  const std::string map = read_file(kDemo + "/demo.map");
  const std::string par = read_file(kFixtures + "/params/demo.csv");
  const std::string nca_dem = kFixtures + "/nca_dem";
  // Every class of the demo map kept as it is.
  const std::string classes = "legend,2\na,b,old,new,name\n"
                              "x,y,1,1,one\nx,y,2,2,two\nx,y,3,3,three\nx,y,4,4,four\nx,y,5,5,five\n";
  struct Case {
    const char* what;
    RunSpec spec;
    std::string stop;
    std::string kept;  // a file that must keep its bytes, through any link
    std::string bytes;
  };
  const Case cases[] = {
      {"the map named as a listing",
       {.fixture = kDemo,
        .files = {{"new_format.shd", map}, {"zal_responses.txt", responses_with("map_file_name", "new_format.shd")}}},
       "cannot write new_format.shd: it is the same file as new_format.shd, an input of this run",
       "new_format.shd",
       map},
      {"the map named as the other listing",
       {.fixture = kDemo,
        .files = {{"old_format.shd", map}, {"zal_responses.txt", responses_with("map_file_name", "old_format.shd")}}},
       "cannot write old_format.shd: it is the same file as old_format.shd, an input of this run",
       "old_format.shd",
       map},
      {"the map named as the run log",
       {.fixture = kDemo,
        .files = {{"zal_info.txt", map}, {"zal_responses.txt", responses_with("map_file_name", "zal_info.txt")}}},
       "cannot write zal_info.txt: it is the same file as zal_info.txt, an input of this run",
       "zal_info.txt",
       map},
      {"the parameter file behind the channel grid's name",
       {.fixture = kDemo,
        .files = {{"demo.csv", par}, {"zal_responses.txt", responses_with("par_file_name", "demo.csv")}},
        .symlinks = {{"new_ch_par.r2c", "demo.csv"}}},
       "cannot write new_ch_par.r2c: it is the same file as demo.csv, an input of this run",
       "demo.csv",
       par},
      {"the class table behind the template's name",
       {.fixture = kDemo, .files = {{"class_combine.csv", classes}}, .symlinks = {{"wfo_spec.new", "class_combine.csv"}}},
       "cannot write wfo_spec.new: it is the same file as class_combine.csv, an input of this run",
       "class_combine.csv",
       classes},
      {"the elevation raster behind the mean elevation grid's name",
       {.fixture = nca_dem, .symlinks = {{"elv_means.r2c", "dem.r2s"}}},
       "cannot write elv_means.r2c: it is the same file as dem.r2s, an input of this run",
       "dem.r2s",
       read_file(nca_dem + "/dem.r2s")},
      {"one listing a link to the other",
       {.fixture = kDemo, .files = {{"new_format.shd", "an earlier listing\n"}}, .symlinks = {{"old_format.shd", "new_format.shd"}}},
       "cannot write old_format.shd: it is the same file as new_format.shd, which this run is writing",
       "new_format.shd",
       "an earlier listing\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_zal(c.spec);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(r.err, c.stop + "\n") << c.what;
    EXPECT_TRUE(r.has(c.kept) && r.file(c.kept) == c.bytes) << c.what;
    EXPECT_FALSE(leaves_a_temporary(r)) << c.what;
  }
}

// The run deletes the stale outputs new.map and new.shd of older versions;
// a map of either name is no stale output but the input of the run: it stays,
// and the run reads it to the end.
TEST(OutputPlacement, AMapNamedLikeAStaleOutputIsNotDeleted) {
  const std::string map = read_file(kDemo + "/demo.map");
  for (const std::string name : {"new.map", "new.shd"}) {
    const auto r = run_zal(
        {.fixture = kDemo, .files = {{name, map}, {"zal_responses.txt", responses_with("map_file_name", name)}}});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_TRUE(r.has(name) && r.file(name) == map) << name;
    EXPECT_TRUE(r.has("new_shd.r2c")) << name;
  }
}

TEST(OutputPlacement, SIGINTAndSIGTERMRemoveTheTemporariesAndEndTheRun) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  struct Case {
    const char* what;
    RunSpec spec;
    std::set<std::string> files;  // the files the run leaves
  };
  const Case cases[] = {
      // The listings are open at the pause after the map header (the third).
      {"SIGINT at a pause",
       {.fixture = kDemo,
        .files = {{"new_format.shd", good.file("new_format.shd")}},
        .input = "\n\n",
        .signal = SIGINT,
        .signal_when = "Is this correct?"},
       {"demo.map", "zal_responses.txt", "new_format.shd", "zal_info.txt"}},
      // The watershed file is open at the question; blank lines answer nothing.
      {"SIGTERM while the watershed file is written",
       {.fixture = kDemo,
        .files = {{"demo.map", map_with_a_negative_slope()}, {"new_shd.r2c", good.file("new_shd.r2c")}},
        .input = repeated("\n", 20),
        .signal = SIGTERM,
        .signal_when = "and accept responsibility  y/n"},
       {"demo.map", "zal_responses.txt", "new_shd.r2c", "new_format.shd", "old_format.shd", "zal_info.txt",
        "fort.39"}},
  };
  for (const Case& c : cases) {
    const auto r = run_zal(c.spec);
    EXPECT_EQ(r.signal, c.spec.signal) << c.what << "\n" << r.out;
    EXPECT_EQ(names_of(r), c.files) << c.what;
    for (const auto& [name, bytes] : c.spec.files) EXPECT_TRUE(r.file(name) == bytes) << c.what << ": " << name;
  }
}

}  // namespace
