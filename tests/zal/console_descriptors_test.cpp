// zal run as a process with standard descriptors closed or a console that
// cannot be written: the run's files come out as on a normal run, a lost
// console fails it with the reason on standard error. And the check that
// zal_responses.txt can be written leaves the folder as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/distinct_text.hpp"
#include "support/run_zal.hpp"
#include "zal/folder_files.hpp"

namespace {

using testing_zal::distinct_text;
using testing_zal::kHangSeconds;
using testing_zal::mask_dates;
using testing_zal::names_of;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

std::map<std::string, std::string> masked_files(const RunResult& r) {
  std::map<std::string, std::string> files;
  for (const auto& [name, text] : r.files) files[name] = mask_dates(text);
  return files;
}


// Standard input closed reads as an empty one (every pause goes on), and
// standard error closed changes nothing else: no file or lock the run opens
// takes their place.
TEST(ConsoleDescriptors, ClosedInputOrErrorsRunAsWithAnEmptyInput) {
  const auto normal = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(normal.status, 0) << normal.out << normal.err;
  ASSERT_EQ(normal.lines().back(), " Normal ending");
  for (const std::vector<int>& closed : {std::vector<int>{0}, {2}, {0, 2}}) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    const auto r = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds, .closed_descriptors = closed});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, normal.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(masked_files(r), masked_files(normal));
  }
}

// A console that cannot be written does not cut the run short: every output
// is written as on a normal run, then the first write error is reported and
// the run fails.
TEST(ConsoleDescriptors, AConsoleThatCannotBeWrittenFailsTheRunAfterItsOutputs) {
  const auto normal = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(normal.status, 0) << normal.out << normal.err;
  ASSERT_TRUE(normal.has("new_shd.r2c"));
  struct Case {
    std::string what;
    std::vector<int> closed;
    std::string stdout_file;
    std::string reason;
  };
  const Case cases[] = {
      {"a full disk", {}, "/dev/full", "No space left on device"},
      {"standard output closed", {1}, "", "Bad file descriptor"},
      {"every standard descriptor closed but errors", {0, 1}, "", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = run_zal(
        {.fixture = kDemo, .time_limit_seconds = kHangSeconds, .closed_descriptors = c.closed, .stdout_file = c.stdout_file});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error writing standard output: " + c.reason + "\n");
    EXPECT_EQ(masked_files(r), masked_files(normal));
  }
}

// A run that fails anyway keeps its own reason, and the lost console is
// reported after it.
TEST(ConsoleDescriptors, AFailedRunOnAFullConsoleReportsBoth) {
  const auto r = run_zal({.fixture = kDemo,
                          .files = {{"zal_responses.txt", ""}},
                          .time_limit_seconds = kHangSeconds,
                          .stdout_file = "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "no answer for the map file name on standard input\n"
            "error writing standard output: No space left on device\n");
}

// Runs on the question path in a folder holding only the demo map.
RunSpec map_only(const std::string& input) {
  return {.files = {{"demo.map", read_file(kDemo + "/demo.map")}}, .input = input, .time_limit_seconds = kHangSeconds};
}

// A console text longer than the console's buffer reaches standard output
// whole and once: a long answer, quoted by the stop it causes, follows the
// same console as a short one. The stop text leaves less than a buffer after
// filling the buffer, or more.
TEST(ConsoleDescriptors, AConsoleTextLongerThanTheBufferArrivesWhole) {
  const std::string answers = "\ndemo.map\nna\nJQ\n";
  RunSpec spec = map_only(answers + "x\n");
  spec.time_limit_seconds = kHangSeconds;
  const auto short_answer = run_zal(spec);
  ASSERT_EQ(short_answer.status, 1);
  ASSERT_LT(short_answer.out.size(), std::size_t{BUFSIZ}) << "the console before the stop must not fill the buffer";
  ASSERT_TRUE(short_answer.out.ends_with(short_answer.err)) << short_answer.out;
  const std::string before = short_answer.out.substr(0, short_answer.out.size() - short_answer.err.size());

  for (const std::size_t size : {std::size_t{BUFSIZ} + 7, 3 * std::size_t{BUFSIZ} + 7}) {
    SCOPED_TRACE(size);
    const std::string word = distinct_text(size);
    spec.input = answers + word + "\n";
    const auto long_answer = run_zal(spec);
    EXPECT_FALSE(long_answer.timed_out);
    EXPECT_EQ(long_answer.status, 1);
    const std::string stop = replaced(short_answer.err, "found \"x\"", "found \"" + word + "\"");
    EXPECT_TRUE(long_answer.err == stop) << "the stop text on standard error differs";
    EXPECT_EQ(long_answer.out.size(), before.size() + stop.size());
    EXPECT_TRUE(long_answer.out == before + stop) << "the console differs from the short run's with the long answer";
  }
}

TEST(ResponsesCheck, AStopAtAQuestionLeavesNoResponsesFile) {
  struct Case {
    std::string input;
    std::string stop;
  };
  const Case cases[] = {
      {"", "no answer for the map file name on standard input"},
      {"\ndemo.map\nna\nJQ\n", "no answer for the number of sub-watersheds on standard input"},
      {"\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n", ""},  // the end: the pause before the file is written goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto r = run_zal(map_only(c.input));
    if (c.stop.empty()) {
      // The control: a run answered in full writes the file.
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.has("zal_responses.txt"));
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.stop + "\n");
    EXPECT_EQ(names_of(r), std::set<std::string>{"demo.map"});
  }
}

// The check once made an empty file, so a run that found none always warned
// about "the existing" file and paused before writing it; it still does, and
// the pause takes its line of the script.
TEST(ResponsesCheck, WithoutAFileTheRunStillPausesBeforeWritingIt) {
  const auto r = run_zal(map_only("\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n\n"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n zal_responses.txt  NOT found\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n\n If you wish to keep the existing zal_responses.txt,\n file, please move it now\n"
                       "  Waiting  .......  hit return to continue\n"),
            std::string::npos);
  EXPECT_EQ(r.file("zal_responses.txt").substr(0, 31), "version_#                     4");
}

}  // namespace
