#include "drainage_order.hpp"

#include <algorithm>
#include <string>

#include "drainage/arrange.hpp"
#include "drainage/grade.hpp"
#include "drainage/non_ca.hpp"
#include "map_file.hpp"
#include "terrain.hpp"

namespace zal {

namespace {

// The non-contributing-area answer: switched off unless it was asked for;
// otherwise the share of every cell from nca.r2s, and the contributing area
// of each cell with basin area: its area less the share of it that is used,
// never below one square metre. Cells without basin area keep 0.
void apply_non_contributing_share(Run& run) {
  Store& s = run.s;
  if (s.adjust_frac != 'y') {
    run.con.say();
    run.con.say("frac will NOT be adjusted for nca");
    run.con.say("but the class areas may be depending on your answer");
    run.con.say();
    s.nca_use_frac = false;
    return;
  }
  non_ca(s, run.con, run.ch);
  if (!s.nca_use_frac) return;
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) {
      const float frac = s.frac_2d(i, j);
      if (frac > 0.0f) s.frac_nca_2d(i, j) = std::max(1.0f, frac * (1.0f - s.nca(i, j) * s.nca_frac));
    }
}

// Only cells above elevation 0 are ranked; without one, every later step
// (outlets, river classes, the receiving cell) would fault a map whose only
// fault is its elevations.
void check_ranked_cells(const Run& run) {
  if (run.s.na > 0) return;
  recio::stop(map_file_label(run) +
              ": no cell lies above elevation 0, so no cell can be ranked; the cells of the basin and its receiving "
              "cell need elevations above 0. Program aborted");
}

}  // namespace

void order_drainage(Run& run) {
  Store& s = run.s;
  apply_non_contributing_share(run);
  // The watershed file reads the shares again only for the classes it splits
  // by them.
  if (run.v.nca_classcount == 0) s.nca.release();
  aggregate_terrain(run);
  // The counts have made the means: nothing reads them again.
  s.elv_count.release();
  arrange(s, run.con);
  check_ranked_cells(run);
  grade(s, run.ch, run.v.slopemin, run.v.no_errors);
  // The drainage codes have given the ranks, the receiving cells and the
  // slopes: nothing reads them again.
  s.s_2d.release();
}

}  // namespace zal
