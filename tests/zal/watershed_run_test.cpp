// zal run as a process on the demo watershed: the watershed file, the two
// listings and the run log, and the parameter-file test.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

TEST(WatershedRun, DemoWritesTheWatershedFileListingsAndLog) {
  const auto r = run_zal({.fixture = kDemo});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"new_shd.r2c", "new_format.shd", "old_format.shd", "zal_info.txt"})
    EXPECT_TRUE(r.has(name)) << name;
  const std::string& r2c = r.file("new_shd.r2c");
  EXPECT_EQ(r2c.substr(0, 82),
            "########################################\n:FileType r2c  ASCII  EnSim 1.0         \n");
  // The demo has 289 ranked cells, 18 x 20 cells and 4 classes.
  EXPECT_NE(r2c.find("\n:TotalNumOfGrids             289\n:numGridsInBasin             288\n"), std::string::npos);
  EXPECT_NE(r2c.find("\n:AttributeName 24"), std::string::npos);
  EXPECT_NE(r.out.find("\n new_shd.r2c written\n"), std::string::npos);
  EXPECT_NE(r.file("new_format.shd").find("\n:endHeader          \n"), std::string::npos);
  EXPECT_EQ(r.file("old_format.shd").substr(0, 61),
            "  289   18   20    0    0    0  360    0    0    9   10  288\n");
  EXPECT_NE(r.file("zal_info.txt").find(" passed line 1549\n"), std::string::npos);
}

TEST(WatershedRun, AnEmptyParameterFileIsReadAndFailsItsFirstCheck) {
  RunSpec spec{.fixture = kDemo};
  std::string responses = testing_zal::read_file(kDemo + "/zal_responses.txt");
  const std::string na = "par_file_name                 na      ";
  const auto at = responses.find(na);
  ASSERT_NE(at, std::string::npos);
  responses.replace(at, na.size(), "par_file_name                 demo.csv");
  spec.files["zal_responses.txt"] = responses;
  spec.files["demo.csv"] = "";
  const auto r = run_zal(spec);
  EXPECT_EQ(r.status, 1);
  // No section gives any value: the global limits are missing, and the
  // infiltration coefficient of class 1 is not positive.
  const auto lines = r.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), " New section of GlobalParLimits not found"), lines.end());
  EXPECT_EQ(lines.back(), "program aborted in read_par_parser @ 1195");
}

}  // namespace
