// zal run as a process: the demo watershed, the question path and the run's
// endings.
#include <gtest/gtest.h>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

TEST(WholeRun, DemoRunsWithoutInputPastEveryPause) {
  const auto r = run_zal({.fixture = kDemo});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = r.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), " ********************************************************");
  EXPECT_NE(r.out.find("\n Hit enter to continue - Ctrl C to abort\n\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n Found zal_responses.txt\n"), std::string::npos);
  EXPECT_EQ(lines.back(), " Normal ending");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.has("zal_info.txt"));
}

TEST(WholeRun, QuestionsAtTheEndOfInputStopWithAClearMessage) {
  const auto r = run_zal({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lines().back(), "no answer for the map file name on standard input");
  EXPECT_EQ(r.err, "no answer for the map file name on standard input\n");
}

TEST(WholeRun, AnswersTypedOnceAreNotAskedAgain) {
  // Enter at the first pause, the answers, Enter at the pause before the file is replaced.
  RunSpec first{.fixture = kDemo, .input = "\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n\n"};
  first.files["zal_responses.txt"] = "";  // an empty file is an old one: the questions are asked
  const auto r1 = run_zal(first);
  ASSERT_EQ(r1.status, 0) << r1.out << r1.err;
  EXPECT_NE(r1.out.find("\n Enter the basin (map) file name:\n"), std::string::npos);
  const std::string responses = r1.file("zal_responses.txt");
  EXPECT_EQ(responses.substr(0, 31), "version_#                     4");

  RunSpec second{.fixture = kDemo};
  second.files["zal_responses.txt"] = responses;
  const auto r2 = run_zal(second);
  ASSERT_EQ(r2.status, 0) << r2.out << r2.err;
  EXPECT_EQ(r2.out.find("Enter the basin"), std::string::npos);
  EXPECT_NE(r2.out.find("\ninitial                       JQ"), std::string::npos);
}

TEST(WholeRun, DebugLevelComesFromTheArgumentLength) {
  // Shown by the run itself once later steps print debug lines; here the run
  // must accept any argument.
  const auto r = run_zal({.fixture = kDemo, .args = {"ab"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
