/*
 * Allocates the parameter tables in groups, sized from the classcount and nrvr the Store holds at
 * the time of the call, so these must be set first. Each function looks only at its own group's
 * test table: when that exists the whole group is left as it is, even if the counts have changed
 * since. No group needs another, so they can be made in any order.
 */
#include "store/param_store.hpp"

#include "store/store.hpp"

namespace zal {

namespace {

// A negative count would become a huge size in the cast, so it is taken as 0. A list allocated
// with 0 still holds its unused entry 0 and so counts as allocated: a second call returns false.
std::size_t count(std::int32_t n) { return static_cast<std::size_t>(n > 0 ? n : 0); }

template <class... L>
void allocate_all(std::size_t n, L&... lists) {
  (lists.allocate(n), ...);
}

}  // namespace

bool allocate_par_rivtype(Store& s) {
  if (s.rivtype.allocated()) return false;
  s.rivtype.allocate(count(s.nrvr));
  return true;
}

bool allocate_area4a(Store& s) {
  ParamStore& p = s.par;
  if (p.ds.allocated()) return false;
  const std::size_t n = count(s.classcount);
  allocate_all(n, p.ds, p.dsfs);
  p.chnl.allocate(5);
  allocate_all(n, p.r3, p.r4, p.r3fs, p.rec, p.ak, p.akfs, p.r3low, p.reclow, p.aklow, p.akfslow,
               p.ak2fslow, p.r3hgh, p.rechgh, p.akhgh, p.akfshgh, p.ak2fshgh, p.r3dlt, p.recdlt,
               p.akdlt, p.akfsdlt, p.ak2fsdlt, p.retn, p.ak2, p.retnlow, p.ak2low, p.retnhgh,
               p.ak2hgh, p.retndlt, p.ak2dlt, p.ak2fs, p.fpet, p.fpetdlt, p.fpetlow, p.fpethgh,
               p.ftall, p.ftalldlt, p.ftalllow, p.ftallhgh, p.fratio, p.fratiodlt, p.fratiolow,
               p.fratiohgh, p.pot, p.potfs);
  // The month is the first index here, while evap is indexed by class first.
  p.h.allocate(12, s.classcount);
  p.fpetmo.allocate(12, s.classcount);
  p.nclass.allocate(n);
  return true;
}

bool allocate_areaoptsa(Store& s) {
  ParamStore& p = s.par;
  if (p.fmdlt.allocated()) return false;
  allocate_all(count(s.classcount), p.fmdlt, p.fmlow, p.fmhgh, p.basdlt, p.baslow, p.bashgh,
               p.subdlt, p.sublow, p.subhgh);
  return true;
}

bool allocate_areamelta_base(Store& s) {
  ParamStore& p = s.par;
  if (p.base.allocated()) return false;
  allocate_all(count(s.classcount), p.base, p.fm, p.fmn, p.whcl, p.tipm, p.uadj, p.rho);
  return true;
}

bool allocate_evap(Store& s) {
  ParamStore& p = s.par;
  if (p.evap.allocated()) return false;
  const std::size_t n = count(s.classcount);
  p.evap.allocate(s.classcount, 12);
  allocate_all(n, p.sublim_factor, p.sublim_rate, p.flint);
  allocate_all(12, p.diff, p.hu);
  allocate_all(n, p.ffcap, p.fcap, p.spore, p.alb);
  p.pres.allocate(12);
  return true;
}

bool allocate_area4_limits(Store& s) {
  ParamStore& p = s.par;
  if (p.r2nlow.allocated()) return false;
  allocate_all(count(s.nrvr), p.r2nlow, p.r2nhgh, p.r2ndlt, p.thetadlt, p.thetalow, p.thetahgh,
               p.kconddlt, p.kcondlow, p.kcondhgh, p.flzlow, p.flzhgh, p.flzdlt, p.pwrlow,
               p.pwrhgh, p.pwrdlt, p.rlakelow, p.rlakehgh, p.rlakedlt);
  return true;
}

bool allocate_area4_values(Store& s) {
  ParamStore& p = s.par;
  if (p.flz_o.allocated()) return false;
  allocate_all(count(s.nrvr), p.flz_o, p.pwr_o, p.r1n_o, p.r2n_o, p.mndr_o, p.aa2_o, p.aa3_o,
               p.aa4_o, p.theta_o, p.widep_o, p.kcond_o, p.pool_o, p.rlake_o);
  return true;
}

bool allocate_areamelta_sdc(Store& s) {
  ParamStore& p = s.par;
  // Also returns false when rdsdc made the tables earlier, and its curves stay. In the other
  // order, tables made here leave sdc_tables_allocated false, and a first rdsdc call then stops.
  if (p.sdcd.allocated()) return false;
  p.sdcd.allocate(2, s.classcount);
  p.sdcsca.allocate(2, s.classcount);
  return true;
}

}  // namespace zal
