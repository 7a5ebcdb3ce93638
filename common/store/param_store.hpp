#pragma once
// The parameter store: one scalar or table per keyword of the watershed's
// parameter file, named as the keyword, with the limit companions of the
// optimisation (suffixes dlt, low, hgh), the river-class values as read
// (suffix _o) and the tables derived from them. The keyword reader fills it;
// the parameter file writers and the positional reader use the same members.
//
// Per-class tables hold `classcount` entries (class 1 first), per-river-class
// tables `nrvr` entries; both are one-based. The tables come in allocation
// groups, each allocated once, when its first table is not allocated yet.
// The per-cell channel tables, `rivtype`, `nsdc`, `snocap` and `idump` belong
// to the basin builder's groups of the Store; `iopt`, `errflg`, `classcount`,
// `nrvr` and `program_name` are Store members too.
#include <array>
#include <cstdint>
#include <vector>

#include "io/fixed_text.hpp"
#include "store/grid.hpp"
#include "store/table2.hpp"

namespace zal {

struct Store;

// A file name: held whole however long, and seen as the 256-character field
// the files of the suite give a name (padded with blanks, whole when longer).
using FileName = recio::WholeText<256>;

struct ParamStore {
  // Global parameters.
  std::int32_t itype = 0, itrace = 0;
  float itype_real = 0.0f;  // itype at the reader's entry, for the writers
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, a4 = 0.0f, a5 = 0.0f, a6 = 0.0f;
  float a7 = 0.0f, a8 = 0.0f, a9 = 0.0f, a10 = 0.0f, a11 = 0.0f, a12 = 0.0f;
  float fmadjust = 0.0f, fmalow = 0.0f, fmahigh = 0.0f, gladjust = 0.0f;
  float rlapse = 0.0f, tlapse = 0.0f, elvref = 0.0f, rainsnowtemp = 0.0f;
  float radiusinflce = 0.0f, smoothdist = 0.0f, flgevp2 = 0.0f, albe = 0.0f;
  float tempa2 = 0.0f, tempa3 = 0.0f, tton = 0.0f, lat = 0.0f;

  // Optimisation switches and the API limits.
  std::int32_t numa = 0, nper = 0, kc = 0, maxn = 0, ddsflg = 0;
  float a5dlt = 0.0f, a5low = 0.0f, a5hgh = 0.0f;

  // Global limits: snow multipliers, lapse rates, radius and smoothing distance.
  float fmadjustdlt = 0.0f, fmadjustlow = 0.0f, fmadjusthgh = 0.0f;
  float fmalowdlt = 0.0f, fmalowlow = 0.0f, fmalowhgh = 0.0f;
  float fmahighdlt = 0.0f, fmahighlow = 0.0f, fmahighhgh = 0.0f;
  float gladjustdlt = 0.0f, gladjustlow = 0.0f, gladjusthgh = 0.0f;
  float rlapsedlt = 0.0f, rlapselow = 0.0f, rlapsehgh = 0.0f;
  float tlapsedlt = 0.0f, tlapselow = 0.0f, tlapsehgh = 0.0f;
  float radinfldlt = 0.0f, radinfllow = 0.0f, radinflhgh = 0.0f;
  float smoothdisdlt = 0.0f, smoothdislow = 0.0f, smoothdishgh = 0.0f;

  // Counts and roles taken from the file.
  std::int32_t nrvr_par = 0;        // ":RiverClasses"
  std::int32_t classcount_par = 0;  // ":LandCoverClasses"
  std::int32_t glacier_class = 0;   // class named glacier, 0 when none
  std::int32_t sublim_input_kind = 0;  // 0 none, 1 factors, 2 rates (per hour)

  // Switches the calling program sets for the positional reader.
  bool keep_iopt = false;
  char a12_check_flag = ' ';
  char wetland_flag = ' ';
  char trcflg = ' ';
  // Set false by a caller that never reads the latitude terms (sinlat, coslat,
  // tanlat): the keyword reader then makes no latitude tables, but says,
  // checks and stops as it does when it fills them.
  bool keep_latitude_tables = true;

  // Comment lines of the file's head, written back by the writers; 1-based.
  std::array<recio::FixedText<72>, 100 + 1> parfilecomment{};
  std::int32_t par_comment_count = 0;

  // What the writers record and label: the version written, the labels and
  // comments of the column layout (all bytes zero until a writer sets them),
  // its heading texts, and the caller's file names for the keyword writer.
  float par_version = 0.0f;
  std::array<std::array<char, 5>, 200 + 1> title{};
  std::array<std::array<char, 40>, 100 + 1> par_comment_table{};
  std::array<recio::FixedText<80>, 3 + 1> par_heading_lines{};
  std::vector<FileName> filename;

  // area4a: land-cover class tables with their limits.
  CellList<float> ds, dsfs;
  CellList<float> chnl;  // 5 Manning's n multipliers
  CellList<float> r3, r4, r3fs, rec, ak, akfs;
  CellList<float> r3low, reclow, aklow, akfslow, ak2fslow;
  CellList<float> r3hgh, rechgh, akhgh, akfshgh, ak2fshgh;
  CellList<float> r3dlt, recdlt, akdlt, akfsdlt, ak2fsdlt;
  CellList<float> retn, ak2, retnlow, ak2low, retnhgh, ak2hgh, retndlt, ak2dlt, ak2fs;
  CellList<float> fpet, fpetdlt, fpetlow, fpethgh;
  CellList<float> ftall, ftalldlt, ftalllow, ftallhgh;
  CellList<float> fratio, fratiodlt, fratiolow, fratiohgh;
  CellList<float> pot, potfs;
  Table2<float> h, fpetmo;  // (month, class)
  CellList<recio::FixedText<10>> nclass;

  // areaoptsa: snow parameter limits (bas: base temperature, sub: sublimation).
  CellList<float> fmdlt, fmlow, fmhgh, basdlt, baslow, bashgh, subdlt, sublow, subhgh;

  // areamelta: snowmelt tables.
  CellList<float> base, fm, fmn, whcl, tipm, uadj, rho;

  // evap: evapotranspiration, sublimation, interception and soil tables.
  Table2<float> evap;  // (class, month)
  CellList<float> sublim_factor, sublim_rate, flint;
  CellList<float> diff, hu;  // 12 months
  CellList<float> ffcap, fcap, spore, alb;
  CellList<float> pres;  // 12 months

  // area4: river-class limits.
  CellList<float> r2nlow, r2nhgh, r2ndlt, thetadlt, thetalow, thetahgh;
  CellList<float> kconddlt, kcondlow, kcondhgh, flzlow, flzhgh, flzdlt;
  CellList<float> pwrlow, pwrhgh, pwrdlt, rlakelow, rlakehgh, rlakedlt;

  // area4: river-class channel values as read.
  CellList<float> flz_o, pwr_o, r1n_o, r2n_o, mndr_o, aa2_o, aa3_o, aa4_o;
  CellList<float> theta_o, widep_o, kcond_o, pool_o, rlake_o;

  // areamelta: snow depletion curves (point, class), two points per class.
  Table2<float> sdcd, sdcsca;
  // True once the snow-curve reader has made the curve tables itself.
  bool sdc_tables_allocated = false;

  // Latitude terms per cell, by rank.
  CellList<float> sinlat, coslat, tanlat;
};

// Allocation of the parameter groups. Each allocates all tables of its group,
// sized by the Store's `classcount` and `nrvr` (a count below 1 gives empty
// tables), only when the group's first table is not allocated yet, and
// returns whether it allocated. They throw std::bad_alloc; each reader turns
// that into a stop with its own message for the group.
bool allocate_par_rivtype(Store&);      // rivtype, when the basin builder has not
bool allocate_area4a(Store&);           // test table ds
bool allocate_areaoptsa(Store&);        // test table fmdlt
bool allocate_areamelta_base(Store&);   // test table base
bool allocate_evap(Store&);             // test table evap
bool allocate_area4_limits(Store&);     // test table r2nlow
bool allocate_area4_values(Store&);     // test table flz_o
bool allocate_areamelta_sdc(Store&);    // test table sdcd, 2 points per class

}  // namespace zal
