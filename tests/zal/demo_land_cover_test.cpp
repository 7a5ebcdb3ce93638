// The demo watershed run as a process through the river classes, the fetch,
// the land cover and the per-cell checks: its console records and pauses.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

// Compares whole lines, so leading and trailing blanks count: the padding after "wetland" below
// must match exactly, and " Hit enter to continue" differs from the same words after two blanks.
bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(DemoLandCover, RunsThroughEveryStepWithThePartsPauses) {
  // Five empty lines of input, one for each pause in the list of prompts below.
  const auto r = run_zal({.fixture = kDemo, .input = "\n\n\n\n\n"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = r.lines();
  // Every pause of the run, in order.
  const std::vector<std::string> prompts = {" Hit enter to continue - Ctrl C to abort", " Waiting .............",
                                            "  Hit enter to continue", " waiting.....", " Hit enter to continue"};
  // Keeps the pauses in the order printed, repeats included, so the comparison with the list fails
  // on a pause that is missing, doubled or out of turn.
  std::vector<std::string> seen;
  for (const auto& l : lines)
    if (std::find(prompts.begin(), prompts.end(), l) != prompts.end()) seen.push_back(l);
  EXPECT_EQ(seen, prompts);

  EXPECT_TRUE(has(lines, " No of river classes found in the map file =           2"));
  EXPECT_TRUE(has(lines, " reachcount=           1  in ftch"));
  EXPECT_TRUE(has(lines, " map file class name:            3 wetland             "));
  EXPECT_TRUE(has(lines, "          50 % of the impervious class (urban)"));
  EXPECT_TRUE(has(lines, "  frame=            5  written to zal_info"));
  EXPECT_FALSE(has(lines, " iak value not defined rank="));
  EXPECT_FALSE(has(lines, " A grid with 100% water has not been assigned "));  // the lake has its reach number
  EXPECT_TRUE(has(lines, "  Default assumed"));
  // The outlet is the only cell with faults: those every receiving cell shows.
  EXPECT_TRUE(has(lines, "       next grid = 0 @ grid #   289 @      1    10 elv= 95.000"));
  // Counted by substring because the text before "@ grid #" differs from record to record; the
  // total includes the "next grid = 0" record checked just above.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("@ grid #") != std::string::npos; }),
            4);
  EXPECT_EQ(lines.back(), " Normal ending");

  const std::string& log = r.file("zal_info.txt");
  // Each mark ends with its newline, so nothing may follow it on its line of the log. The marks
  // are looked up one by one, which checks their presence but not their order.
  for (const char* mark : {" map file read in\n", " Wetland split now incorporated\n", " passed line 1375\n",
                           " passed line 1411\n", " passed line 1424\n", " passed line 1447\n", " passed line 1479\n"})
    EXPECT_NE(log.find(mark), std::string::npos) << mark;
}

TEST(DemoLandCover, CombinedClassesAndAWetlandSplit) {
  RunSpec spec{.fixture = kDemo};
  std::string responses = testing_zal::read_file(kDemo + "/zal_responses.txt");
  const std::string split = "wetland_split_%                  0.0000000";
  // One blank fewer makes room for the extra digit, so the record keeps its length and the value
  // still ends in the same column. If the demo's record is not found, replace throws
  // std::out_of_range and the test fails here instead of running with the old answer.
  responses.replace(responses.find(split), split.size(), "wetland_split_%                 30.0000000");
  spec.files["zal_responses.txt"] = responses;
  // Forest and crops become one class; wetland, water and impervious stay last.
  spec.files["class_combine.csv"] =
      "demo_table,2\n"
      "source,target,old,new,name\n"
      "a,b,1,1,forest_and_crops\n"
      "a,b,2,1,forest_and_crops\n"
      "a,b,3,2,wetland\n"
      "a,b,4,3,water\n"
      "a,b,5,4,impervious\n";
  const auto r = run_zal(spec);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = r.lines();
  // Old classes 1 and 2 both map to 1, then 3, 4 and 5 to 2, 3 and 4: five rows, four distinct new
  // classes.
  EXPECT_TRUE(has(lines, " classes found =           5 new_class_count=           4"));
  EXPECT_TRUE(has(lines, " You have entered 2"));
  EXPECT_TRUE(has(lines, " The value entered for \"split\" =          30"));
  EXPECT_TRUE(has(lines, "  frame=            5  written to zal_info"));
  EXPECT_FALSE(has(lines, "  frame=            6  written to zal_info"));
  EXPECT_EQ(lines.back(), " Normal ending");
}

}  // namespace
