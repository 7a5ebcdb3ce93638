// The frame around a run: the store and the files live here, and every way a
// run can end comes back here to close them.
#include <exception>
#include <new>
#include <ostream>

#include "run.hpp"

namespace zal {

int run_program(std::istream& in, std::ostream& out, std::ostream& err,
                std::optional<std::string_view> arg, RunSteps steps) {
  Console con(in, out);
  Channels ch(err);
  Store store;
  RunValues values;
  Run run{store, values, con, ch};

  std::string text;
  std::string reason;
  int status = 1;
  try {
    // Before anything is opened, written or removed in the folder.
    ch.own_working_folder();
    steps(run, arg);
    text = "run ended without its closing stop";
  } catch (const recio::StopRun& s) {
    text = s.text;
    status = s.status;
    reason = s.reason;
  } catch (const std::bad_alloc&) {
    text = "not enough memory for this run";
  } catch (const std::exception& e) {
    text = std::string("internal error: ") + e.what();
  }

  // Only a normal ending puts the outputs still open in place.
  const std::string unwritten = ch.close_all(status == 0 ? recio::RunEnd::complete : recio::RunEnd::stopped);
  if (!unwritten.empty() && status == 0) {
    text = "error writing file(s) " + unwritten + ": the disk may be full or the files not writable";
    status = 1;
  }
  con.raw(text);
  con.flush();
  if (status != 0) {
    // The reason, when the stop text alone does not say it (the console
    // showed it above the text), then the text.
    if (!reason.empty()) err << reason << '\n';
    err << text << '\n' << std::flush;
  }
  return status;
}

}  // namespace zal
