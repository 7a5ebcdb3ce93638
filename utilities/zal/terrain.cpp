#include "terrain.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "gridfiles/r2s_reader.hpp"
#include "gridfiles/raster_points.hpp"

namespace zal {

namespace {

using recio::FreeLine;

void warn_missing_raster(Console& con) {
  con.say();
  con.say("WARNING:");
  con.say("The file dem.r2s is NOT found");
  con.say("so the elv_means.r2c file can not be created.");
  con.say("The implication is that lapse rate computations will");
  con.say("be based on the channel elevations and not the mean");
  con.say("grid elevations");
  con.say();
  con.pause("Program pause in zal @ 1017 - hit enter to continue");
}

void say_reading(Console& con) {
  con.say();
  con.say("A DEM file has been found");
  con.say("so mean grid elevations will be calculated");
  con.say("and written to a files: elev_means.r2c");
  con.say("These mean elevations will be used for lapse rate");
  con.say("adjustments to temperature & precip if left in");
  con.say("the basin directory");
  con.say();
  con.say("reading dem.r2s file");
}

// Adds every positive raster value to the sum, count and maximum of the cell
// that holds its point's centre.
void accumulate(Store& s, Console& con) {
  const GridHeader& r = s.grid_header;
  const int rows = std::max(r.ycount, 0), cols = std::max(r.xcount, 0);
  const int every = std::max(rows / 10, 1);
  const RasterAxis raster_x{r.xorigin, r.xdelta}, raster_y{r.yorigin, r.ydelta};
  const GridAxis grid_x{s.xorigin, s.xdelta, s.xcount}, grid_y{s.yorigin, s.ydelta, s.ycount};
  for (int ii = 1; ii <= rows; ++ii) {
    if (ii % every == 0) con.say(FreeLine() << "doing row" << ii << "/" << r.ycount);
    const int i = cell_of_point(ii, raster_y, grid_y);
    if (i == 0) continue;
    const float* values = s.inarray.row_ptr(ii);
    float* sum = s.elv_sum.row_ptr(i) - 1;  // 1-based columns
    float* top = s.elv_max.row_ptr(i) - 1;
    std::int32_t* count = s.elv_count.row_ptr(i) - 1;
    for (int jj = 1; jj <= cols; ++jj) {
      const float v = values[jj - 1];
      if (!(v > 0.0f)) continue;
      const int j = cell_of_point(jj, raster_x, grid_x);
      if (j == 0) continue;
      sum[j] += v;
      count[j] += 1;
      top[j] = std::max(top[j], v);
    }
  }
}

}  // namespace

void aggregate_terrain(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  std::error_code ec;  // a link to nothing, or links in a loop: no file
  const bool exists = std::filesystem::exists("dem.r2s", ec);
  if (s.create_elev_means != 'y') return;
  if (!exists) {
    warn_missing_raster(con);
    return;
  }
  say_reading(con);
  s.fln_at(99) = "dem.r2s";
  read_r2s_beta(s, con, run.ch, 99, s.fln_at(99).view());

  const GridHeader& r = s.grid_header;
  con.say(FreeLine() << s.xdelta << r.xdelta << s.ydelta << r.ydelta);
  // The expected points per cell divide by the raster's cell size.
  if (!(r.xdelta > 0.0f && r.ydelta > 0.0f))
    recio::stop("dem.r2s: :xDelta and :yDelta must be greater than 0; found :xDelta " + recio::real_text(r.xdelta) +
                " and :yDelta " + recio::real_text(r.ydelta));
  const float points = (s.xdelta / r.xdelta + 1.0f) * (s.ydelta / r.ydelta + 1.0f);
  const std::int32_t expected = recio::whole_part_held(points);
  con.say(FreeLine() << "no points in the dem.r2s file:" << expected);

  allocate_elv_dem(s);
  accumulate(s, con);
  con.say("calculating means");
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j)
      s.elv_dem(i, j) = s.elv_sum(i, j) / static_cast<float>(std::max(s.elv_count(i, j), 1));
  // The raster's values and the sums have made the means: nothing reads them
  // again (the counts stay beside the means and maxima: the drainage step
  // releases them after this).
  s.inarray.release();
  s.elv_sum.release();
  con.say("Done calculating mean elevations");
  con.say();
}

}  // namespace zal
