#include "bankfull.hpp"

#include <string>

#include "io/shown_text.hpp"
#include "map_file.hpp"
#include "read_status.hpp"

namespace zal {

namespace {

using recio::FreeLine;

void log(Run& run, std::string_view text) { run.ch.write(channel::run_log, (FreeLine() << text).str()); }

void use_default(Store& s) {
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) s.bnkfll_2d(row, col) = s.da_2d(row, col) / 6.0f + 0.1f;
}

}  // namespace

void read_bankfull(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  MapFile map(run);

  log(run, "passed line 1411");
  // A map file that ends after the last class block has no bankfull block.
  const auto title = map.source().next();
  s.block_title = title ? *title : std::string_view();
  con.raw(s.block_title.view());

  // Every row is attempted; the first row that fails makes the block incomplete.
  bool complete = true;
  recio::ReadResult failed;
  int failed_row = 0;
  for (int row = s.ycount; row >= 1; --row) {
    const recio::ReadResult r =
        map.reader().read_floats(std::span<float>(s.bnkfll_2d.row_ptr(row), static_cast<std::size_t>(s.xcount)));
    // A number that is not finite is no sign of a missing block: it is refused.
    if (r.fault == recio::Fault::not_finite || r.fault == recio::Fault::real_overflow)
      recio::stop(map.label() + " line " + std::to_string(r.line) + ": " + std::string(r.reason()) + ", found \"" +
                  recio::shown_text(r.token) + "\" in row " + std::to_string(row) + " of the bankfull block");
    if (!r && complete) {
      complete = false;
      failed = r;
      failed_row = row;
    }
  }
  log(run, "passed line 1424");
  // The bankfull block is the map's last: the map is closed, so that a stop
  // from here on (memory running out while the outputs are written) names no
  // input. It stays an input of the run, which no output may replace.
  run.ch.close(channel::map_file);

  if (!complete) {
    con.say(FreeLine() << "ios=" << read_status(failed));
    if (failed.status == recio::Status::error) {
      std::string detail = map.label() + " line " + std::to_string(failed.line) + ": " +
                           std::string(failed.reason());
      if (!failed.token.empty()) detail += ", found \"" + recio::shown_text(failed.token) + "\"";
      con.say(detail + " in row " + std::to_string(failed_row) + " of the bankfull block");
    }
    con.say();
    con.say(" No bankfull values found");
    con.say(" Default assumed");
    use_default(s);
  } else {
    con.say();
    con.say("Bankfull values found & will be used");
    con.say("Most people do not produce these values");
    con.say("Did you?   Just checking.");
    con.say();
    con.pause("Hit enter to continue");
  }
  log(run, "passed line 1447");
}

}  // namespace zal
