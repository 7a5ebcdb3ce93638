#pragma once
// The store as a program of the suite sets it up before it calls the
// positional reader or the snow-curve reader: 4 land-cover classes (forest,
// wetland, water, impervious), 2 river classes, 4 ranked cells of which 3
// take channel values (river classes 2, 1, 2; the fourth is the receiving
// cell), the per-cell channel tables, nsdc, snocap and idump. Shared by the
// tests and the fuzz targets.
#include "store/store.hpp"

namespace testing_zal {

inline void set_up_legacy_caller(zal::Store& s) {
  s.classcount = 4;
  s.nrvr = 2;
  s.na = 4;
  s.naa = 3;
  s.ibn.allocate(4);
  const int classes[] = {2, 1, 2, 1};
  for (std::size_t n = 1; n <= 4; ++n) s.ibn(n) = classes[n - 1];
  for (auto* t : {&s.flz, &s.pwr, &s.r1n, &s.r2n, &s.mndr, &s.aa2, &s.aa3, &s.aa4, &s.theta, &s.widep, &s.kcond,
                  &s.pool, &s.rlake})
    t->allocate(4);
  s.nsdc.allocate(4);
  s.snocap.allocate(4);
  s.idump.allocate(4);
}

}  // namespace testing_zal
