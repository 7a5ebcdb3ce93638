#include "elevation_grids.hpp"

#include "gridfiles/r2c_writer.hpp"

namespace zal {

namespace {

// The window of `grid` that the outputs cover, into outarray from (1, 1).
void copy_window(Store& s, const RunValues& v, const Grid<float>& grid) {
  for (int c = v.cols_removed_west + 1; c <= s.xcount - v.cols_removed_east; ++c)
    for (int r = v.rows_removed_south + 1; r <= s.ycount - v.rows_removed_north; ++r)
      s.outarray(r - v.rows_removed_south, c - v.cols_removed_west) = grid(r, c);
}

void write_one(Run& run, const Grid<float>& grid, std::string_view name, std::string_view file) {
  Store& s = run.s;
  GridHeader& h = s.grid_header;
  h.written_by = "quildarn/zal";
  h.name = name;
  h.source_file = "dem.r2s";
  copy_window(s, run.v, grid);
  s.fln_at(99) = file;
  write_r2c(s, run.con, run.ch, 99, 99, 0, 1, 0, 0, 12);
  write_r2c(s, run.con, run.ch, 99, 99, 0, 1, 0, 1, 12);
  run.con.say(std::string(file) + " written");
}

}  // namespace

void write_elevation_grids(Run& run) {
  Store& s = run.s;
  const RunValues& v = run.v;
  // The watershed file was the last to read the channel slopes.
  s.slope_2d.release();
  if (s.create_elev_means != 'y' || !s.elv_dem.allocated()) return;

  // The projection, ellipsoid and zone stay as dem.r2s gave them.
  GridHeader& h = s.grid_header;
  h.xorigin = s.xorigin + static_cast<float>(v.cols_removed_west) * s.xdelta;
  h.yorigin = s.yorigin + static_cast<float>(v.rows_removed_south) * s.ydelta;
  h.xcount = s.xcount - v.cols_removed_west - v.cols_removed_east;
  h.ycount = s.ycount - v.rows_removed_south - v.rows_removed_north;
  h.xdelta = s.xdelta;
  h.ydelta = s.ydelta;
  h.sample_date = "unknown";
  h.sample_time = "unknown";
  h.unit_conversion = 0.0f;
  h.comment_count = 0;
  h.attribute_count = 0;

  write_one(run, s.elv_dem, "mean grid elevations", "elv_means.r2c");
  write_one(run, s.elv_max, "max grid elevations", "elv_max.r2c");
  // No later step reads the terrain grids.
  release_all(s.elv_dem, s.elv_max, s.outarray);
}

}  // namespace zal
