// The last steps of a whole run: the templates, the closing checks and the
// reach outlet locations.
#include <gtest/gtest.h>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;

TEST(ClosingRun, DemoWritesTheTemplatesAndTheReachListWithoutProfiles) {
  const auto r = run_zal({.fixture = std::string(ZAL_EXAMPLES) + "/demo"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.lines().back(), " Normal ending");
  EXPECT_EQ(r.file("wfo_spec.new").substr(0, 21), "  4.0 Version Number\n");
  EXPECT_EQ(r.file("new.pdl").substr(0, 33), "#\n:FileType             zalm.pdl\n");
  EXPECT_TRUE(r.has("1D_reach_locations.xyz"));
  EXPECT_FALSE(r.has("river01.xyz"));  // no outlet chosen: lastgrid(1) is the receiving cell
  EXPECT_FALSE(r.has("fort.99"));
  EXPECT_NE(r.out.find("\n kkkkkkk\n wfo_spec.new  written\n new.pdl  written\n"), std::string::npos);
}

TEST(ClosingRun, TwoReceivingCellsWithoutAChosenOutletEndEarly) {
  const auto r = run_zal({.fixture = "two_receiving_cells"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.back(), "Normal ending @ 3807");
  EXPECT_EQ(lines[lines.size() - 6], " There is more than one outlet");
  EXPECT_EQ(r.out.find("No. of errors found"), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.has("wfo_spec.new"));
  EXPECT_TRUE(r.has("new.pdl"));
  EXPECT_EQ(r.file("1D_reach_locations.xyz"), "");
}

}  // namespace
