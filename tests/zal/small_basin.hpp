#pragma once
// A small watershed held in a store as the steps up to the per-cell checks
// leave it, for the sub-watershed, listing and watershed-file tests.
//
// Grid of 9 rows x 8 columns of 1000 m cells (UTM). The basin is a valley of
// 4 x 3 cells (rows 5..8, columns 4..6) whose side columns drain to the
// centre column and the centre column south, into the receiving cell (4,5).
// Ranks (north row first):
//     row 8:  1  3  2        elevations 150 140 145
//     row 7:  4  6  5                   130 120 125
//     row 6:  7  9  8                   110 100 105
//     row 5: 10 12 11                    90  80  85
//     row 4:     13                          70
// A lake (reach 1) covers (6,5) and (7,5). Four land-cover classes: forest,
// crops, water, impervious.
#include "drainage/drainage_grids.hpp"
#include "support/harness.hpp"

namespace testing_zal {

inline void fill_small_basin(zal::Store& s, zal::RunValues& v) {
  s.ycount = 9;
  s.xcount = 8;
  s.xorigin = 500000.0f;
  s.yorigin = 4800000.0f;
  s.xdelta = 1000.0f;
  s.ydelta = 1000.0f;
  s.coordsys = "UTM";
  s.datum = "NAD83";
  s.zone = "17";
  s.al = 1000.0f;
  s.grid_header.written_by = "TEST";
  zal::allocate_hdrcomments(s);
  s.hdrcomment[1] = "Small test basin";
  v.comment_lines = 1;
  v.fn1 = "small.map";
  v.cintv = 10.0f;
  v.aimpr = 0.25f;
  v.elvconv = 1.0f;
  v.slopemin = 0.0001f;
  zal::allocate_area17(s);

  set_map(s.elv_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 0, 0, 150, 140, 145, 0, 0},
                     {0, 0, 0, 130, 120, 125, 0, 0},
                     {0, 0, 0, 110, 100, 105, 0, 0},
                     {0, 0, 0, 90, 80, 85, 0, 0},
                     {0, 0, 0, 0, 70, 0, 0, 0},
                     {0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 0, 0, 0, 0, 0, 0, 0}});
  set_map(s.rank_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 1, 3, 2, 0, 0},
                      {0, 0, 0, 4, 6, 5, 0, 0},
                      {0, 0, 0, 7, 9, 8, 0, 0},
                      {0, 0, 0, 10, 12, 11, 0, 0},
                      {0, 0, 0, 0, 13, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0}});
  set_map(s.next_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 3, 6, 3, 0, 0},
                      {0, 0, 0, 6, 9, 6, 0, 0},
                      {0, 0, 0, 9, 12, 9, 0, 0},
                      {0, 0, 0, 12, 13, 12, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0}});
  s.na = 13;
  s.naa = 12;
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j)
      if (const int n = s.rank_2d(i, j); n > 0) {
        s.yyy(static_cast<std::size_t>(n)) = i;
        s.xxx(static_cast<std::size_t>(n)) = j;
      }

  // Areas in square metres and km2; the cell at (8,6) is half in the basin.
  s.areamet.fill(1.0e6f);
  s.ch_length_2d.fill(1000.0f);
  for (int n = 1; n <= s.naa; ++n) s.frac_2d(s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n))) = 1.0e6f;
  s.frac_2d(8, 6) = 0.5e6f;
  set_map(s.da_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 1.0f, 2.5f, 0.5f, 0, 0},
                    {0, 0, 0, 1.0f, 5.5f, 1.0f, 0, 0},
                    {0, 0, 0, 1.0f, 8.5f, 1.0f, 0, 0},
                    {0, 0, 0, 1.0f, 11.5f, 1.0f, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0}});
  set_map(s.slope_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0.01f, 0.02f, 0.005f, 0, 0},
                       {0, 0, 0, 0.01f, 0.02f, 0.005f, 0, 0},
                       {0, 0, 0, 0.01f, 0.02f, 0.005f, 0, 0},
                       {0, 0, 0, 0.01f, 0.01f, 0.005f, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0}});
  // River classes 1 at the sides, 2 in the centre; a class 3 outside the basin.
  set_map(s.iak, {{0, 0, 0, 0, 0, 0, 0, 0},
                  {0, 0, 0, 1, 2, 1, 0, 0},
                  {0, 0, 0, 1, 2, 1, 0, 0},
                  {0, 0, 0, 1, 2, 1, 0, 0},
                  {0, 0, 0, 1, 2, 1, 0, 0},
                  {0, 0, 0, 0, 2, 0, 0, 0},
                  {0, 0, 0, 0, 0, 0, 0, 0},
                  {0, 3, 0, 0, 0, 0, 0, 0},
                  {0, 0, 0, 0, 0, 0, 0, 0}});
  s.nrvr = 3;
  set_map(s.irough_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 2, 1, 2, 0, 0},
                        {0, 0, 0, 2, 1, 2, 0, 0},
                        {0, 0, 0, 2, 1, 2, 0, 0},
                        {0, 0, 0, 2, 1, 2, 0, 0},
                        {0, 0, 0, 0, 1, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0, 0}});
  set_map(s.ichnl_2d, {{0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 1, 2, 1, 0, 0},
                       {0, 0, 0, 1, 2, 1, 0, 0},
                       {0, 0, 0, 1, 2, 1, 0, 0},
                       {0, 0, 0, 1, 2, 1, 0, 0},
                       {0, 0, 0, 0, 2, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0}});
  s.ireach_2d(6, 5) = 1;
  s.ireach_2d(7, 5) = 1;
  // No bankfull block: the default from the drainage area, for every cell.
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) s.bnkfll_2d(i, j) = s.da_2d(i, j) / 6.0f + 0.1f;

  // Land cover: forest, crops, water, impervious (ntype 3, room for a split).
  s.ntype = 3;
  zal::allocate_class_arrays(s);
  s.class_name[1] = "forest";
  s.class_name[2] = "crops";
  s.class_name[3] = "water";
  s.class_name[4] = "impervious";
  const auto cover = [&](int i, int j, float forest, float crops, float water, float imperv) {
    s.aclass_3d(i, j, 1) = forest;
    s.aclass_3d(i, j, 2) = crops;
    s.aclass_3d(i, j, 3) = water;
    s.aclass_3d(i, j, 4) = imperv;
  };
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) cover(i, j, s.rank_2d(i, j) > 0 ? 0.6f : 1.0f, s.rank_2d(i, j) > 0 ? 0.3f : 0.0f,
                                              0.0f, s.rank_2d(i, j) > 0 ? 0.1f : 0.0f);
  cover(6, 5, 0.1f, 0.2f, 0.7f, 0.0f);
  cover(7, 5, 0.1f, 0.2f, 0.7f, 0.0f);
  cover(5, 4, 1.0f, 0.0f, 0.0f, 0.0f);
  cover(8, 6, 0.25f, 0.75f, 0.0f, 0.0f);
  cover(4, 5, 0.5f, 0.0f, 0.5f, 0.0f);

  // Fetch over the lake, in cell widths, planes NE, E, SE, S, SW, W, NW, N.
  s.fetch_2d.allocate(s.ycount, s.xcount, 8);
  const float lower[8] = {0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f, 0.7f, 1.5f};
  const float upper[8] = {0.7f, 0.5f, 0.7f, 1.5f, 0.7f, 0.5f, 0.7f, 0.5f};
  for (int k = 1; k <= 8; ++k) {
    s.fetch_2d(6, 5, k) = lower[k - 1];
    s.fetch_2d(7, 5, k) = upper[k - 1];
  }

  // The outlet step with no outlet chosen.
  s.lastgrid(1) = s.na;
  v.no_outlets = 1;
}

}  // namespace testing_zal
