// Start-up and run ending of the basin builder.
#include <gtest/gtest.h>

#include "zal/run.hpp"
#include "support/harness.hpp"

namespace zal {
namespace {

using testing_zal::Harness;

TEST(StartUp, DebugLevelIsTheLengthOfTheFirstArgument) {
  struct Case {
    // The optional keeps a missing argument (-1) apart from an empty one (0). Length counts, not
    // value: "12" gives 2, just as "ab" does.
    std::optional<std::string_view> arg;
    int iopt;
  };
  // No argument gives -1; a one-character argument leaves the level at 0.
  const Case cases[] = {{std::nullopt, -1}, {"", 0}, {"1", 0}, {"x", 0}, {"ab", 2}, {"12", 2}, {"abcd", 4}};
  for (const Case& c : cases) {
    Harness h;
    start_up(h.run, c.arg);
    EXPECT_EQ(h.s.iopt, c.iopt) << (c.arg ? std::string(*c.arg) : "<none>");
  }
}

TEST(StartUp, SetsDefaultsAndAllocatesTheTables) {
  Harness h;
  // Values other than zero go in first, so the zero checks below show that start_up resets both
  // counts.
  h.v.no_errors = 7;
  h.s.nrvr = 3;
  start_up(h.run, std::nullopt);
  // The view includes the trailing blanks, so this also pins the width: "zal" and seven blanks
  // make 10 characters.
  EXPECT_EQ(h.s.program_name.view(), "zal       ");
  EXPECT_EQ(h.s.coordsys.view(), "unknown   ");
  EXPECT_TRUE(h.s.datum == "unknown");
  EXPECT_TRUE(h.s.zone == "unknown");
  EXPECT_EQ(h.v.no_errors, 0);
  EXPECT_EQ(h.s.nrvr, 0);
  EXPECT_EQ(h.s.fln.size(), 602u);  // slots 1..601
  EXPECT_TRUE(h.s.fln[601].blank());
  EXPECT_EQ(h.s.lastgrid.size(), 100u);
  EXPECT_EQ(h.s.lastgrid(1), 0);
}

TEST(RunEnding, ErrorCountDecidesTheClosingLines) {
  // The 11 blanks and the one digit added below make a right-aligned field of 12 columns.
  const std::string count_line = " No. of errors found in the map file = " + std::string(11, ' ');
  {
    Harness h;
    try {
      run_ending(h.run);
    } catch (const recio::StopRun& stop) {
      EXPECT_EQ(stop.text, " Normal ending");
      EXPECT_EQ(stop.status, 0);
    }
    const std::string z = count_line + "0\n";
    EXPECT_EQ(h.out.str(), "\n" + z + z + z + "\n" + " new_shd.r2c has been written\n" +
                               " Please rename new_shd.r2c or replace the zalm_shd.r2c \n\n");
  }
  {
    Harness h;
    // A count above zero swaps the two new_shd.r2c lines for the request to check zal_info.txt,
    // written three times like the count.
    h.v.no_errors = 4;
    EXPECT_THROW(run_ending(h.run), recio::StopRun);
    const std::string f = count_line + "4\n";
    const std::string p = "  ********* please check the zal_info.txt file **********\n";
    EXPECT_EQ(h.out.str(), "\n" + f + f + f + "\n" + p + p + p + "\n");
  }
}

}  // namespace
}  // namespace zal
