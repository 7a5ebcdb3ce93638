/*
 * Sizes the shared arrays of a Store, one group per function, from counts already held in it or
 * passed in. Those counts must be set first: xcount and ycount before the grids, na and nrvr
 * before the channel lists, ntype before the class planes, classcount before the snow lists. Each
 * function hands its work to allocate_group, which stops the run with that group's text when
 * memory runs out, so callers get no status back.
 */
#include "store/store.hpp"

namespace zal {

namespace {

// Each factor is widened before the multiplication: 50000 by 50000 is 2500000000, beyond a 32-bit
// int.
std::size_t cells(const Store& s) {
  return static_cast<std::size_t>(s.xcount) * static_cast<std::size_t>(s.ycount);
}

}  // namespace

void allocate_area12(Store& s) {
  // Entry 0 is spare, so slots 1 to 601 index directly.
  allocate_group("**Allocation failed for area12**", [&] { s.fln.assign(601 + 1, FileName{}); });
}

void allocate_lastgrid(Store& s) {
  allocate_group("**Allocation failed for lastgrid**", [&] { s.lastgrid.allocate(100); });
}

void allocate_hdrcomments(Store& s) {
  s.grid_header.comment_count = 1000;
  allocate_group("**Allocation failed for hdrcomments in mogrit @ 458**", [&] {
    s.hdrcomment.assign(1000 + 1, Text40{});
    s.hdrcomment_value.assign(1000 + 1, 0.0f);
  });
}

void allocate_area17(Store& s) {
  const int ny = s.ycount, nx = s.xcount;
  const std::size_t n = cells(s);
  allocate_group("**Allocation failed for area17 in zala l303**", [&] {
    s.elv_2d.allocate(ny, nx);
    s.da_2d.allocate(ny, nx);
    s.da_nca_2d.allocate(ny, nx);
    s.slope_2d.allocate(ny, nx);
    s.rank_2d.allocate(ny, nx);  // the border holds the extra row and column
    s.frac_2d.allocate(ny, nx);
    s.frac_nca_2d.allocate(ny, nx);
    s.s_2d.allocate(ny, nx);
    s.next_2d.allocate(ny, nx);
    s.iak.allocate(ny, nx);
    s.irough_2d.allocate(ny, nx);
    s.ichnl_2d.allocate(ny, nx);
    s.bnkfll_2d.allocate(ny, nx);
    s.ireach_2d.allocate(ny, nx);
    s.ireach_2d_temp.allocate(ny, nx);
    s.yyy.allocate(n);
    s.xxx.allocate(n);
    s.ibn.allocate(n);
    s.chainage.allocate(n);
    s.channel.allocate(n);
    s.dummy.allocate(ny, nx);
    s.ch_length_2d.allocate(ny, nx);
    s.newrank.allocate(n);
    s.newnext.allocate(n);
    s.sl1.allocate(n);
    s.areamet.allocate(ny, nx);
  });
  s.grid_cell_count = static_cast<std::int32_t>(n);
}

void allocate_inarray(Store& s, int rows, int cols) {
  allocate_group("Error with allocation of evap_convert in sub @ 941",
                 [&] { s.inarray.allocate(rows, cols); });
}

void allocate_elv_dem(Store& s) {
  const int ny = s.ycount, nx = s.xcount;
  allocate_group("Error with allocation of elv_dem in zal @ 905", [&] {
    s.elv_dem.allocate(ny, nx);
    s.outarray.allocate(ny, nx);
    s.elv_sum.allocate(ny, nx);
    s.elv_max.allocate(ny, nx);
    s.elv_count.allocate(ny, nx);
  });
  // Must follow the allocation, and starts below zero so that an elevation of -3 still compares
  // greater than the initial value.
  s.elv_max.fill(-1000.0f);
}

void allocate_area4(Store& s) {
  // A negative count is taken as 0, since -1 cast to size_t would ask for an enormous list.
  const auto n = static_cast<std::size_t>(s.na > 0 ? s.na : 0);
  allocate_group("Error with allocation of area4 arrays in zal", [&] {
    for (auto* a : {&s.mndr, &s.r1n, &s.r2n, &s.aa2, &s.aa3, &s.aa4}) a->allocate(n);
    // The names of the river classes: one entry a class, not a cell.
    s.rivtype.allocate(static_cast<std::size_t>(s.nrvr > 0 ? s.nrvr : 0));
    for (auto* a : {&s.theta, &s.widep, &s.kcond, &s.flz, &s.pwr, &s.pool, &s.rlake}) a->allocate(n);
  });
}

void allocate_class_arrays(Store& s) {
  const int ny = s.ycount, nx = s.xcount, nt = s.ntype;
  allocate_group("**Allocation failed  in zal @1197**", [&] {
    // With ntype 4, which means five classes, this gives 6 planes here, 5 in each of the next two,
    // and class_name entries 0 to 6.
    s.aclass_3d.allocate(ny, nx, nt + 2);
    s.aclass_comb.allocate(ny, nx, nt + 1);
    s.aclass_read.allocate(ny, nx, nt + 1);
    s.ijtemp.allocate(ny, nx);
    s.class_name.assign(static_cast<std::size_t>(nt + 2 + 1), Text20{});
  });
}

void reallocate_aclass_comb(Store& s, int classes) {
  // Released first so that the old and new planes are not held in memory together; the old values
  // are lost.
  s.aclass_comb.release();
  allocate_group("**Allocation failed  in zal @1158**",
                 [&] { s.aclass_comb.allocate(s.ycount, s.xcount, classes); });
}

void allocate_areamelta(Store& s) {
  const auto n = static_cast<std::size_t>(s.classcount > 0 ? s.classcount : 0);
  allocate_group("Error with allocation of areamelta arrays in zal @ 158", [&] {
    s.nsdc.allocate(n);
    s.snocap.allocate(n);
    s.idump.allocate(n);
  });
}

}  // namespace zal
