#include "outlets.hpp"

#include <string>

namespace zal {

namespace {

void outside_watershed(Console& con, const Store& s, std::int32_t rank) {
  con.say("It looks like you have picked a lastgrid outside");
  con.say("the original modelled watershed - in one of the ");
  con.say("receiving grids. Please reselect more upstream");
  con.say(recio::FreeLine() << "na,naa,lastgrid" << s.na << s.naa << rank);
  con.say();
}

}  // namespace

void set_outlets(Run& run) {
  Store& s = run.s;
  // Only a count of 0 means "no outlet chosen"; a 0 among counted outlets is
  // refused below like any other rank outside the watershed.
  if (run.v.no_outlets == 0) {
    s.lastgrid(1) = s.na;
    run.v.no_outlets = 1;
    return;
  }
  run.ch.write(channel::run_log, " revised outlet grids to receiving grids:");
  std::string failed;  // the first outlet refused: the reason of the stop
  const auto refuse = [&](std::int32_t rank, std::string why) {
    outside_watershed(run.con, s, rank);
    if (failed.empty()) failed = std::move(why);
  };
  for (std::int32_t k = 1; k <= run.v.no_outlets; ++k) {
    std::int32_t& outlet = s.lastgrid(static_cast<std::size_t>(k));
    const std::string chosen = "outlet " + std::to_string(k) + " is rank " + std::to_string(outlet);
    // A chosen rank must be a ranked cell of the watershed, not a receiving cell.
    if (outlet < 1 || outlet > s.naa) {
      refuse(outlet, chosen + ", which is not a cell of the watershed above its receiving cells (ranks 1 to " +
                         std::to_string(s.naa) + ")");
      continue;
    }
    const std::int32_t next = s.next_2d(s.yyy(static_cast<std::size_t>(outlet)), s.xxx(static_cast<std::size_t>(outlet)));
    run.ch.write(channel::run_log, (recio::FreeLine() << k << outlet << " > " << next).str());
    outlet = next;
    if (outlet > s.na)
      refuse(outlet, chosen + ", which drains to " + std::to_string(next) + ", not a ranked cell (ranks 1 to " +
                         std::to_string(s.na) + ")");
  }
  run.ch.write(channel::run_log, "");
  if (!failed.empty()) recio::stop_because(failed, "Program aborted");
}

}  // namespace zal
