// Cell ranking and drainage areas.
#include "drainage/arrange.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drainage/drainage_grids.hpp"
#include "support/literal_ranking.hpp"

namespace zal {
namespace {

using testing_zal::basin_store;
using testing_zal::CapturedConsole;
using testing_zal::set_map;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::string kEdgeWarning = " WARNING: missing blank edge(s) - crash possible";

TEST(ArrangeRanking, HighestFirstTiesBySouthernRowThenWesternColumn) {
  Store s = basin_store(4, 3);
  set_map(s.elv_2d, {{5.0f, 0.0f, 7.0f},  //
                     {5.0f, -5.0f, 5.0f},
                     {kNaN, 7.0f, 2.0f},
                     {5.0f, 2.0f, -0.0f}});
  s.frac_2d.fill(100.0f);
  s.frac_2d(2, 2) = 0.0f;  // the no-area cells are counted wherever they rank
  s.frac_2d(3, 3) = -1.0f;
  s.frac_2d(1, 2) = 0.0f;
  CapturedConsole con;
  arrange(s, con.console);

  const std::vector<std::pair<int, int>> by_rank = {{2, 2}, {4, 3}, {1, 1}, {3, 1},
                                                    {3, 3}, {4, 1}, {1, 2}, {2, 3}};
  ASSERT_EQ(s.na, 8);
  EXPECT_EQ(s.naa, 5);
  for (std::size_t k = 0; k < by_rank.size(); ++k) {
    const auto [row, col] = by_rank[k];
    EXPECT_EQ(s.yyy(k + 1), row) << "rank " << k + 1;
    EXPECT_EQ(s.xxx(k + 1), col) << "rank " << k + 1;
    EXPECT_EQ(s.rank_2d(row, col), static_cast<std::int32_t>(k + 1));
    EXPECT_EQ(s.dummy(row, col), 0.0f);
  }
  // Not ranked: 0, -0, -5 and NaN keep rank 0 and their value in dummy.
  EXPECT_EQ(s.rank_2d(4, 2), 0);
  EXPECT_EQ(s.rank_2d(3, 2), 0);
  EXPECT_EQ(s.rank_2d(2, 1), 0);
  EXPECT_EQ(s.rank_2d(1, 3), 0);
  EXPECT_EQ(s.dummy(3, 2), -5.0f);
  EXPECT_TRUE(std::isnan(s.dummy(2, 1)));
  EXPECT_EQ(s.dummy(4, 2), 0.0f);
}

TEST(ArrangeRanking, NothingAbove0RanksNothingAndSaysNothing) {
  Store s = basin_store(2, 3);
  set_map(s.elv_2d, {{0.0f, -1.0f, kNaN}, {-0.0f, 0.0f, -300.0f}});
  s.frac_2d.fill(1.0e6f);
  s.yyy(1) = 42;
  CapturedConsole con;
  arrange(s, con.console);
  EXPECT_EQ(s.na, 0);
  EXPECT_EQ(s.naa, 0);
  EXPECT_EQ(s.yyy(1), 42);
  EXPECT_EQ(s.da_2d(1, 1), 0.0f);
  EXPECT_EQ(con.out.str(), "");
}

// Random grids drawn from a few values, so that most cells tie with others,
// with cells at, below and just above 0, NaN, huge and infinite elevations,
// and cells without basin area anywhere in the order.
TEST(ArrangeRanking, MatchesTheRepeatedScanOnGridsFullOfTies) {
  const std::vector<float> values = {kNaN, -0.0f, 0.0f, -5.0f, std::numeric_limits<float>::denorm_min(),
                                     1.0f, 1.0f, 2.5f, 2.5f, 2.5f, 100.25f, 1.0e30f,
                                     std::numeric_limits<float>::infinity()};
  const std::vector<float> areas = {-1.0f, 0.0f, 1.0e4f, 1.0e4f};
  const std::vector<std::pair<int, int>> shapes = {{1, 1}, {1, 7}, {6, 1}, {5, 8}, {23, 17}, {40, 40}};
  std::mt19937 random(20240611u);
  for (const auto& [rows, cols] : shapes) {
    for (int trial = 0; trial < 4; ++trial) {
      Store s = basin_store(rows, cols);
      std::uniform_int_distribution<std::size_t> pick_value(0, values.size() - 1);
      std::uniform_int_distribution<std::size_t> pick_area(0, areas.size() - 1);
      std::uniform_real_distribution<float> anywhere(0.0f, 5000.0f);
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
          // One cell in four takes a value from a wide range, to use every byte of the key.
          s.elv_2d(r, c) = trial % 2 == 1 && (r + c) % 4 == 0 ? anywhere(random) : values[pick_value(random)];
          s.frac_2d(r, c) = areas[pick_area(random)];
        }
      const testing_zal::LiteralRanking want = testing_zal::literal_ranking(s.elv_2d, s.frac_2d);
      CapturedConsole con;
      arrange(s, con.console);

      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols) + ", trial " + std::to_string(trial));
      ASSERT_EQ(s.na, want.na);
      EXPECT_EQ(s.naa, want.naa);
      for (std::int32_t n = 1; n <= s.na; ++n) {
        ASSERT_EQ(s.yyy(static_cast<std::size_t>(n)), want.yyy[static_cast<std::size_t>(n - 1)]) << "rank " << n;
        ASSERT_EQ(s.xxx(static_cast<std::size_t>(n)), want.xxx[static_cast<std::size_t>(n - 1)]) << "rank " << n;
      }
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
          EXPECT_EQ(s.rank_2d(r, c), want.rank(r, c)) << r << "," << c;
          const float got = s.dummy(r, c), expected = want.dummy(r, c);
          EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << r << "," << c;
        }
    }
  }
}

// A basin of 3 x 3 cells inside a blank border, draining to the receiving cell
// at (2, 4), which has no basin area:
//
//   elevation      code        area (km2)
//   9  8  7        2  3  4     1     2     0.5
//   6  5  4        2  2  4     0.25  1.5   3
//   3  2  1        2  2  4     0.75  1.25  0
Store small_basin() {
  Store s = basin_store(5, 5);
  set_map(s.elv_2d, {{0, 0, 0, 0, 0},  //
                     {0, 9, 8, 7, 0},
                     {0, 6, 5, 4, 0},
                     {0, 3, 2, 1, 0},
                     {0, 0, 0, 0, 0}});
  set_map(s.s_2d, {{0, 0, 0, 0, 0},  //
                   {0, 2, 3, 4, 0},
                   {0, 2, 2, 4, 0},
                   {0, 2, 2, 4, 0},
                   {0, 0, 0, 0, 0}});
  set_map(s.frac_2d, {{0, 0, 0, 0, 0},  //
                      {0, 1.0e6f, 2.0e6f, 0.5e6f, 0},
                      {0, 0.25e6f, 1.5e6f, 3.0e6f, 0},
                      {0, 0.75e6f, 1.25e6f, 0, 0},
                      {0, 0, 0, 0, 0}});
  return s;
}

TEST(ArrangeDrainage, AreasGatherDownTheNetworkInSquareKilometres) {
  Store s = small_basin();
  s.da_nca_2d(3, 3) = -7.0f;  // untouched without nca_use_frac
  CapturedConsole con;
  arrange(s, con.console);

  EXPECT_EQ(s.na, 9);
  EXPECT_EQ(s.naa, 8);
  EXPECT_EQ(s.rank_2d(2, 4), 9);
  EXPECT_FLOAT_EQ(s.da_2d(4, 2), 1.0f);
  EXPECT_FLOAT_EQ(s.da_2d(4, 3), 3.0f);   // own 2 + west (code 2)
  EXPECT_FLOAT_EQ(s.da_2d(4, 4), 0.5f);   // the west neighbour drains south-east, not here
  EXPECT_FLOAT_EQ(s.da_2d(3, 2), 0.25f);
  EXPECT_FLOAT_EQ(s.da_2d(3, 3), 1.75f);
  EXPECT_FLOAT_EQ(s.da_2d(3, 4), 8.25f);  // own 3 + west 1.75 + north-west 3 + north 0.5
  EXPECT_FLOAT_EQ(s.da_2d(2, 2), 0.75f);
  EXPECT_FLOAT_EQ(s.da_2d(2, 3), 2.0f);
  EXPECT_EQ(s.da_2d(2, 4), 0.0f);  // the receiving cell gets no drainage area
  EXPECT_EQ(s.da_nca_2d(3, 3), -7.0f);
  EXPECT_EQ(con.out.str(), "");
}

// The centre cell A (3, 3) of a 5 x 5 grid, 1 km2, lower than its eight
// neighbours, which hold 2, 4, 8, ... 256 km2, so that each one's share shows
// in the sum. Codes are given for the neighbours in the order SW, W, NW, N,
// NE, E, SE, S.
TEST(ArrangeDrainage, OnlyEarlierNeighboursWhoseCodeLeadsInAdd) {
  const std::array<std::pair<int, int>, 8> around = {{{2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {2, 3}}};
  struct Case {
    const char* what;
    std::array<std::int32_t, 8> codes;
    float east_elevation;
    float expected;
  };
  const Case cases[] = {
      {"all lead in", {1, 2, 3, 4, 5, 6, 7, 8}, 20.0f, 511.0f},
      {"all lead past", {2, 3, 4, 5, 6, 7, 8, 1}, 20.0f, 1.0f},
      {"west and south lead in", {0, 2, 0, 0, 0, 0, 0, 8}, 20.0f, 1.0f + 4.0f + 256.0f},
      {"codes 0 and outside 1..8", {0, 9, -1, 0, 0, 0, 0, 0}, 20.0f, 1.0f},
      {"all lead in, east as high as A, so ranked after it", {1, 2, 3, 4, 5, 6, 7, 8}, 10.0f, 511.0f - 64.0f},
  };
  for (const Case& c : cases) {
    Store s = basin_store(5, 5);
    s.elv_2d(3, 3) = 10.0f;
    s.frac_2d(3, 3) = 1.0e6f;
    float area = 2.0e6f;
    for (std::size_t k = 0; k < around.size(); ++k, area *= 2.0f) {
      const auto [row, col] = around[k];
      s.elv_2d(row, col) = 20.0f;
      s.frac_2d(row, col) = area;
      s.s_2d(row, col) = c.codes[k];
    }
    s.elv_2d(3, 4) = c.east_elevation;
    CapturedConsole con;
    arrange(s, con.console);
    EXPECT_FLOAT_EQ(s.da_2d(3, 3), c.expected) << c.what;
  }
}

TEST(ArrangeDrainage, EdgeCellsWarnOncePerPassAndKeepTheirOwnArea) {
  for (const bool nca : {false, true}) {
    // (1, 2) lies on the southern edge; both northern cells drain into it and
    // it drains into the receiving cell (1, 3), also on the edge.
    Store s = basin_store(3, 4);
    set_map(s.elv_2d, {{0, 0, 0, 0}, {0, 9, 8, 0}, {0, 7, 1, 0}});
    set_map(s.s_2d, {{0, 0, 0, 0}, {0, 4, 5, 0}, {0, 2, 0, 0}});
    set_map(s.frac_2d, {{0, 0, 0, 0}, {0, 1.0e6f, 2.0e6f, 0}, {0, 4.0e6f, 0, 0}});
    set_map(s.frac_nca_2d, {{0, 0, 0, 0}, {0, 0.5e6f, 1.0e6f, 0}, {0, 2.0e6f, 0, 0}});
    s.nca_use_frac = nca;
    CapturedConsole con;
    arrange(s, con.console);

    SCOPED_TRACE(nca ? "with nca_use_frac" : "without nca_use_frac");
    EXPECT_EQ(s.naa, 3);
    EXPECT_FLOAT_EQ(s.da_2d(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(s.da_2d(2, 3), 2.0f);
    EXPECT_FLOAT_EQ(s.da_2d(1, 2), 4.0f);
    EXPECT_EQ(s.da_2d(1, 3), 0.0f);
    if (nca) {
      EXPECT_FLOAT_EQ(s.da_nca_2d(2, 2), 0.5f);
      EXPECT_FLOAT_EQ(s.da_nca_2d(2, 3), 1.0f);
      EXPECT_FLOAT_EQ(s.da_nca_2d(1, 2), 2.0f);
    } else {
      EXPECT_EQ(s.da_nca_2d(1, 2), 0.0f);
    }
    const std::vector<std::string> warnings(nca ? 2 : 1, kEdgeWarning);
    EXPECT_EQ(con.lines(), warnings);
  }
}

}  // namespace
}  // namespace zal
