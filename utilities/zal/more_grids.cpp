#include "more_grids.hpp"

#include <algorithm>
#include <string>

#include "drainage/fetch.hpp"
#include "grid_blocks.hpp"
#include "map_file.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// The largest river class of the whole grid, cells outside the basin included.
// The river-class tables hold one entry for each ranked cell, so a class above
// na could never be held: it stops the run before nrvr sizes anything.
void count_river_classes(Run& run) {
  Store& s = run.s;
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      const std::int32_t k = s.iak(row, col);
      if (k > s.na)
        recio::stop(map_file_label(run) + ": the river class " + std::to_string(k) +
                    " in row " + std::to_string(row) + ", column " + std::to_string(col) + " is above " +
                    std::to_string(s.na) + ", the number of ranked cells, which no river class may exceed");
      s.nrvr = std::max(s.nrvr, k);
    }
}

// The river class of every rank; a basin cell without a class (below 1; one
// above na has stopped the run) is reported and waits for Enter, the
// receiving cells get none.
void assign_river_classes(Run& run) {
  Store& s = run.s;
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const auto k = static_cast<std::size_t>(n);
    s.ibn(k) = s.iak(s.yyy(k), s.xxx(k));
    if (s.ibn(k) < 1) {
      run.con.say(FreeLine() << "iak value not defined rank=" << n << s.ibn(k));
      run.con.say("please correct the map file");
      run.con.pause("");
    }
  }
  for (std::int32_t n = s.naa + 1; n <= s.na; ++n) s.ibn(static_cast<std::size_t>(n)) = 0;
}

void echo_with_title(Run& run, const Grid<std::int32_t>& grid) {
  echo_grid(run, {run.s.block_title.view()}, grid);
}

}  // namespace

void read_more_grids(Run& run) {
  Store& s = run.s;
  Console& con = run.con;

  con.say(FreeLine() << s.xcount << s.ycount);
  read_block(run, s.iak,
             {2, 0, "(999i2)", false, " Problems reading the river class on line", false, "river class", true});
  count_river_classes(run);
  con.say(FreeLine() << "No of river classes found in the map file =" << s.nrvr);
  con.say("This should match the number specified in the par file");
  con.say();
  assign_river_classes(run);
  if (s.iopt >= 1) con.say(FreeLine() << "nrvr=" << s.nrvr);
  allocate_area4(s);
  echo_with_title(run, s.iak);

  read_block(run, s.irough_2d,
             {2, 0, "(999(' ',i2))", false, " Problems reading the no countours on line", false, "contour count"});
  echo_with_title(run, s.irough_2d);
  read_block(run, s.ichnl_2d,
             {2, 0, "(999i2)", false, " Problems reading the no channels on line", false, "channel count"});
  echo_with_title(run, s.ichnl_2d);
  read_block(run, s.ireach_2d,
             {2, 0, "(999(' ',i2))", false, " Problems reading the reach no on line", false, "reach number"});
  echo_with_title(run, s.ireach_2d);

  con.say(FreeLine() << "ntype=" << s.ntype);
  con.say("Gone to fetch");
  ftch(s, con);
  con.say("Back from fetch");
}

}  // namespace zal
