/*
 * Allocates the tables of a parameter store, loads them with fixed values and splits written
 * output into lines for comparison. The counts go into the store first, the allocators then run on
 * it, and only after that are values put in, because the fills write straight into entries 1, 2, 3
 * and so on. The allocation step can also be called alone, which gives a store of matching shape
 * for a reader to load. The values have few digits, so that rounding them to the width of a
 * printed field loses nothing.
 */
#pragma once
// A small parameter store for the writer tests: three land-cover classes
// (forest, water, impervious) and two river classes (main, minor), with
// values whose printed forms are easy to check by hand and that a keyword
// reader takes back unchanged. A per-class value v of class i is listed as
// {class 1, class 2, class 3}.
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace testing_zal {

// Entries are numbered from 1, so the first value of the list lands in t(1). The table must
// already be allocated with at least as many entries as the list has values; entries past the end
// of the list keep what they held.
inline void fill(zal::CellList<float>& t, std::initializer_list<float> v) {
  std::size_t i = 1;
  for (const float x : v) t(i++) = x;
}
// The integer form, picked by the type of the table, with the same numbering and the same need for
// an allocated table.
inline void fill(zal::CellList<std::int32_t>& t, std::initializer_list<std::int32_t> v) {
  std::size_t i = 1;
  for (const std::int32_t x : v) t(i++) = x;
}

// Allocates every parameter group for `classcount` classes and `nrvr`
// river classes, and the basin tables a keyword reader needs (two cells).
inline void allocate_par_tables(zal::Store& s, int classcount, int nrvr) {
  // The allocators below are handed nothing but the store, so the counts have to be in it before
  // the first of them runs.
  s.classcount = classcount;
  s.nrvr = nrvr;
  s.na = 2;
  s.naa = 2;
  zal::allocate_area12(s);
  zal::allocate_area4(s);
  zal::allocate_areamelta(s);
  s.ibn.allocate(2);
  s.yyy.allocate(2);
  s.xxx.allocate(2);
  s.ibn(1) = 1;
  // Cell 2 takes the second river class where there is one, otherwise it shares class 1: nrvr = 2
  // gives classes 1 and 2, nrvr = 1 gives 1 and 1. Without the test a store of one river class
  // would hold a class number above its count.
  s.ibn(2) = nrvr >= 2 ? 2 : 1;
  zal::allocate_par_rivtype(s);
  zal::allocate_area4a(s);
  zal::allocate_areaoptsa(s);
  zal::allocate_areamelta_base(s);
  zal::allocate_evap(s);
  zal::allocate_area4_limits(s);
  zal::allocate_area4_values(s);
  zal::allocate_areamelta_sdc(s);
}

// The store of three classes and two river classes.
inline void fill_small_par_store(zal::Store& s) {
  // The lists below hold three values for a land-cover table and two for a river table, so they
  // must change together with these two counts.
  allocate_par_tables(s, 3, 2);
  zal::ParamStore& p = s.par;
  s.iopt = 1;
  s.errflg = 1;
  p.itype = 0;
  // The real copy differs from itype on purpose: the keyword writer takes the integer from it, so
  // a store that starts with itype 0 holds 3 after a write.
  p.itype_real = 3.0f;
  p.itrace = 0;
  p.a1 = 0.5f;
  p.a2 = 1.0f;
  p.a3 = 0.05f;
  p.a4 = 0.03f;
  p.a5 = 0.985f;
  p.a6 = 900.0f;
  p.a7 = 0.9f;
  p.a8 = 0.0f;
  p.a9 = 0.333f;
  p.a10 = 1.0f;
  p.a11 = 0.0f;
  p.a12 = 0.0f;
  p.fmadjust = 0.0f;
  p.fmalow = 0.5f;
  p.fmahigh = 1.5f;
  p.gladjust = 1.0f;
  p.rlapse = 0.00015f;
  p.tlapse = 0.0065f;
  p.elvref = 300.0f;
  p.rainsnowtemp = 2.0f;
  p.radiusinflce = 100.0f;
  p.smoothdist = 40.0f;
  p.flgevp2 = 3.0f;
  p.albe = 0.11f;
  p.tempa2 = 50.0f;
  p.tempa3 = 0.5f;
  p.tton = 0.0f;
  p.lat = 49.6f;
  fill(p.chnl, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  p.numa = 0;
  p.nper = 1;
  p.kc = 5;
  p.maxn = 1000;
  p.ddsflg = 0;

  // River classes.
  p.nrvr_par = 2;
  s.rivtype(1) = "main";
  s.rivtype(2) = "minor";
  // One value below 0.1 and one above it: the same row then prints as 0.100E-03 and as 0.500,
  // which covers both forms of the general field.
  fill(p.flz_o, {0.0001f, 0.5f});
  fill(p.pwr_o, {2.5f, 1.75f});
  fill(p.r1n_o, {0.1f, 0.095f});
  fill(p.r2n_o, {0.035f, 0.04f});
  fill(p.mndr_o, {1.2f, 1.0f});
  fill(p.aa2_o, {1.0f, 0.5f});
  fill(p.aa3_o, {0.043f, 0.02f});
  fill(p.aa4_o, {1.0f, 0.8f});
  fill(p.theta_o, {0.5f, 0.4f});
  fill(p.widep_o, {20.0f, 50.0f});
  fill(p.kcond_o, {0.1f, 0.2f});
  fill(p.pool_o, {0.0f, 25.0f});
  fill(p.rlake_o, {1.0f, 250.0f});
  fill(p.flzdlt, {-1.0f, 0.05f});
  fill(p.flzlow, {1.0e-6f, 1.0e-5f});
  fill(p.flzhgh, {0.01f, 0.1f});
  fill(p.pwrdlt, {0.1f, 0.2f});
  fill(p.pwrlow, {1.0f, 1.5f});
  fill(p.pwrhgh, {3.0f, 4.0f});
  fill(p.r2ndlt, {0.01f, 0.02f});
  fill(p.r2nlow, {0.02f, 0.025f});
  fill(p.r2nhgh, {0.1f, 0.15f});
  fill(p.thetadlt, {-1.0f, -1.0f});
  fill(p.thetalow, {0.1f, 0.2f});
  fill(p.thetahgh, {0.9f, 0.8f});
  fill(p.kconddlt, {-1.0f, -1.0f});
  fill(p.kcondlow, {0.01f, 0.02f});
  fill(p.kcondhgh, {1.0f, 2.0f});
  fill(p.rlakedlt, {-1.0f, -1.0f});
  fill(p.rlakelow, {0.5f, 0.6f});
  fill(p.rlakehgh, {5.0f, 6.0f});

  // Land-cover classes: the water class is the one before last.
  p.nclass(1) = "forest";
  p.nclass(2) = "water";
  p.nclass(3) = "impervious";
  fill(p.ds, {1.0f, 0.0f, 0.5f});
  fill(p.dsfs, {2.0f, 0.0f, 0.25f});
  fill(p.rec, {0.1f, 0.0f, 0.0f});
  // The water class, second in the list, is negative here and in akfs, while the other classes are
  // positive; the random stores of the round-trip test keep the same signs.
  fill(p.ak, {10.0f, -1.0f, 1.0f});
  fill(p.akfs, {5.0f, -1.0f, 0.05f});
  fill(p.retn, {25.0f, 0.0f, 1.5f});
  fill(p.ak2, {0.05f, 0.0f, 0.0f});
  fill(p.ak2fs, {0.04f, 0.0f, 0.0f});
  fill(p.r3, {10.0f, 1.0f, 5.0f});
  fill(p.r3fs, {8.0f, 1.0f, 4.0f});
  fill(p.r4, {10.0f, 10.0f, 20.0f});
  fill(p.fpet, {1.0f, 0.75f, 1.0f});
  fill(p.ftall, {0.7f, 1.0f, 1.0f});
  fill(p.flint, {1.0f, 0.0f, 1.0f});
  fill(p.fcap, {150.0f, 0.0f, 100.0f});
  fill(p.ffcap, {0.1f, 0.1f, 0.2f});
  fill(p.spore, {0.3f, 0.3f, 0.4f});
  fill(p.fratio, {0.5f, 1.0f, 2.0f});
  fill(p.recdlt, {-1.0f, 0.05f, 0.1f});
  fill(p.reclow, {0.01f, 0.0f, 0.0f});
  fill(p.rechgh, {0.5f, 1.0f, 1.0f});
  fill(p.akdlt, {-1.0f, 0.05f, 2.0f});
  fill(p.aklow, {1.0f, 0.0f, 0.5f});
  fill(p.akhgh, {100.0f, 0.0f, 10.0f});
  fill(p.akfsdlt, {-1.0f, -1.0f, -1.0f});
  fill(p.akfslow, {1.0f, 0.0f, 0.5f});
  fill(p.akfshgh, {50.0f, 0.0f, 5.0f});
  fill(p.retndlt, {-1.0f, 0.05f, -1.0f});
  fill(p.retnlow, {10.0f, 0.0f, 1.0f});
  fill(p.retnhgh, {100.0f, 0.0f, 2.0f});
  fill(p.ak2dlt, {-1.0f, -1.0f, -1.0f});
  fill(p.ak2low, {0.01f, 0.0f, 0.0f});
  fill(p.ak2hgh, {0.1f, 0.0f, 0.0f});
  fill(p.ak2fsdlt, {-1.0f, -1.0f, -1.0f});
  fill(p.ak2fslow, {0.01f, 0.0f, 0.0f});
  fill(p.ak2fshgh, {0.1f, 0.0f, 0.0f});
  fill(p.r3dlt, {-1.0f, -1.0f, -1.0f});
  fill(p.r3low, {1.0f, 1.0f, 1.0f});
  fill(p.r3hgh, {25.0f, 25.0f, 25.0f});
  fill(p.fpetdlt, {-1.0f, -1.0f, -1.0f});
  fill(p.fpetlow, {0.5f, 0.5f, 0.5f});
  fill(p.fpethgh, {1.5f, 1.5f, 1.5f});
  fill(p.ftalldlt, {-1.0f, -1.0f, -1.0f});
  fill(p.ftalllow, {0.5f, 0.5f, 0.5f});
  fill(p.ftallhgh, {1.0f, 1.0f, 1.0f});
  fill(p.fratiodlt, {-1.0f, -1.0f, 0.1f});
  fill(p.fratiolow, {0.1f, 0.1f, 0.5f});
  fill(p.fratiohgh, {10.0f, 10.0f, 5.0f});

  // Snow.
  fill(p.fm, {0.1f, 0.12f, 0.15f});
  fill(p.base, {-1.0f, 0.0f, 0.0f});
  fill(p.fmn, {0.0f, 0.0f, 0.0f});
  fill(p.uadj, {0.0f, 0.0f, 0.0f});
  fill(p.tipm, {0.1f, 0.1f, 0.1f});
  fill(p.rho, {0.333f, 0.333f, 0.333f});
  fill(p.whcl, {0.035f, 0.035f, 0.035f});
  fill(p.alb, {0.11f, 0.11f, 0.11f});
  // With kind 1 the file carries the factors and no rates. The rates below are therefore zero,
  // since any other value could not come back from the file.
  p.sublim_input_kind = 1;
  fill(p.sublim_factor, {0.2f, 0.0f, 0.0f});
  fill(p.sublim_rate, {0.0f, 0.0f, 0.0f});
  fill(s.idump, {1, 2, 3});
  fill(s.snocap, {250.0f, 0.0f, 100.0f});
  fill(s.nsdc, {1, 1, 1});
  // Only row 2 of the two snow-curve tables is set, and it is also the only row the read-back
  // tests compare.
  for (int i = 1; i <= 3; ++i) p.sdcsca(2, i) = 1.0f;
  p.sdcd(2, 1) = 100.0f;
  p.sdcd(2, 2) = 1.0f;
  p.sdcd(2, 3) = 50.0f;
  fill(p.fmdlt, {-1.0f, -1.0f, 0.01f});
  fill(p.fmlow, {0.05f, 0.05f, 0.05f});
  fill(p.fmhgh, {0.3f, 0.3f, 0.3f});
  fill(p.basdlt, {-1.0f, -1.0f, -1.0f});
  fill(p.baslow, {-3.0f, -3.0f, -3.0f});
  fill(p.bashgh, {2.0f, 2.0f, 2.0f});
  fill(p.subdlt, {-1.0f, -1.0f, -1.0f});
  fill(p.sublow, {0.1f, 0.0f, 0.0f});
  fill(p.subhgh, {0.9f, 0.5f, 0.5f});

  // Global limits.
  p.rlapsedlt = -1.0f;
  p.rlapselow = 0.0f;
  p.rlapsehgh = 0.001f;
  p.tlapsedlt = -1.0f;
  p.tlapselow = 0.005f;
  p.tlapsehgh = 0.008f;
  p.radinfldlt = -1.0f;
  p.radinfllow = 50.0f;
  p.radinflhgh = 500.0f;
  p.smoothdisdlt = -1.0f;
  p.smoothdislow = 10.0f;
  p.smoothdishgh = 100.0f;
  p.a5dlt = -1.0f;
  p.a5low = 0.9f;
  p.a5hgh = 0.999f;
  p.fmadjustdlt = -1.0f;
  p.fmadjustlow = 0.0f;
  p.fmadjusthgh = 1.0f;
  p.fmalowdlt = -1.0f;
  p.fmalowlow = 0.25f;
  p.fmalowhgh = 1.0f;
  p.fmahighdlt = -1.0f;
  p.fmahighlow = 1.0f;
  p.fmahighhgh = 2.0f;
  p.gladjustdlt = -1.0f;
  p.gladjustlow = 0.5f;
  p.gladjusthgh = 2.0f;

  // Monthly tables: forest 1.5 in January rising by 0.25 a month, water
  // 0.01, impervious 2.25; evaporation 3 mm everywhere.
  for (int m = 1; m <= 12; ++m) {
    // January is m = 1 and gives 1.5; December gives 1.5 + 0.25 * 11 = 4.25.
    p.h(m, 1) = 1.5f + 0.25f * static_cast<float>(m - 1);
    p.h(m, 2) = 0.01f;
    p.h(m, 3) = 2.25f;
    // The index order is class then month here, the reverse of h above. The value is not zero, so
    // that a test can tell that the writer zeroes this table.
    for (int i = 1; i <= 3; ++i) p.evap(i, m) = 3.0f;
  }

  // Comments are held from index 1 up to the count, so entry 0 is not used.
  p.par_comment_count = 2;
  p.parfilecomment[1] = "# basin parameters";
  p.parfilecomment[2] = "# second comment";
}

// The lines of a file, without their line feeds.
inline std::vector<std::string> file_lines(const std::string& name) {
  // Binary mode keeps a carriage return as part of its line. A file that cannot be opened gives an
  // empty list, so callers check the size before they index.
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> r;
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// The lines of a text.
inline std::vector<std::string> text_lines(const std::string& text) {
  // A final line feed adds no empty entry, and an empty text gives an empty list, which is how the
  // tests see that the console stayed silent.
  std::istringstream in(text);
  std::vector<std::string> r;
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

}  // namespace testing_zal
