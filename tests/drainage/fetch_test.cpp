// Fetch over water in the eight drainage directions.
#include "drainage/fetch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drainage/drainage_grids.hpp"
#include "io/stop.hpp"

namespace zal {
namespace {

using testing_zal::basin_store;
using testing_zal::CapturedConsole;
using testing_zal::set_map;

// Fetch values in plane order: NE, E, SE, S, SW, W, NW, N.
using Fetch = std::array<float, 8>;
constexpr float kRoot2 = 1.41421356f;  // one diagonal step
constexpr float kRoot8 = 2.82842712f;  // two
constexpr float kRoot18 = 4.24264069f; // three
const Fetch kLoneCell = {0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f};
const Fetch kNoFetch = {};

void rank_cells(Store& s, const std::vector<std::pair<int, int>>& cells, std::int32_t naa) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    s.yyy(k + 1) = cells[k].first;
    s.xxx(k + 1) = cells[k].second;
  }
  s.na = static_cast<std::int32_t>(cells.size());
  s.naa = naa;
}

void expect_fetch(const Store& s, int row, int col, const Fetch& want) {
  for (int d = 1; d <= 8; ++d)
    EXPECT_FLOAT_EQ(s.fetch_2d(row, col, d), want[static_cast<std::size_t>(d - 1)])
        << "cell " << row << "," << col << " direction " << d;
}

// Lake 7 spreads from (5, 5) in arms of different lengths; lake 3 and lake -9
// lie beside it. (5, 6) and the edge cells (5, 1) and (9, 5) are not ranked,
// (6, 6) is a receiving cell (rank above naa).
//
//   row 9   .  .  .  .  7  .  .  .  .
//   row 8   .  .  .  .  7  .  .  .  .
//   row 7   .  .  .  .  7  .  .  .  .
//   row 6   .  .  .  .  7  7  .  .  .
//   row 5   7  7  7  7  7  7  7  3  .
//   row 4   .  .  .  7  3  7  .  .  .
//   row 3   .  .  7  .  .  .  7  .  .
//   row 2   .  .  .  . -9 -9  .  7  .
//   row 1   .  .  .  .  .  .  .  .  .
TEST(FetchRays, LakeCellsInAllEightDirections) {
  Store s = basin_store(9, 9);
  set_map(s.ireach_2d, {{0, 0, 0, 0, 7, 0, 0, 0, 0},  //
                        {0, 0, 0, 0, 7, 0, 0, 0, 0},
                        {0, 0, 0, 0, 7, 0, 0, 0, 0},
                        {0, 0, 0, 0, 7, 7, 0, 0, 0},
                        {7, 7, 7, 7, 7, 7, 7, 3, 0},
                        {0, 0, 0, 7, 3, 7, 0, 0, 0},
                        {0, 0, 7, 0, 0, 0, 7, 0, 0},
                        {0, 0, 0, 0, -9, -9, 0, 7, 0},
                        {0, 0, 0, 0, 0, 0, 0, 0, 0}});
  rank_cells(s, {{5, 5}, {5, 7}, {4, 5}, {8, 5}, {2, 5}, {6, 6}, {1, 1}}, 5);
  CapturedConsole con;
  ftch(s, con.console);

  EXPECT_EQ(con.lines(), std::vector<std::string>{" reachcount=           7  in ftch"});
  // NE one step, E two, SE three up to the second row, S none (lake 3), SW two,
  // W three up to the second column, NW none, N three up to the eighth row.
  expect_fetch(s, 5, 5, {kRoot2 + 0.7f, 2.5f, kRoot18 + 0.7f, 0.5f, kRoot8 + 0.7f, 3.5f, 0.7f, 3.5f});
  // West through the unranked (5, 6) and the centre to the second column.
  expect_fetch(s, 5, 7, {0.7f, 0.5f, 0.7f, 0.5f, kRoot2 + 0.7f, 5.5f, kRoot8 + 0.7f, 0.5f});
  expect_fetch(s, 4, 5, kLoneCell);  // lake 3, not joined to the other lake 3 cell
  expect_fetch(s, 8, 5, {0.7f, 0.5f, 0.7f, 3.5f, 0.7f, 0.5f, 0.7f, 0.5f});
  expect_fetch(s, 2, 5, {0.7f, 1.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f});
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{6, 6}, {5, 6}, {5, 1}, {9, 5}, {1, 1}, {3, 5}})
    expect_fetch(s, row, col, kNoFetch);
}

TEST(FetchRays, ARowOfFiveCells) {
  Store s = basin_store(7, 10);
  for (int col = 3; col <= 7; ++col) s.ireach_2d(4, col) = 2;
  rank_cells(s, {{4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}, 5);
  CapturedConsole con;
  ftch(s, con.console);
  expect_fetch(s, 4, 3, {0.7f, 4.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f});
  expect_fetch(s, 4, 5, {0.7f, 2.5f, 0.7f, 0.5f, 0.7f, 2.5f, 0.7f, 0.5f});
  expect_fetch(s, 4, 7, {0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 4.5f, 0.7f, 0.5f});
}

// With fewer than three rows (columns) no walk can change row (column).
TEST(FetchRays, NarrowGridsWalkOnlyAlongTheirLength) {
  {
    Store s = basin_store(2, 5);
    s.ireach_2d.fill(1);
    rank_cells(s, {{1, 1}, {2, 3}}, 2);
    CapturedConsole con;
    ftch(s, con.console);
    expect_fetch(s, 1, 1, {0.7f, 3.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f});
    expect_fetch(s, 2, 3, {0.7f, 1.5f, 0.7f, 0.5f, 0.7f, 1.5f, 0.7f, 0.5f});
  }
  {
    Store s = basin_store(5, 2);
    s.ireach_2d.fill(1);
    rank_cells(s, {{1, 1}}, 1);
    CapturedConsole con;
    ftch(s, con.console);
    expect_fetch(s, 1, 1, {0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 3.5f});
  }
}

TEST(FetchRays, NoReachCells) {
  Store s = basin_store(3, 3);
  s.ireach_2d(2, 2) = -4;  // negative reach numbers leave reachcount alone
  rank_cells(s, {{1, 1}}, 1);
  CapturedConsole con;
  ftch(s, con.console);
  EXPECT_EQ(con.lines(), std::vector<std::string>{" reachcount=           0  in ftch"});
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) expect_fetch(s, r, c, kNoFetch);
}

TEST(FetchRays, ASecondAllocationStopsTheRun) {
  Store s = basin_store(3, 3);
  CapturedConsole con;
  ftch(s, con.console);
  try {
    ftch(s, con.console);
    FAIL() << "no stop";
  } catch (const recio::StopRun& stop) {
    EXPECT_EQ(stop.text, "**Allocation failed  in fetch_2d @41**");
    EXPECT_EQ(stop.status, 1);
  }
}

// The walk step by step, as described, for every ranked reach cell.
Grid3<float> walked_fetch(const Store& s) {
  constexpr std::array<std::pair<int, int>, 8> steps{{{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}};
  Grid3<float> fetch;
  fetch.allocate(s.ycount, s.xcount, 8);
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const int i = s.yyy(static_cast<std::size_t>(n)), j = s.xxx(static_cast<std::size_t>(n));
    const std::int32_t r = s.ireach_2d(i, j);
    if (r == 0) continue;
    for (int d = 1; d <= 8; ++d) {
      const auto [dr, dc] = steps[static_cast<std::size_t>(d - 1)];
      const bool diagonal = dr != 0 && dc != 0;
      fetch(i, j, d) = diagonal ? 0.7f : 0.5f;
      for (int k = 1;; ++k) {
        const int ti = i + k * dr, tj = j + k * dc;
        if (dr > 0 && ti > s.ycount - 1) break;
        if (dr < 0 && ti < 2) break;
        if (dc > 0 && tj > s.xcount - 1) break;
        if (dc < 0 && tj < 2) break;
        if (s.ireach_2d(ti, tj) != r) break;
        fetch(i, j, d) = diagonal ? std::sqrt(static_cast<float>(k * k + k * k)) + 0.7f : static_cast<float>(k) + 0.5f;
      }
    }
  }
  return fetch;
}

TEST(FetchRays, MatchesTheStepByStepWalkOnRandomLakes) {
  std::mt19937 random(777u);
  const std::vector<std::pair<int, int>> shapes = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {12, 7}, {30, 41}};
  for (const auto& [rows, cols] : shapes) {
    Store s = basin_store(rows, cols);
    const std::array<std::int32_t, 6> numbers = {0, 0, 0, 1, 2, -3};  // few numbers: long runs
    std::uniform_int_distribution<std::size_t> reach(0, numbers.size() - 1);
    std::bernoulli_distribution is_ranked(0.7);
    std::vector<std::pair<int, int>> ranked;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        s.ireach_2d(r, c) = numbers[reach(random)];
        if (is_ranked(random)) ranked.emplace_back(r, c);
      }
    std::shuffle(ranked.begin(), ranked.end(), random);
    rank_cells(s, ranked, static_cast<std::int32_t>(ranked.size() * 3 / 4));
    CapturedConsole con;
    ftch(s, con.console);
    const Grid3<float> want = walked_fetch(s);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c)
        for (int d = 1; d <= 8; ++d)
          ASSERT_EQ(s.fetch_2d(r, c, d), want(r, c, d)) << rows << " x " << cols << " cell " << r << "," << c << " d " << d;
  }
}

}  // namespace
}  // namespace zal
