// Sub-watershed extraction on the small basin (small_basin.hpp): which cells
// stay, their new numbers, the cleared cells and the margins.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/temp_dir.hpp"
#include "zal/small_basin.hpp"
#include "zal/sub_watershed.hpp"
#include "zal/trimming.hpp"

namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::stop_text;

struct Selection {
  const char* name;
  std::vector<std::int32_t> outlets;  // lastgrid as the outlet step leaves it
  std::vector<std::int32_t> inlets;
  std::set<std::int32_t> kept;        // old ranks
  std::set<std::int32_t> new_outlets; // old ranks that end with newnext 0
  const char* note = "";              // a console line about an inlet that cuts nothing off
};

// Ranks of the small basin: 1,2 -> 3 -> 6 <- 4,5; 6 -> 9 <- 7,8; 9 -> 12 <- 10,11;
// 12 -> 13 (the receiving cell).
const Selection kSelections[] = {
    {"default outlet", {13}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {13}},
    {"separate branches", {3, 8}, {}, {1, 2, 3, 8}, {3, 8}},
    {"first drains into second", {3, 6}, {}, {1, 2, 3, 4, 5, 6}, {6}},
    {"receiving cell and inside outlet", {13, 3}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {13}},
    {"two inlets", {12}, {6, 10}, {6, 7, 8, 9, 10, 11, 12}, {12}},
    {"inlet above another inlet is dropped", {12}, {3, 6}, {6, 7, 8, 9, 10, 11, 12}, {12},
     " Note: inlet 1 (rank 3) drains into another inlet: it is left out with that inlet's upstream area"},
    // Only what drains into an inlet goes: the other outlet's sub-basin, ranked
    // below the inlet, stays whole.
    {"inlet at one of two outlets", {6, 8}, {8}, {1, 2, 3, 4, 5, 6, 8}, {6, 8}},
    {"inlet inside one of two sub-basins", {6, 8}, {3, 8}, {3, 4, 5, 6, 8}, {6, 8}},
    {"inlet outside the kept area cuts nothing off", {3}, {6}, {1, 2, 3}, {3},
     " Note: inlet 1 (rank 6) is outside the area kept for the outlets: it cuts nothing off"},
};

TEST(SubWatershed, KeepsTheOutletsAndWhatDrainsIntoThemBelowTheInlets) {
  for (const Selection& c : kSelections) {
    SCOPED_TRACE(c.name);
    InTempDir tmp;
    Harness h;
    testing_zal::fill_small_basin(h.s, h.v);
    h.v.no_outlets = static_cast<std::int32_t>(c.outlets.size());
    for (std::size_t k = 0; k < c.outlets.size(); ++k) h.s.lastgrid(k + 1) = c.outlets[k];
    h.v.no_inlets = static_cast<std::int32_t>(c.inlets.size());
    for (std::size_t k = 0; k < c.inlets.size(); ++k) h.s.inletgrid[k] = c.inlets[k];
    const zal::Store before = h.s;

    zal::extract_sub_watershed(h.run);

    const zal::Store& s = h.s;
    EXPECT_EQ(h.v.new_grid_count, static_cast<std::int32_t>(c.kept.size()));
    EXPECT_EQ(h.out.str(), *c.note ? std::string(c.note) + "\n" : "");
    // Kept cells that drain on are numbered first, then the new outlets, each
    // in their old order.
    std::int32_t draining = 0;
    std::int32_t outlet_number = static_cast<std::int32_t>(c.kept.size() - c.new_outlets.size());
    for (std::int32_t n = 1; n <= s.na; ++n) {
      SCOPED_TRACE("old rank " + std::to_string(n));
      const auto k = static_cast<std::size_t>(n);
      const int i = s.yyy(k), j = s.xxx(k);
      const bool kept = c.kept.count(n) != 0;
      const std::int32_t expected_rank = !kept ? 0 : c.new_outlets.count(n) != 0 ? ++outlet_number : ++draining;
      EXPECT_EQ(s.newrank(k), expected_rank);
      EXPECT_EQ(s.rank_2d(i, j), expected_rank);
      const std::int32_t old_next = before.next_2d(i, j);
      const bool outlet = c.new_outlets.count(n) != 0;
      const std::int32_t expected_next = kept && !outlet ? s.newrank(static_cast<std::size_t>(old_next)) : 0;
      EXPECT_EQ(s.newnext(k), expected_next);
      EXPECT_EQ(s.next_2d(i, j), expected_next);
      if (kept && !outlet) {
        EXPECT_GT(expected_next, 0);
      }
      EXPECT_EQ(s.frac_2d(i, j), expected_next == 0 ? 0.0f : before.frac_2d(i, j));
    }
  }
}

TEST(SubWatershed, OutletAndInletRenumberTrimAndClear) {
  InTempDir tmp;
  Harness h;
  testing_zal::fill_small_basin(h.s, h.v);
  h.s.lastgrid(1) = 9;  // the chosen outlet 6 moved to its downstream cell
  h.v.no_inlets = 1;
  h.s.inletgrid[0] = 3;

  zal::extract_sub_watershed(h.run);
  zal::trim_and_hand_off(h.run);

  const zal::Store& s = h.s;
  zal::Store expected;
  expected.ycount = s.ycount;
  expected.xcount = s.xcount;
  expected.rank_2d.allocate(s.ycount, s.xcount);
  expected.next_2d.allocate(s.ycount, s.xcount);
  testing_zal::set_map(expected.rank_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 1, 0, 0, 0},
                                          {0, 0, 0, 2, 4, 3, 0, 0},
                                          {0, 0, 0, 5, 7, 6, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0}});
  testing_zal::set_map(expected.next_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 4, 0, 0, 0},
                                          {0, 0, 0, 4, 7, 4, 0, 0},
                                          {0, 0, 0, 7, 0, 7, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0}});
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) {
      EXPECT_EQ(s.rank_2d(i, j), expected.rank_2d(i, j)) << i << "," << j;
      EXPECT_EQ(s.next_2d(i, j), expected.next_2d(i, j)) << i << "," << j;
    }
  const std::int32_t newrank[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0};
  const std::int32_t newnext[] = {0, 0, 4, 4, 4, 7, 7, 7, 0, 0, 0, 0, 0};
  for (std::size_t n = 1; n <= 13; ++n) {
    EXPECT_EQ(s.newrank(n), newrank[n - 1]) << n;
    EXPECT_EQ(s.newnext(n), newnext[n - 1]) << n;
  }
  EXPECT_EQ(h.v.new_grid_count, 7);

  // Five empty rows in the south keep two; one in the north, three in the
  // west and two in the east.
  EXPECT_EQ(h.v.rows_removed_south, 3);
  EXPECT_EQ(h.v.rows_removed_north, 0);
  EXPECT_EQ(h.v.cols_removed_west, 1);
  EXPECT_EQ(h.v.cols_removed_east, 0);
  const zal::Window w = zal::trimmed_window(s, h.v);
  EXPECT_EQ(w.row_first, 4);
  EXPECT_EQ(w.rows(), 6);
  EXPECT_EQ(w.col_first, 2);
  EXPECT_EQ(w.cols(), 7);
  EXPECT_EQ(w.xorigin, 501000.0f);
  EXPECT_EQ(w.yorigin, 4803000.0f);
  EXPECT_TRUE(h.said(" There will now be            7  columns"));
  EXPECT_TRUE(h.said("                              6  rows and"));
  EXPECT_TRUE(h.said(" No. of rows removed south side =       3"));

  // Dropped cells inside the window read 0, all but the contour count; the
  // new outlet (old rank 9) keeps its values but no basin area.
  EXPECT_EQ(s.elv_2d(8, 4), 0.0f);
  EXPECT_EQ(s.da_2d(8, 4), 0.0f);
  EXPECT_EQ(s.bnkfll_2d(8, 4), 0.0f);
  EXPECT_EQ(s.aclass_3d(8, 4, 1), 0.0f);
  EXPECT_EQ(s.iak(8, 4), 0);
  EXPECT_EQ(s.irough_2d(8, 4), 2);
  EXPECT_EQ(s.elv_2d(4, 5), 0.0f);     // the receiving cell, dropped
  EXPECT_EQ(s.aclass_3d(2, 2, 1), 1.0f);  // outside the window: untouched
  EXPECT_EQ(s.elv_2d(6, 5), 100.0f);
  EXPECT_EQ(s.frac_2d(6, 5), 0.0f);
  EXPECT_EQ(s.frac_2d(7, 5), 1.0e6f);
  EXPECT_EQ(s.classcount, 4);
  EXPECT_EQ(s.snocap.size(), 4u);
}

TEST(SubWatershed, OutletsAndInletsThatAreNoBasinCellsAreRefused) {
  struct Case {
    std::int32_t outlet, inlet;
    const char* stop;
  };
  const Case cases[] = {
      {0, 0, "outlet 1 is rank 0, which is not a ranked cell of the watershed (ranks 1 to 13). Program aborted"},
      {14, 0, "outlet 1 is rank 14, which is not a ranked cell of the watershed (ranks 1 to 13). Program aborted"},
      {13, 13,
       "inlet 1 is rank 13, which is not a cell of the watershed above its receiving cells (ranks 1 to 12). "
       "Program aborted"},
      {13, -2,
       "inlet 1 is rank -2, which is not a cell of the watershed above its receiving cells (ranks 1 to 12). "
       "Program aborted"},
      // The inlet at the only outlet cuts off all but the outlet.
      {3, 3,
       "The outlets and inlets chosen keep no basin cell (cells kept: 1, all of them outlets). Choose other outlets "
       "or inlets. Program aborted"},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    Harness h;
    testing_zal::fill_small_basin(h.s, h.v);
    h.s.lastgrid(1) = c.outlet;
    h.v.no_inlets = c.inlet != 0 ? 1 : 0;
    h.s.inletgrid[0] = c.inlet;
    EXPECT_EQ(stop_text([&] { zal::extract_sub_watershed(h.run); }), c.stop);
  }
}

}  // namespace
