// The parameter store: group sizes, the once-only allocation and the memory
// order of the two-dimensional tables.
#include <gtest/gtest.h>

#include "store/store.hpp"

namespace zal {
namespace {

// Each group takes its sizes from the counts in s when it is called, so a test sets classcount,
// nrvr and na first.
void allocate_every_group(Store& s) {
  allocate_par_rivtype(s);
  allocate_area4a(s);
  allocate_areaoptsa(s);
  allocate_areamelta_base(s);
  allocate_evap(s);
  allocate_area4_limits(s);
  allocate_area4_values(s);
  allocate_areamelta_sdc(s);
}

TEST(ParamStore, GroupsAreSizedByTheClassCounts) {
  Store s;
  // The three counts differ, so a table sized by the wrong one shows.
  s.classcount = 4;
  s.nrvr = 3;
  s.na = 10;
  allocate_every_group(s);
  EXPECT_EQ(s.rivtype.size(), 3u);  // the river-class names, not one a cell
  EXPECT_EQ(s.par.ds.size(), 4u);
  EXPECT_EQ(s.par.chnl.size(), 5u);
  EXPECT_EQ(s.par.fratiohgh.size(), 4u);
  EXPECT_EQ(s.par.h.extent1(), 12);
  EXPECT_EQ(s.par.h.extent2(), 4);
  // evap has the class first, h has it second; both hold 48 values, so only the extents tell them
  // apart.
  EXPECT_EQ(s.par.evap.extent1(), 4);
  EXPECT_EQ(s.par.evap.extent2(), 12);
  EXPECT_EQ(s.par.subhgh.size(), 4u);
  EXPECT_EQ(s.par.rho.size(), 4u);
  EXPECT_EQ(s.par.pres.size(), 12u);
  EXPECT_EQ(s.par.rlakedlt.size(), 3u);
  EXPECT_EQ(s.par.rlake_o.size(), 3u);
  EXPECT_EQ(s.par.sdcd.extent1(), 2);
  EXPECT_EQ(s.par.sdcsca.extent2(), 4);
}

TEST(ParamStore, NoClassesGiveEmptyTablesButFixedOnesKeepTheirSize) {
  Store s;
  allocate_every_group(s);
  // A table of size 0 still counts as allocated.
  EXPECT_TRUE(s.par.ds.allocated());
  EXPECT_EQ(s.par.ds.size(), 0u);
  EXPECT_EQ(s.par.chnl.size(), 5u);
  EXPECT_EQ(s.par.diff.size(), 12u);
  EXPECT_EQ(s.par.hu.size(), 12u);
  EXPECT_TRUE(s.par.h.allocated());
  EXPECT_EQ(s.par.h.extent2(), 0);
}

TEST(ParamStore, AGroupIsAllocatedOnceAndKeepsItsSize) {
  Store s;
  s.classcount = 2;
  s.nrvr = 1;
  EXPECT_TRUE(allocate_area4a(s));
  // Indices start at 1, so this is the last value; it must survive the refused second call.
  s.par.ds(2) = 5.0f;
  s.classcount = 6;
  EXPECT_FALSE(allocate_area4a(s));
  EXPECT_EQ(s.par.ds.size(), 2u);
  EXPECT_EQ(s.par.ds(2), 5.0f);
}

TEST(ParamStore, RiverClassNamesFitWhenThereAreMoreClassesThanCells) {
  Store s;
  s.na = 2;
  s.nrvr = 5;
  allocate_area4(s);
  EXPECT_EQ(s.rivtype.size(), 5u);
  // False because allocate_area4 has already made rivtype.
  EXPECT_FALSE(allocate_par_rivtype(s));
}

TEST(ParamStore, FirstIndexRunsFastest) {
  Table2<float> t;
  t.allocate(12, 3);
  t(1, 2) = 1.0f;
  t(12, 1) = 2.0f;
  // Offsets start at 0: (1, 2) lies at (2 - 1) * 12 + (1 - 1) = 12, just after (12, 1) at 11.
  EXPECT_EQ(t.data_at(12), 1.0f);
  EXPECT_EQ(t.data_at(11), 2.0f);
}

}  // namespace
}  // namespace zal
