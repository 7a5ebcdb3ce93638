#include "drainage_order.hpp"

#include <filesystem>

#include "drainage/arrange.hpp"
#include "drainage/grade.hpp"

namespace zal {

namespace {

// The non-contributing-area answer: switched off unless it was asked for.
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
  // Without the raster there is no share to take off.
  if (!std::filesystem::exists("nca.r2s")) s.nca_use_frac = false;
}

// The terrain raster: a missing raster that was asked for is a warning.
void aggregate_terrain(Run& run) {
  const bool exists = std::filesystem::exists("dem.r2s");
  if (run.s.create_elev_means != 'y') return;
  if (!exists) {
    Console& con = run.con;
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
}

}  // namespace

void order_drainage(Run& run) {
  apply_non_contributing_share(run);
  aggregate_terrain(run);
  arrange(run.s, run.con);
  grade(run.s, run.ch, run.v.slopemin, run.v.no_errors);
}

}  // namespace zal
