// The data store: grids with their zero border, groups and their sizes.
#include <gtest/gtest.h>

#include "store/store.hpp"

namespace zal {
namespace {

TEST(StoreGrid, BorderReadsZeroOneStepOffEveryEdge) {
  Grid<std::int32_t> g;
  g.allocate(3, 4);
  g.fill(7);
  for (int c = 0; c <= 5; ++c) {
    EXPECT_EQ(g(0, c), 0);
    EXPECT_EQ(g(4, c), 0);
  }
  for (int r = 0; r <= 4; ++r) {
    EXPECT_EQ(g(r, 0), 0);
    EXPECT_EQ(g(r, 5), 0);
  }
  EXPECT_EQ(g(1, 1), 7);
  EXPECT_EQ(g(3, 4), 7);
  // A row's values are contiguous, row 1 first.
  g(2, 1) = 1;
  g(2, 4) = 4;
  EXPECT_EQ(g.row_ptr(2)[0], 1);
  EXPECT_EQ(g.row_ptr(2)[3], 4);
}

TEST(StoreGrid, EmptyGridHasNothingToVisit) {
  Store s;
  s.xcount = 0;
  s.ycount = 0;
  allocate_area17(s);
  EXPECT_EQ(s.grid_cell_count, 0);
  EXPECT_EQ(s.yyy.size(), 0u);
  EXPECT_EQ(s.elv_2d.rows(), 0);
  int visited = 0;
  for (int r = 1; r <= s.elv_2d.rows(); ++r)
    for (int c = 1; c <= s.elv_2d.cols(); ++c) ++visited;
  EXPECT_EQ(visited, 0);
}

TEST(StoreGroups, Area17SizesFromTheHeaderCounts) {
  Store s;
  s.xcount = 5;
  s.ycount = 3;
  allocate_area17(s);
  EXPECT_EQ(s.grid_cell_count, 15);
  EXPECT_EQ(s.rank_2d.rows(), 3);
  EXPECT_EQ(s.rank_2d.cols(), 5);
  EXPECT_EQ(s.rank_2d(4, 6), 0);  // the extra row and column stay 0
  EXPECT_EQ(s.yyy.size(), 15u);
  EXPECT_EQ(s.newnext.size(), 15u);
  EXPECT_EQ(s.frac_2d(3, 5), 0.0f);
}

TEST(StoreGroups, TerrainAndClassGroups) {
  Store s;
  s.xcount = 2;
  s.ycount = 2;
  s.ntype = 3;
  allocate_elv_dem(s);
  EXPECT_EQ(s.elv_max(1, 1), -1000.0f);
  EXPECT_EQ(s.elv_count(2, 2), 0);
  allocate_class_arrays(s);
  EXPECT_EQ(s.aclass_3d.planes(), 5);
  EXPECT_EQ(s.aclass_read.planes(), 4);
  EXPECT_EQ(s.class_name.size(), 6u);
  reallocate_aclass_comb(s, 2);
  EXPECT_EQ(s.aclass_comb.planes(), 2);
  EXPECT_EQ(s.aclass_comb(2, 2, 2), 0.0f);
}

TEST(StoreGroups, HeaderCommentsSetTheCommentCount) {
  Store s;
  allocate_hdrcomments(s);
  EXPECT_EQ(s.grid_header.comment_count, 1000);
  EXPECT_EQ(s.hdrcomment.size(), 1001u);
  EXPECT_TRUE(s.hdrcomment[1000].blank());
}

TEST(StoreGroups, AllocationFailureStopsWithTheGroupMessage) {
  try {
    allocate_group("**Allocation failed for area12**", [] { throw std::bad_alloc(); });
    FAIL() << "no stop";
  } catch (const recio::StopRun& stop) {
    EXPECT_EQ(stop.text, "**Allocation failed for area12**");
    EXPECT_EQ(stop.status, 1);
  }
}

}  // namespace
}  // namespace zal
