/*
 * Walks the ranked cells from rank 1 to na, finds each one's row and column through yyy and xxx,
 * and reports faulty codes on the console and in the run log. A fault only raises errflg in the
 * store, so one pass shows them all; the warning and the pause come once, after the walk. What
 * ends the run here is a map in which naa is not below na, so that no ranked cell is left to
 * receive the flow. The downstream links of ranks naa+1 to na are cleared last, after the checks
 * have read them.
 */
#include "cell_checks.hpp"

#include <algorithm>
#include <string>

#include "grid_blocks.hpp"
#include "map_file.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

void log(Run& run, std::string_view text) { run.ch.write(channel::run_log, text); }

void echo_ranking(Run& run) {
  const Store& s = run.s;
  log(run, "");
  log(run, Layout("(a80)").format(" Grid ranking - highest =1"));
  echo_code_rulers(run);
  // The repeat count is at least 999 and grows with the grid, so a row of any width stays in one
  // record: 1200 columns give (1200i5), 40 columns still give (999i5).
  const Layout row_layout("(" + std::to_string(std::max(999, s.xcount)) + "i5)");
  std::string out;
  // Rows count northwards from yorigin, so starting at ycount puts the northern row on top, as on
  // a map.
  for (int row = s.ycount; row >= 1; --row) {
    row_layout.write_row(out, std::span<const std::int32_t>(s.rank_2d.row_ptr(row), static_cast<std::size_t>(s.xcount)));
    run.ch.write_when_full(channel::run_log, out);
  }
  // Rows still in the buffer since the last full write go out here; without this the end of the
  // ranking would be missing from the log.
  run.ch.write_raw(channel::run_log, out);
}

// The records of one failed check, to the console and then to the run log.
struct Reporter {
  Run& run;
  // Raises errflg along with the text; check_cells sets it to 0 before its walk and reads it
  // afterwards.
  void both(const std::string& records) {
    run.con.raw(records);
    log(run, records);
    run.s.errflg = 1;
  }
};

// The records of the checks. Built at their first use, not before the run
// starts: memory running out there is a stop like any other.
struct CheckLayouts {
  Layout frac{"(/' frac_2d(',2i5,')=',f10.3,' - please check')"};
  Layout basin_class{"('   Basin # not coded @ grid #',i6,' @ ',2i6,' elv=',f7.3)"};
  Layout contours{"('# contours not coded @ grid #',i6,' @ ',2i6,' elv=',f7.3)"};
  Layout channels{"('# channels not coded @ grid #',i6,' @ ',2i6,' elv=',f7.3)"};
  Layout no_next{"('       next grid = 0 @ grid #',i6,' @ ',2i6,' elv=',f7.3)"};
  Layout cause{"('Possible cause: wrong drainage direction')"};
  Layout last_ok{"('Errors OK if last receiving grid !!!!!!!!!!!!!'/)"};
  Layout slopes{"('Please see new_format.shd file for -ve slope location')"};
  Layout higher{"(' receiving grid higher in grid',3i5,' elv=',f10.3)"};
};

const CheckLayouts& layouts() {
  static const CheckLayouts built;
  return built;
}

// n is the cell's rank, i its row and j its column. The tests do not exclude one another: a cell
// with class 17 and channel code 0 yields two records.
void check_codes(Run& run, std::int32_t n, std::int32_t i, std::int32_t j) {
  const Store& s = run.s;
  Reporter rep{run};
  const CheckLayouts& k = layouts();
  const float elv = s.elv_2d(i, j);
  // A receiving cell, whose basin fraction is 0, is reported here as well.
  if (s.frac_2d(i, j) <= 0.0f) rep.both(k.frac.format(i, j, s.frac_2d(i, j)));
  if (s.iak(i, j) < 1 || s.iak(i, j) > 16) rep.both(k.basin_class.format(n, i, j, elv));
  if (s.irough_2d(i, j) == 0) rep.both(k.contours.format(n, i, j, elv));
  if (s.ichnl_2d(i, j) < 1 || s.ichnl_2d(i, j) > 5) rep.both(k.channels.format(n, i, j, elv));
  // Such a cell also meets the rank test in check_cells, since its rank is not below 0, and so
  // gets the record about a higher receiving grid too.
  if (s.next_2d(i, j) == 0) {
    rep.both(k.no_next.format(n, i, j, elv));
    rep.both(k.cause.format());
    // The console gets an extra say() after this record and the log does not, so it goes out
    // without both(); errflg is already 1 from the two records before it.
    run.con.raw(k.last_ok.format());
    run.con.say();
    log(run, k.last_ok.format());
    rep.both(k.slopes.format());
  }
}

// No receiving cell: the map cannot say where the basin ends. The location
// given is the lowest ranked cell, the one that should have been the outlet.
[[noreturn]] void no_receiving_cell(Run& run) {
  const Store& s = run.s;
  Console& con = run.con;
  const std::int32_t n = s.na;
  const std::int32_t i = s.yyy(static_cast<std::size_t>(n));
  const std::int32_t j = s.xxx(static_cast<std::size_t>(n));
  con.say("fatal error - outlet elements have not been");
  con.say("properly designated");
  con.say("set frac of the recieving element = 0");
  con.say("elevation of the receiving grid must be > 0.0");
  con.say("location of outlet:");
  log(run, Layout("(' fatal error - outlet elements have not been')").format());
  log(run, Layout("(' properly designated')").format());
  log(run, Layout("(' set frac of the recieving element = 0'//)").format());
  log(run, (FreeLine() << "elevation of the receiving grid must be > 0.0").str());
  log(run, Layout("(' location of outlet:')").format());
  con.say(FreeLine() << n);
  // The coordinate is the far edge of the cell, not its centre: with yorigin 100 and ydelta 10,
  // row 3 gives 130.
  con.say(FreeLine() << i << s.yorigin + static_cast<float>(i) * s.ydelta);
  con.say(FreeLine() << j << s.xorigin + static_cast<float>(j) * s.xdelta);
  log(run, Layout("(' grid number  ',i5)").format(n));
  log(run, Layout("(' row number   ',i5)").format(i));
  log(run, Layout("(' column number',i5)").format(j));
  con.say(" Please see the zal.err file for error messages");
  con.say();
  // The console keeps the lines above as they are; the reason goes to
  // standard error only.
  recio::stop_because(map_file_label(run) + ": no receiving cell: every ranked cell (1 to " + std::to_string(n) +
                          ") has basin area, and a receiving cell needs a basin fraction of 0; the lowest, rank " +
                          std::to_string(n) + ", lies in row " + std::to_string(i) + ", column " + std::to_string(j),
                      " program aborted");
}

}  // namespace

void check_cells(Run& run) {
  Store& s = run.s;
  Console& con = run.con;

  echo_ranking(run);
  log(run, (FreeLine() << "passed line 1479").str());

  s.errflg = 0;
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const std::int32_t i = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t j = s.xxx(static_cast<std::size_t>(n));
    check_codes(run, n, i, j);
    // The test does not depend on n: it fires in the first pass, after the codes of rank 1 have
    // been reported, and is not reached when na is 0.
    if (s.naa >= s.na) no_receiving_cell(run);
    // Rank 1 is the highest cell, so a cell must drain to a larger rank: rank 12 draining to 15
    // passes, while 12 draining to 9 or to itself is reported.
    if (s.rank_2d(i, j) >= s.next_2d(i, j)) {
      const std::string rec = layouts().higher.format(i, j, s.rank_2d(i, j), s.elv_2d(i, j));
      log(run, rec);
      con.raw(rec);
      s.errflg = 1;
    }
  }
  if (s.errflg == 1) {
    con.say();
    con.say("These can be fatal errors  <<<<<<<<<<<<<<<<<<<<<<<<<<<");
    con.say("Please correct the map file to elliminate these errors");
    con.say();
    con.pause("Hit enter to continue");
  }
  // With na 50 and naa 47 this clears ranks 50, 49 and 48. Done before the walk above, it would
  // make each of them fail the test for a next cell of 0.
  for (std::int32_t n = s.na; n >= s.naa + 1; --n)
    s.next_2d(s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n))) = 0;
}

}  // namespace zal
