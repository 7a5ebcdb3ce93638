// The data store: grids with their zero border, groups and their sizes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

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

// A grid made again after its cells were written starts at 0 again, border
// included: a small one (from calloc) and one of 300 x 300 cells (mapped from
// the system but under the sanitizer), whose freed block the next allocation
// may take again.
TEST(StoreGrid, EveryAllocationStartsAtZeroSmallOrMapped) {
  for (const int side : {3, 300}) {
    Grid<float> g;
    g.allocate(side, side);
    g.fill(7.0f);
    g(0, 0) = 7.0f;
    g(side + 1, side + 1) = 7.0f;
    g.allocate(side, side);
    int nonzero = 0;
    for (int r = 0; r <= side + 1; ++r)
      for (int c = 0; c <= side + 1; ++c) nonzero += g(r, c) != 0.0f;
    EXPECT_EQ(nonzero, 0) << side << " x " << side;
  }
  CellList<std::int32_t> list;
  list.allocate(100000);
  list(100000) = 5;
  list.allocate(100000);
  EXPECT_EQ(list(100000), 0);
  CellList<Text10> names;
  names.allocate(3);
  EXPECT_EQ(names(3).view(), "          ");  // a text is made blank, not zero bytes
}

// A grid moved into another leaves nothing behind: the cells go with it.
TEST(StoreGrid, AMovedGridIsLeftReleased) {
  Grid<float> from, to;
  from.allocate(2, 3);
  from(2, 3) = 4.0f;
  to.allocate(5, 5);
  to = std::move(from);
  EXPECT_EQ(to.rows(), 2);
  EXPECT_EQ(to.cols(), 3);
  EXPECT_EQ(to(2, 3), 4.0f);
  EXPECT_FALSE(from.allocated());
  EXPECT_EQ(from.rows(), 0);
}

// A large grid released gives its pages back to the system at once, so that
// the arrays released after their last reader lower the run's peak memory:
// the block is no longer mapped at all.
TEST(StoreGrid, AReleasedLargeGridIsGivenBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under the sanitizer large blocks come from calloc, which may keep them";
#endif
  Grid<float> g;
  g.allocate(1000, 1000);
  g.fill(1.0f);
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* first = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(g.data()) & ~std::uintptr_t(page - 1));
  std::vector<unsigned char> resident(1);
  ASSERT_EQ(::mincore(first, static_cast<std::size_t>(page), resident.data()), 0);
  g.release();
  errno = 0;
  EXPECT_EQ(::mincore(first, static_cast<std::size_t>(page), resident.data()), -1);
  EXPECT_EQ(errno, ENOMEM) << "the grid's first page is still mapped";
}

// Memory that cannot be had calls the new handler first, as operator new
// does, so that the run's memory reserve is given back before the stop.
TEST(StoreGrid, MemoryThatCannotBeHadCallsTheNewHandler) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer ends the process at an allocation it cannot make";
#endif
  static int calls = 0;
  calls = 0;
  const std::new_handler before = std::set_new_handler([] {
    ++calls;
    throw std::bad_alloc();
  });
  Grid<float> g;
  EXPECT_THROW(g.allocate(1 << 30, 1 << 30), std::bad_alloc);  // 2^60 cells of 4 bytes
  std::set_new_handler(before);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(g.allocated());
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
