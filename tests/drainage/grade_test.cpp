// Channel slopes, lengths and receiving cells, and the drainage-error report.
#include "drainage/grade.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "drainage/arrange.hpp"
#include "drainage/drainage_grids.hpp"
#include "io/channels.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::basin_store;
using testing_zal::CapturedConsole;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::set_map;

const std::string kHeading =
    " ERROR: grid does not drain to lower grid\n"
    " next(i,j) set to n+1 <<<<<<FIX FIX FIX\n";

// " please fix - ..." followed by n, row, col and the receiving rank in I5.
std::string fix_line(const std::string& numbers) {
  return " please fix - location n,row,col,next(i,j)/" + numbers + "\n";
}

// A 3 x 3 basin inside a blank border, ranked 1..9 from the north-west; the
// south-eastern cell (2, 4) has no basin area, so it is the receiving cell
// (rank 9). Every cell drains south, the southern row east.
//
//   90 80 70
//   60 50 40
//   30 20 10
Store ranked_basin(float centre_elevation = 50.0f) {
  Store s = basin_store(5, 5);
  set_map(s.elv_2d, {{0, 0, 0, 0, 0},  //
                     {0, 90, 80, 70, 0},
                     {0, 60, centre_elevation, 40, 0},
                     {0, 30, 20, 10, 0},
                     {0, 0, 0, 0, 0}});
  set_map(s.s_2d, {{0, 0, 0, 0, 0},  //
                   {0, 4, 4, 4, 0},
                   {0, 4, 4, 4, 0},
                   {0, 2, 2, 2, 0},
                   {0, 0, 0, 0, 0}});
  for (int r = 2; r <= 4; ++r)
    for (int c = 2; c <= 4; ++c) s.frac_2d(r, c) = 1.0e4f;
  s.frac_2d(2, 4) = 0.0f;
  s.ch_length_2d.fill(77.0f);
  s.al = 100.0f;
  CapturedConsole con;
  arrange(s, con.console);
  return s;
}

TEST(GradeNetwork, LengthsSlopesAndReceivingRanks) {
  InTempDir tmp;
  Store s = ranked_basin();
  s.elv_2d(4, 3) = 70.005f;  // drains east, a drop of 0.005 m: slope 0.00005, raised to the minimum
  s.s_2d(4, 3) = 2;
  recio::Channels channels;
  std::int32_t errors = 0;
  grade(s, channels, 0.0001f, errors);

  struct Cell {
    int row, col;
    float length, slope;
    std::int32_t next;
  };
  const Cell cells[] = {
      {4, 2, 100.0f, 0.3f, 4},  {4, 3, 100.0f, 0.0001f, 3}, {4, 4, 100.0f, 0.3f, 6},
      {3, 2, 100.0f, 0.3f, 7},  {3, 3, 100.0f, 0.3f, 8},    {3, 4, 100.0f, 0.3f, 9},
      {2, 2, 100.0f, 0.1f, 8},  {2, 3, 100.0f, 0.1f, 9},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(s.ch_length_2d(c.row, c.col), c.length);
    EXPECT_FLOAT_EQ(s.slope_2d(c.row, c.col), c.slope);
    EXPECT_EQ(s.next_2d(c.row, c.col), c.next);
  }
  // The receiving cell is not handled.
  EXPECT_EQ(s.ch_length_2d(2, 4), 77.0f);
  EXPECT_EQ(s.slope_2d(2, 4), 0.0f);
  EXPECT_EQ(s.next_2d(2, 4), 0);
  EXPECT_EQ(errors, 0);
  channels.close_all();
  EXPECT_FALSE(std::filesystem::exists("fort.39"));
}

// The centre cell (3, 3), rank 5, with one code after another. al = 100.
TEST(GradeNetwork, EachCodeAndEveryKindOfDrainageError) {
  struct Case {
    const char* what;
    std::int32_t code;
    float centre_elevation;
    float length, slope;
    std::int32_t next;
    const char* reported;  // the receiving rank reported, "" for no error
  };
  const Case cases[] = {
      {"east, downhill", 2, 50.0f, 100.0f, 0.1f, 6, ""},
      {"south-east, into the receiving cell", 3, 50.0f, 141.42f, 40.0f / 141.42f, 9, ""},
      {"east, into a later cell just as high", 2, 40.0f, 100.0f, 0.0001f, 6, ""},
      {"north-east, uphill", 1, 50.0f, 141.42f, -0.0001f, 6, "3"},
      {"code 9 drains north-east", 9, 50.0f, 141.42f, -0.0001f, 6, "3"},
      {"code -1 drains north-east", -1, 50.0f, 141.42f, -0.0001f, 6, "3"},
      {"north, uphill", 8, 50.0f, 100.0f, -0.0001f, 6, "2"},
      {"code 0: no length, receiving rank 0", 0, 50.0f, 77.0f, -0.0001f, 6, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir tmp;
    Store s = ranked_basin(c.centre_elevation);
    ASSERT_EQ(s.rank_2d(3, 3), 5);
    s.s_2d(3, 3) = c.code;
    std::int32_t errors = 0;
    {
      recio::Channels channels;
      grade(s, channels, 0.0001f, errors);
    }
    EXPECT_FLOAT_EQ(s.ch_length_2d(3, 3), c.length);
    EXPECT_FLOAT_EQ(s.slope_2d(3, 3), c.slope);
    EXPECT_EQ(s.next_2d(3, 3), c.next);
    const std::string reported = c.reported;
    if (reported.empty()) {
      EXPECT_EQ(errors, 0);
      EXPECT_FALSE(std::filesystem::exists("fort.39"));
    } else {
      EXPECT_EQ(errors, 1);
      EXPECT_EQ(read_file("fort.39"), kHeading + fix_line("    5    3    3" + std::string(5 - reported.size(), ' ') + reported));
    }
  }
}

TEST(GradeNetwork, SlopesAreFirstRaisedTo1em7) {
  InTempDir tmp;
  Store s = ranked_basin(40.0f);  // the centre drains east into a cell just as high
  s.s_2d(3, 3) = 2;
  recio::Channels channels;
  std::int32_t errors = 0;
  grade(s, channels, 0.0f, errors);
  EXPECT_EQ(s.slope_2d(3, 3), 1.0e-7f);
  EXPECT_EQ(errors, 0);
}

TEST(GradeReport, FirstErrorWithHeadingLaterOnesOneLineEachReplacingAnOldReport) {
  InTempDir tmp;
  { std::ofstream("fort.39") << "left by an earlier run\n"; }
  Store s = ranked_basin();
  s.s_2d(2, 3) = 0;
  s.s_2d(3, 3) = 0;
  s.s_2d(3, 4) = 0;
  std::int32_t errors = 0;
  {
    recio::Channels channels;
    grade(s, channels, 0.0001f, errors);
  }
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(read_file("fort.39"), kHeading + fix_line("    5    3    3    0") + fix_line("    6    3    4    0") +
                                      fix_line("    8    2    3    0"));
  EXPECT_EQ(s.next_2d(3, 4), 7);
  EXPECT_EQ(s.next_2d(2, 3), 9);
  EXPECT_EQ(s.slope_2d(2, 3), -0.0001f);
}

// On a 2 x 2 grid every cell is an edge cell; each drains off the grid, where
// the cell beyond counts as unranked at elevation 0.
TEST(GradeReport, CodesLeadingOffTheGridAreDrainageErrors) {
  InTempDir tmp;
  Store s = basin_store(2, 2);
  set_map(s.elv_2d, {{40, 30}, {20, 10}});
  set_map(s.s_2d, {{7, 1}, {5, 3}});
  s.frac_2d.fill(1.0e4f);
  s.al = 100.0f;
  CapturedConsole con;
  arrange(s, con.console);
  std::int32_t errors = 0;
  {
    recio::Channels channels;
    grade(s, channels, 1.0e-7f, errors);
  }
  EXPECT_EQ(errors, 4);
  EXPECT_FLOAT_EQ(s.slope_2d(2, 1), -40.0f / 141.42f);
  EXPECT_FLOAT_EQ(s.slope_2d(2, 2), -30.0f / 141.42f);
  EXPECT_FLOAT_EQ(s.slope_2d(1, 1), -20.0f / 141.42f);
  EXPECT_FLOAT_EQ(s.slope_2d(1, 2), -10.0f / 141.42f);
  EXPECT_EQ(s.next_2d(1, 2), 5);
  EXPECT_EQ(read_file("fort.39"), kHeading + fix_line("    1    2    1    0") + fix_line("    2    2    2    0") +
                                      fix_line("    3    1    1    0") + fix_line("    4    1    2    0"));
}

}  // namespace
}  // namespace zal
