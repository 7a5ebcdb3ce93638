// The watershed listings new_format.shd and old_format.shd.
#include "listings.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "io/clock.hpp"
#include "renumbering.hpp"
#include "trimming.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

struct Counts {
  std::int32_t total;     // T: cells of the listing
  std::int32_t in_basin;  // B: cells that drain onward
};

Counts listing_counts(const Store& s, const RunValues& v) {
  return {v.new_grid_count, cells_draining_on(s)};
}

void new_format_header(Run& run, const Window& w) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  const auto put = [&](const std::string& rec) { run.ch.write(channel::new_format_shd, rec); };
  const bool latlong = s.coordsys == "LATLONG";

  const Layout comment("(a1,a79)");
  for (int k = 1; k <= v.comment_lines; ++k)
    put(comment.format(std::string_view("#"), s.hdrcomment[static_cast<std::size_t>(k)].view()));
  put(Layout("('#',a80)").format());

  const recio::ClockTexts c = recio::read_clock();
  put(Layout("(':Created     :      ',2(a2,':'),a2,2x,a2,'-',a2,'-',a4)")
          .format(c.hour, c.minute, c.second, c.day, c.month, c.year));
  // The map's name in 30 columns, whole when longer (as in old_format.shd).
  put(Layout("(':InputFileName      ',a)").format(v.fn1.field(30)));
  put("#");
  put(Layout("(':CoordSys           ',a10)").format(s.coordsys));
  if (latlong || s.coordsys == "UTM") put(Layout("(':datum1              ',a10)").format(s.datum));
  if (s.coordsys == "UTM") put(Layout("(':Zone               ',a10)").format(s.zone));
  put("#");
  if (latlong) {
    put(Layout("(':xOrigin            ',f12.5)").format(w.xorigin));
    put(Layout("(':yOrigin            ',f12.5)").format(w.yorigin));
  } else {
    put(Layout("(':xOrigin            ',f12.3)").format(w.xorigin));
    put(Layout("(':yOrigin            ',f12.3)").format(w.yorigin));
  }
  put("#");
  const std::string xcount = Layout("(':xCount             ',i12)").format(s.xcount);
  const std::string ycount = Layout("(':yCount             ',i12)").format(s.ycount);
  put(xcount);
  put(ycount);
  run.con.raw(xcount);
  run.con.raw(ycount);
  if (latlong) {
    put(Layout("(':xDelta             ',f12.5)").format(s.xdelta));
    put(Layout("(':yDelta             ',f12.5)").format(s.ydelta));
  } else {
    put(Layout("(':xDelta             ',f12.3)").format(s.xdelta));
    put(Layout("(':yDelta             ',f12.3)").format(s.ydelta));
  }
  put("#");
  put(Layout("(':NominalGridSize_AL ',f12.3)").format(s.al));
  put(Layout("(':ContourInterval    ',f12.3)").format(v.cintv));
  put(Layout("(':ImperviousArea     ',f12.3)").format(v.aimpr));
  put(Layout("(':ClassCount         ',i12)").format(s.ntype));
  put(Layout("(':NumRiverClasses    ',i12)").format(s.nrvr));
  put(Layout("(':ElevConversion     ',f12.3)").format(v.elvconv));
  put(Layout("('#          ')").format());
}

// The LATLONG extents of old_format.shd count minutes. They are whole numbers
// worked as reals, so that cells far larger than any in degrees move an extent
// past the 32-bit range without wrapping it: the console then shows the real,
// the record's fields asterisks, and the store holds the nearest end of the
// range.

// Whole numbers on the console: the integer while it fits 32 bits, else the real.
FreeLine whole_numbers(std::initializer_list<float> values) {
  FreeLine line;
  for (const float v : values) {
    if (const std::optional<std::int32_t> whole = recio::whole_part(v)) {
      line << *whole;
    } else {
      line << v;
    }
  }
  return line;
}

// Degrees and minutes of an extent, d = v / 60 and m = v - d x 60, each
// product and quotient cut toward zero. Inside the 32-bit range the reals give
// what integers give: v and d x 60 are whole and within a factor of two of each
// other (or d is 0), so their difference is exact.
struct DegMin {
  float d, m;
};
DegMin degrees_minutes(float minutes) {
  const float d = std::trunc(minutes / 60.0f);
  return {d, minutes - std::trunc(d * 60.0f)};
}

// The extent record of old_format.shd. LATLONG extents count minutes and are
// moved in by the margins.
void old_format_extent(Run& run) {
  Store& s = run.s;
  const RunValues& v = run.v;
  Console& con = run.con;
  if (s.coordsys == "UTM" || s.coordsys == "CARTESIAN") {
    run.ch.write(channel::old_format_shd,
                 Layout("(4i5)").format(v.rows_removed_south + s.iymin, s.iymax - v.rows_removed_north,
                                        v.cols_removed_west + s.jxmin, s.jxmax - v.cols_removed_east));
    return;
  }
  const bool trimmed =
      v.rows_removed_south > 0 || v.rows_removed_north > 0 || v.cols_removed_west > 0 || v.cols_removed_east > 0;
  if (trimmed) {
    con.say(" Old extent of the grid in minutes:");
    con.say(FreeLine() << s.iymin << s.iymax << s.jxmin << s.jxmax);
  }
  // Each margin times the cell size, cut toward zero. Only this step moves the
  // extents, which start at 0, so each sum is exact.
  const auto step = [](std::int16_t margin, float delta) { return std::trunc(static_cast<float>(margin) * delta); };
  const float south = static_cast<float>(s.iymin) + step(v.rows_removed_south, s.ydelta);
  const float north = static_cast<float>(s.iymax) - step(v.rows_removed_north, s.ydelta);
  const float west = static_cast<float>(s.jxmin) + step(v.cols_removed_west, s.xdelta);
  const float east = static_cast<float>(s.jxmax) - step(v.cols_removed_east, s.xdelta);
  const auto held = recio::whole_part_held;
  s.iymin = held(south);
  s.iymax = held(north);
  s.jxmin = held(west);
  s.jxmax = held(east);
  if (trimmed) {
    con.say(" New extent of the grid in minutes:");
    con.say(whole_numbers({south, north, west, east}));
  }
  const DegMin sd = degrees_minutes(south), nd = degrees_minutes(north);
  const DegMin wd = degrees_minutes(west), ed = degrees_minutes(east);
  if (trimmed) con.say(" New extent of the grid in degrees & minutes:");
  con.say(whole_numbers({sd.d, sd.m, nd.d, nd.m}));
  con.say(whole_numbers({wd.d, wd.m, ed.d, ed.m}));
  con.say(FreeLine() << " x interval =" << s.xdelta << "y interval =" << s.ydelta);
  con.say();
  // A count past the 32-bit range is held at its end, which an i5 field shows
  // as asterisks, as it does any count too wide for it.
  run.ch.write(channel::old_format_shd,
               Layout("(12i5,2f5.1)")
                   .format(-1, -1, -1, -1, held(sd.d), held(sd.m), held(nd.d), held(nd.m), held(wd.d),
                           held(wd.m), held(ed.d), held(ed.m), s.ydelta, s.xdelta));
}

// At reach cells the class before water joins water.
void fold_into_water(Store& s, const Window& w) {
  if (s.ntype < 2) return;
  Grid<float>& before = s.aclass_3d.plane_at(s.ntype - 1);
  Grid<float>& water = s.aclass_3d.plane_at(s.ntype);
  for (int i = w.row_first; i <= w.row_last; ++i) {
    for (int j = w.col_first; j <= w.col_last; ++j) {
      if (s.ireach_2d(i, j) <= 0) continue;
      water(i, j) = water(i, j) + before(i, j);
      before(i, j) = 0.0f;
    }
  }
}

// A cell record's layout: room for 99 class values, or for every class when
// there are more (all on one record).
Layout cell_layout(std::string_view head, const Store& s) {
  const int room = std::max(99, s.ntype + 2);
  return Layout(std::string(head) + std::to_string(room) + "f5.2)");
}

void cell_records(Run& run) {
  Store& s = run.s;
  const RunValues& v = run.v;
  Channels& ch = run.ch;
  const Layout new_a = cell_layout("(4i5,f10.0,f10.2,f10.7,f7.1,f7.0,i5,f10.5,2i5,3x,", s);
  const Layout new_b = cell_layout("(4i5,f10.3,f10.5,f10.7,f7.1,f7.0,i5,f10.5,2i5,3x,", s);
  const Layout old_a = cell_layout("(3i5,f10.0,f10.2,f10.7,f7.1,5i5,", s);
  const Layout old_b = cell_layout("(3i5,f10.3,f10.5,f10.7,f7.1,5i5,", s);

  std::vector<float> shares(static_cast<std::size_t>(std::max(s.ntype + 2, 2)));
  std::string new_text, old_text;
  for (std::int32_t n = s.naa + 1; n <= s.na; ++n) s.newnext(static_cast<std::size_t>(n)) = 0;
  // One record per kept cell, in the order of the new ranks.
  const OldRanks old_rank(s);
  for (std::int32_t r = 1; r <= v.new_grid_count; ++r) {
    const auto k = static_cast<std::size_t>(old_rank(r));
    const int i = s.yyy(k), j = s.xxx(k);

    shares[0] = s.frac_2d(i, j) / s.areamet(i, j);
    shares[1] = s.aclass_3d(i, j, s.ntype + 1);
    for (int c = 1; c <= s.ntype; ++c)
      shares[static_cast<std::size_t>(c + 1)] = s.aclass_3d(i, j, c);
    const std::span<const float> row(shares.data(), static_cast<std::size_t>(std::max(s.ntype + 2, 0)));

    const std::int32_t wrow = i - v.rows_removed_south, wcol = j - v.cols_removed_west;
    const bool large = s.da_2d(i, j) > 10.0f;
    (large ? new_a : new_b)
        .write_record(new_text, row, s.newrank(k), s.newnext(k), wrow, wcol, s.da_2d(i, j), s.bnkfll_2d(i, j),
                      s.slope_2d(i, j), s.elv_2d(i, j), s.ch_length_2d(i, j), s.iak(i, j), s.sl1(k),
                      s.ichnl_2d(i, j), s.ireach_2d(i, j));
    (large ? old_a : old_b)
        .write_record(old_text, row, s.newrank(k), wrow, wcol, s.da_2d(i, j), s.bnkfll_2d(i, j), s.slope_2d(i, j),
                      s.elv_2d(i, j), s.iak(i, j), s.irough_2d(i, j), s.ichnl_2d(i, j), s.newnext(k),
                      s.ireach_2d(i, j));

    ch.write_when_full(channel::new_format_shd, new_text);
    ch.write_when_full(channel::old_format_shd, old_text);
  }
  ch.write_raw(channel::new_format_shd, new_text);
  ch.write_raw(channel::old_format_shd, old_text);
}

}  // namespace

void write_listings(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;
  Channels& ch = run.ch;
  const Window w = trimmed_window(s, v);
  const Counts counts = listing_counts(s, v);

  new_format_header(run, w);
  ch.write(channel::old_format_shd, Layout("(12i5)").format(counts.total, s.ycount, s.xcount, 0, 0, 0,
                                                            s.grid_cell_count, 0, 0, s.ycount / 2, s.xcount / 2,
                                                            counts.in_basin));
  ch.write(channel::new_format_shd, Layout("(':TotalNumOfGrids    ',i12)").format(counts.total));
  ch.write(channel::new_format_shd, Layout("(':numGridsInBasin    ',i12)").format(counts.in_basin));
  ch.write(channel::new_format_shd,
           Layout("(':DebugGridNo        ',i12)").format(std::min(s.na / 2, v.new_grid_count / 2)));
  ch.write(channel::new_format_shd, Layout("('#                   ')").format());
  ch.write(channel::new_format_shd, Layout("(':endHeader          ')").format());
  if (s.iopt == 2) con.pause("12");

  ch.write(channel::old_format_shd, Layout("(f10.0,f5.1,2i5,'     map file used =  ',a)")
                                        .format(s.al, v.cintv, s.nrvr, s.ntype, v.fn1.field(30)));
  old_format_extent(run);
  if (s.iopt == 2) con.pause("13");

  ch.write(channel::old_format_shd,
           Layout("(2i5,'             # rows & columns resp.')").format(s.ycount, s.xcount));
  ch.write(channel::new_format_shd, (FreeLine() << "The ranks of each grid: highest = 1").str());
  if (s.iopt == 2) con.pause("14");
  ch.write(channel::new_format_shd,
           (FreeLine() << "   n, next, row, col,   da,    bankfull, cha_slope,"
                       << "  elv, ch_lenth,iak,int_slope,chnl,reach,frac,imperv" << " classes 1 -" << s.ntype)
               .str());

  for (std::int32_t n = 1; n <= s.na; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const float rough = static_cast<float>(s.irough_2d(s.yyy(k), s.xxx(k)));
    s.sl1(k) = v.cintv * (rough + 0.0001f) / s.al;
  }
  con.say(FreeLine() << "na,naa/" << s.na << s.naa);

  fold_into_water(s, w);
  cell_records(run);
  ch.close(channel::new_format_shd);
  ch.close(channel::old_format_shd);
  // The contour counts have given the internal slopes and the cell areas the
  // basin shares: nothing reads them again.
  release_all(s.irough_2d, s.areamet);
}

}  // namespace zal
