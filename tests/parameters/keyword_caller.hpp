#pragma once
// The store as the basin builder sets it up before it calls the keyword
// parameter file reader, on a small watershed: 4 ranked cells (3 basin cells
// and a receiving cell), 5 land-cover classes (class 4 water, class 5
// impervious) and 2 river classes. Shared by the tests and the fuzz targets.
//
// Ranks: 1 at (1,1) river class 1, 2 at (1,2) class 2, 3 at (2,1) class 1,
// 4 at (2,2) the receiving cell.
#include "store/store.hpp"

namespace testing_zal {

inline void set_up_keyword_caller(zal::Store& s) {
  s.xcount = 2;
  s.ycount = 2;
  s.ydelta = 1000.0f;
  zal::allocate_area17(s);
  s.na = 4;
  s.naa = 3;
  const int rows[] = {1, 1, 2, 2}, cols[] = {1, 2, 1, 2}, classes[] = {1, 2, 1, 0};
  for (std::size_t n = 1; n <= 4; ++n) {
    s.yyy(n) = rows[n - 1];
    s.xxx(n) = cols[n - 1];
    s.ibn(n) = classes[n - 1];
  }
  s.nrvr = 2;
  s.classcount = 5;
  zal::allocate_area4(s);
  zal::allocate_areamelta(s);
}

}  // namespace testing_zal
