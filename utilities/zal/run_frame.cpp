// The frame around a run: the store and the files live here, and every way a
// run can end comes back here to close them.
#include <unistd.h>

#include <exception>
#include <new>
#include <ostream>

#include "io/memory_reserve.hpp"
#include "io/shown_text.hpp"
#include "run.hpp"

namespace zal {

namespace {

constexpr std::string_view kNoMemory = "not enough memory for this run";

// The run, from the first step to the stop text. Memory running out anywhere
// in a step is a stop like any other; running out again while the run ends
// leaves this function with std::bad_alloc, after the channels have removed
// every temporary.
int run_in_frame(std::istream& in, std::ostream& out, std::ostream& err, std::optional<std::string_view> arg,
                 RunSteps steps) {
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
  } catch (recio::StopRun& s) {  // moved from: the texts need no more memory
    text = std::move(s.text);
    status = s.status;
    reason = std::move(s.reason);
  } catch (const std::bad_alloc&) {
    text = recio::said_where_memory_ran_out(kNoMemory);
  } catch (const std::exception& e) {
    text = std::string("internal error: ") + e.what();
  }

  // Only a normal ending puts the outputs still open in place.
  const std::string unwritten = ch.close_all(status == 0 ? recio::RunEnd::complete : recio::RunEnd::stopped);
  if (!unwritten.empty() && status == 0) {
    text = "error writing file(s) " + unwritten + ": " +
           (ch.unplaced_in_writing() ? "the disk may be full or the files not writable"
                                     : "their new bytes could not be put in place");
    status = 1;
  }
  con.raw(text);
  con.flush();
  if (status != 0) {
    // The reason, when the stop text alone does not say it (the console
    // showed it above the text), then the text; control bytes of the input
    // they quote are shown escaped, as on the console.
    if (!reason.empty()) {
      recio::write_shown(err, reason);
      err << '\n';
    }
    recio::write_shown(err, text);
    err << '\n' << std::flush;
  }
  return status;
}

}  // namespace

int run_program(std::istream& in, std::ostream& out, std::ostream& err,
                std::optional<std::string_view> arg, RunSteps steps) {
  try {
    return run_in_frame(in, out, err, arg, steps);
  } catch (const std::bad_alloc&) {
    // Memory ran out again while the run was ending: the stop text is written
    // as it stands, with nothing built for it.
    out << kNoMemory << '\n' << std::flush;
    err << kNoMemory << '\n' << std::flush;
    return 1;
  }
}

int stop_before_start_for_memory() {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    (void)!::write(fd, kNoMemory.data(), kNoMemory.size());
    (void)!::write(fd, "\n", 1);
  }
  return 1;
}

}  // namespace zal
