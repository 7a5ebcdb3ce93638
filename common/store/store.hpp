#pragma once
// The data store shared by every routine of the suite: basin grid geometry,
// counts, switches, the file-name table, the grid header record, and the
// per-cell grids and cell lists, declared group by group in the order of
// their allocation groups. One Store is made per run (or per test) and passed
// by reference; each group is allocated once by its allocate_ function, which
// stops the run with the group's message when memory runs out. A step of the
// basin builder releases an array once the run has read it for the last time
// (each step's header names those it releases), so that later steps have its
// memory; a released array reads as not allocated.
#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/fixed_text.hpp"
#include "io/memory_reserve.hpp"
#include "io/stop.hpp"
#include "store/grid.hpp"
#include "store/param_store.hpp"

namespace zal {

using recio::FixedText;
using Text10 = FixedText<10>;
using Text20 = FixedText<20>;
using Text40 = FixedText<40>;

// The fields of one r2s or r2c grid file header.
struct GridHeader {
  Text10 projection;
  Text10 ellipsoid;
  std::int32_t zone = 0;
  float xorigin = 0.0f, yorigin = 0.0f;
  float xdelta = 0.0f, ydelta = 0.0f;
  std::int32_t xcount = 0, ycount = 0;
  Text40 attribute_name;
  Text40 attribute_units;
  std::int32_t attribute_count = 0;
  Text40 written_by;
  Text40 name;
  FixedText<30> source_file;
  std::int32_t weight = 0;
  Text10 sample_date, sample_time;
  float unit_conversion = 0.0f;
  float init_heat_deficit = 0.0f;
  std::int32_t comment_count = 0;
  std::int32_t frame_year = 0, frame_month = 0, frame_day = 0, frame_hour = 0;
};

struct Store {
  // Basin grid geometry, from the map-file header.
  float xorigin = 0.0f, yorigin = 0.0f;
  float xdelta = 0.0f, ydelta = 0.0f;
  std::int32_t xcount = 0, ycount = 0;
  Text10 coordsys, datum, zone;
  float al = 0.0f;  // nominal cell side in metres

  // Counts.
  std::int32_t na = 0;    // ranked cells
  std::int32_t naa = 0;   // ranked cells less the receiving cells
  std::int32_t ntype = 0; // land-cover classes less one
  std::int32_t classcount = 0;
  std::int32_t nrvr = 0;  // river classes
  std::int32_t grid_cell_count = 0;
  std::int32_t maxreach = 0;  // largest reach (lake) number of the grid

  // Run-wide switches and answers.
  Text10 program_name;
  std::int32_t iopt = 0;  // debug level
  char split_type = ' ';
  char adjust_frac = ' ';
  char create_elev_means = ' ';
  char par_wanted = ' ';
  bool nca_use_frac = false;
  float nca_frac = 0.0f;
  FixedText<3> filetype;
  recio::WholeText<99> chars;  // a file name up to its first "."
  std::int32_t filename_length = 0;
  FixedText<80> block_title;     // title line of the map block last read
  std::int32_t iymin = 0, jxmin = 0;  // southern and western extents of the old listing
  std::int32_t iymax = 0, jxmax = 0;  // northern and eastern extents of the old listing
  std::int32_t errflg = 0;       // 1 once a per-cell check of the map has failed

  // area12: the file-name table, 601 slots, 1-based.
  std::vector<FileName> fln;

  // The header record of the grid file being read or written.
  GridHeader grid_header;

  // hdrcomments: comment lines of the map file with their values, 1-based.
  std::vector<Text40> hdrcomment;
  std::vector<float> hdrcomment_value;

  // inarray: values of the last r2s file read.
  Grid<float> inarray;

  // lastgrid: outlet ranks; lastgrid(1) = 0 means the whole watershed.
  CellList<std::int32_t> lastgrid;
  std::array<std::int32_t, 2> inletgrid{};  // inletgrid[0] is inlet 1

  // area17: the basin grids and cell lists.
  Grid<float> elv_2d;
  Grid<float> da_2d;
  Grid<float> da_nca_2d;
  Grid<float> slope_2d;
  Grid<std::int32_t> rank_2d;
  Grid<float> frac_2d;
  Grid<float> frac_nca_2d;
  Grid<std::int32_t> s_2d;
  Grid<std::int32_t> next_2d;
  Grid<std::int32_t> iak;
  Grid<std::int32_t> irough_2d;
  Grid<std::int32_t> ichnl_2d;
  Grid<float> bnkfll_2d;
  Grid<std::int32_t> ireach_2d;
  Grid<std::int32_t> ireach_2d_temp;
  CellList<std::int32_t> yyy, xxx;
  CellList<std::int32_t> ibn;
  CellList<float> chainage;
  CellList<std::int32_t> channel;
  Grid<float> dummy;
  Grid<float> ch_length_2d;
  CellList<std::int32_t> newrank, newnext;
  CellList<float> sl1;
  Grid<float> areamet;

  // elv_dem: terrain aggregation and the values handed to the r2c writer.
  Grid<float> elv_dem;
  Grid<float> outarray;
  Grid<float> elv_sum;
  Grid<float> elv_max;
  Grid<std::int32_t> elv_count;

  // Land-cover class arrays.
  Grid3<float> aclass_3d;
  Grid3<float> aclass_comb;
  Grid3<float> aclass_read;
  Grid<std::int32_t> ijtemp;
  std::vector<Text20> class_name;  // 1-based

  // area4: per-cell channel parameters, by rank.
  CellList<float> mndr, r1n, r2n, aa2, aa3, aa4;
  CellList<Text10> rivtype;
  CellList<float> theta, widep, kcond, flz, pwr, pool, rlake;

  // areamelta: snow arrays, by land-cover class.
  CellList<std::int32_t> nsdc;
  CellList<float> snocap;
  CellList<std::int32_t> idump;

  // Fetch over water in the eight drainage directions, and the
  // non-contributing share of each cell.
  Grid3<float> fetch_2d;
  Grid<float> nca;

  // The parameter store, filled from the watershed's parameter file.
  ParamStore par;

  // fln(slot) with 1-based slots, as the routines address it.
  FileName& fln_at(int slot) { return fln.at(static_cast<std::size_t>(slot)); }
};

// Runs `allocate`; when memory runs out the run stops with `message`, after
// the reason that names the input file being read, when there was one.
template <class F>
void allocate_group(const char* message, F&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    recio::stop_because(recio::said_where_memory_ran_out("not enough memory for the tables of this run"), message);
  } catch (const std::length_error&) {
    recio::stop_because("a table of this run would be larger than the largest that can be allocated", message);
  }
}

void allocate_area12(Store&);
void allocate_lastgrid(Store&);
void allocate_hdrcomments(Store&);
void allocate_area17(Store&);
void allocate_inarray(Store&, int rows, int cols);
void allocate_elv_dem(Store&);
void allocate_area4(Store&);
void allocate_class_arrays(Store&);
void reallocate_aclass_comb(Store&, int classes);
void allocate_areamelta(Store&);

}  // namespace zal

