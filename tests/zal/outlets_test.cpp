// Chosen outlets become the cells they drain to; without a choice the last
// rank is the single outlet.
#include "zal/outlets.hpp"

#include <gtest/gtest.h>

#include <string>

#include "drainage/arrange.hpp"
#include "drainage/drainage_grids.hpp"
#include "drainage/grade.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::CapturedConsole;
using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::set_map;
using testing_zal::stop_text;

// A basin with two receiving cells, (2, 2) and (2, 5), which have no basin area.
//
//   90 80 70 60     all drain south
//   30 40 45 20     (3, 2) south, (3, 3) west, (3, 4) east, (3, 5) south
//    5  .  .  6     receiving cells
//
// Ranks: 90=1 80=2 70=3 60=4 45=5 40=6 30=7 20=8 6=9 5=10; na = 10, naa = 8.
// Rank 7 drains to rank 10 and rank 8 to rank 9.
void two_outlet_basin(Store& s) {
  s.ycount = 5;
  s.xcount = 6;
  allocate_area17(s);
  set_map(s.elv_2d, {{0, 0, 0, 0, 0, 0},  //
                     {0, 90, 80, 70, 60, 0},
                     {0, 30, 40, 45, 20, 0},
                     {0, 5, 0, 0, 6, 0},
                     {0, 0, 0, 0, 0, 0}});
  set_map(s.s_2d, {{0, 0, 0, 0, 0, 0},  //
                   {0, 4, 4, 4, 4, 0},
                   {0, 4, 6, 2, 4, 0},
                   {0, 0, 0, 0, 0, 0},
                   {0, 0, 0, 0, 0, 0}});
  set_map(s.frac_2d, {{0, 0, 0, 0, 0, 0},  //
                      {0, 1e6f, 1e6f, 1e6f, 1e6f, 0},
                      {0, 1e6f, 1e6f, 1e6f, 1e6f, 0},
                      {0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0}});
  s.al = 1000.0f;
  CapturedConsole con;
  arrange(s, con.console);
  std::int32_t errors = 0;
  recio::Channels ch;
  grade(s, ch, 0.0001f, errors);
  ASSERT_EQ(errors, 0);
  ASSERT_EQ(s.na, 10);
  ASSERT_EQ(s.naa, 8);
}

// A free-format record of the log: " k outlet  >  next".
std::string revised(int k, int from, int to) {
  auto i11 = [](int v) {
    std::string t = std::to_string(v);
    return std::string(11 - t.size(), ' ') + t;
  };
  return " " + i11(k) + " " + i11(from) + "  >  " + i11(to) + "\n";
}

TEST(Outlets, NoChoiceKeepsTheWholeWatershedWithTheLastRank) {
  InTempDir tmp;
  Harness h;
  two_outlet_basin(h.s);
  ASSERT_TRUE(h.ch.open_write(51, "zal_info.txt"));
  set_outlets(h.run);
  EXPECT_EQ(h.s.lastgrid(1), 10);
  EXPECT_EQ(h.v.no_outlets, 1);
  h.ch.close_all();
  EXPECT_EQ(read_file("zal_info.txt"), "");
}

TEST(Outlets, ChosenOutletsMoveToTheCellsTheyDrainTo) {
  InTempDir tmp;
  Harness h;
  two_outlet_basin(h.s);
  ASSERT_TRUE(h.ch.open_write(51, "zal_info.txt"));
  h.v.no_outlets = 2;
  h.s.lastgrid(1) = 7;
  h.s.lastgrid(2) = 2;  // drains to rank 6
  EXPECT_EQ(stop_text([&] { set_outlets(h.run); }), "");
  EXPECT_EQ(h.s.lastgrid(1), 10);
  EXPECT_EQ(h.s.lastgrid(2), 6);
  h.ch.close_all();
  EXPECT_EQ(read_file("zal_info.txt"),
            " revised outlet grids to receiving grids:\n" + revised(1, 7, 10) + revised(2, 2, 6) + "\n");
}

TEST(Outlets, OutletsOutsideTheRankedCellsAreAllReportedThenTheRunStops) {
  // 0, a rank beyond na (11) and a receiving cell (9) are refused before their
  // cells are looked up; the good outlet between them is still revised. A 0
  // entry means "no outlet" only with a count of 0, never as the first of
  // counted outlets.
  InTempDir tmp;
  Harness h;
  two_outlet_basin(h.s);
  ASSERT_TRUE(h.ch.open_write(51, "zal_info.txt"));
  h.v.no_outlets = 4;
  h.s.lastgrid(1) = 0;
  h.s.lastgrid(2) = 8;
  h.s.lastgrid(3) = 11;
  h.s.lastgrid(4) = 9;
  EXPECT_EQ(stop_text([&] { set_outlets(h.run); }), "Program aborted");
  EXPECT_EQ(h.s.lastgrid(2), 9);
  int blocks = 0;
  for (const auto& line : h.lines()) blocks += line == " It looks like you have picked a lastgrid outside";
  EXPECT_EQ(blocks, 3);
  EXPECT_TRUE(h.said(" na,naa,lastgrid          10           8          11"));
  h.ch.close_all();
  EXPECT_EQ(read_file("zal_info.txt"), " revised outlet grids to receiving grids:\n" + revised(2, 8, 9) + "\n");
}

}  // namespace
}  // namespace zal
