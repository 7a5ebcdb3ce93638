/*
 * Adds up array memory by picking, for each named member of the Store, the bytes overload that
 * knows its container's layout. The member lists are written out by hand, so an array newly added
 * to Store counts only once it is named here.
 */
#include "store/store_bytes.hpp"

namespace zal {

namespace {

template <class T>
std::size_t bytes(const Grid<T>& g) {
  if (!g.allocated()) return 0;
  // The 2 adds the border rows: 10 rows with a stride of 12 floats give 12 * 12 * 4 = 576 bytes.
  return g.stride() * (static_cast<std::size_t>(g.rows()) + 2) * sizeof(T);
}

template <class T>
std::size_t bytes(const Grid3<T>& g) {
  std::size_t n = 0;
  for (int p = 1; p <= g.planes(); ++p) n += bytes(g.plane_at(p));
  return n;
}

template <class T>
std::size_t bytes(const CellList<T>& l) {
  // Entry 0 is counted too: 100 floats take 404 bytes.
  return l.allocated() ? (l.size() + 1) * sizeof(T) : 0;
}

template <class T>
std::size_t bytes(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

// File names hold their text on the heap.
std::size_t bytes(const std::vector<FileName>& v) {
  std::size_t n = v.size() * sizeof(FileName);
  for (const FileName& name : v) n += name.view().size();
  return n;
}

// Stands after the overloads because a call for a vector of float finds only those declared
// earlier.
template <class... M>
std::size_t sum(const M&... members) {
  return (bytes(members) + ...);
}

}  // namespace

std::size_t store_bytes(const Store& s) {
  return sum(s.fln, s.hdrcomment, s.hdrcomment_value, s.inarray, s.lastgrid) +
         sum(s.elv_2d, s.da_2d, s.da_nca_2d, s.slope_2d, s.rank_2d, s.frac_2d, s.frac_nca_2d, s.s_2d, s.next_2d,
             s.iak, s.irough_2d, s.ichnl_2d, s.bnkfll_2d, s.ireach_2d, s.ireach_2d_temp) +
         sum(s.yyy, s.xxx, s.ibn, s.chainage, s.channel, s.dummy, s.ch_length_2d, s.newrank, s.newnext, s.sl1,
             s.areamet) +
         sum(s.elv_dem, s.outarray, s.elv_sum, s.elv_max, s.elv_count) +
         sum(s.aclass_3d, s.aclass_comb, s.aclass_read, s.ijtemp, s.class_name) +
         sum(s.mndr, s.r1n, s.r2n, s.aa2, s.aa3, s.aa4, s.rivtype, s.theta, s.widep, s.kcond, s.flz, s.pwr, s.pool,
             s.rlake) +
         sum(s.nsdc, s.snocap, s.idump, s.fetch_2d, s.nca);
}

}  // namespace zal
