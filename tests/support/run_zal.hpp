#pragma once
// Runs the built zal in a fresh temporary folder with fixture files and
// scripted standard input, and returns the exit status, the console text and
// every file the folder holds afterwards.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_zal {

// The time limit of a run that must end: far above what any run of the tests
// takes on a loaded two-core machine in the sanitizer build, so that it only
// catches a hang. Speed is measured by the benchmarks, never by a test.
inline constexpr int kHangSeconds = 300;

struct RunSpec {
  std::string fixture{};                       // folder to copy: absolute, or under tests/fixtures; "" for none
  std::map<std::string, std::string> files{};  // more files: name (may hold folders) -> content
  std::string input{};                         // standard input
  std::vector<std::string> args{};             // command-line arguments
  std::size_t file_size_limit = 0;             // bytes any file may grow to, as on a full disk; 0 for none
  std::size_t address_space_limit = 0;         // bytes of memory the run may map; 0 for none
  std::map<std::string, std::string> symlinks{};  // symbolic links to make: name -> target
  std::map<std::string, std::string> env{};       // environment variables set (or replaced) for the run
  // A signal sent to the run once its standard output shows `signal_when`;
  // 0 for none. Standard input then stays open after `input` until the
  // signal is sent, so the run waits at its next pause or question.
  int signal = 0;
  std::string signal_when{};
  std::map<std::string, std::string> hard_links{};  // hard links to make: name -> existing file
  std::vector<int> ignored_signals{};               // signals the run is started with ignored (as by nohup)
  // With `signal_when` and no signal: called with the working folder once
  // standard output shows `signal_when`; standard input then goes on with
  // `input_after` and ends.
  std::function<void(const std::string& folder)> when_shown{};
  std::string input_after{};
  // With `signal_when` and no signal: once standard output shows it, the run
  // may map only this many bytes more than it has mapped then, as when memory
  // runs out late in a run; 0 for no such limit. Standard input goes on as
  // with `when_shown`.
  std::size_t address_space_left_when_shown = 0;
  std::string folder{};        // an existing folder to run in, kept afterwards; "" for a fresh one
  std::size_t disk_bytes = 0;  // the fresh folder is a file system (tmpfs) of this size, as a small disk
  // Seconds the run may take before it is killed (SIGKILL, RunResult::timed_out); 0 for no limit.
  // A limit only catches a hang: kHangSeconds, the same in every build.
  int time_limit_seconds = 0;
  std::vector<int> closed_descriptors{};  // of 0, 1 and 2: closed when the run starts
  std::string stdout_file{};              // a file standard output goes to instead (/dev/full; RunResult::out
                                          // stays empty); "" for the usual
  int uid = -1;                           // the user and group the run is started as; -1 for this process's
  int gid = -1;
  // File permissions hold for the run as for any user: as root, it is started
  // without the capabilities that pass over them, so that a folder of mode
  // 0555 takes no new file (see permission_checks_available()).
  bool permission_checks = false;
  // The mode the run's folder has while the run goes (0300: its user may
  // write in it but not list it); when the run ends, the folder is opened to
  // its owner (mode 0700), so that its files can be read back. -1 to leave it.
  int folder_mode = -1;
};

struct RunResult {
  int status = -1;                             // the exit status, or 128 + the signal that ended the run
  int signal = 0;                              // the signal that ended the run; 0 when it exited
  std::string out;                             // standard output
  std::string err;                             // standard error
  std::map<std::string, std::string> files{};  // the folder's files after the run (those of 64 MiB or less that
                                               // can be read)
  std::vector<std::string> large_files{};      // the folder's files of more than 64 MiB, not read back
  bool timed_out = false;                      // killed at RunSpec::time_limit_seconds

  bool has(const std::string& name) const { return files.count(name) != 0; }
  const std::string& file(const std::string& name) const;
  // Console lines, without their line feeds.
  std::vector<std::string> lines() const;
};

// Fixture files, files, symbolic and hard links replace files of their names.
RunResult run_zal(const RunSpec& spec);

// `settings` (ZAL_FAULT_KIND, ...) with the failing-calls library put in front
// of the run (support/failing_calls.h), as RunSpec::env.
std::map<std::string, std::string> failing(std::map<std::string, std::string> settings);

// Calls `job(k)` for every k below `count`, as many at a time as there are
// processors this process may run on (its CPU affinity; at least one), so
// that runs side by side never outnumber them.
void side_by_side(std::size_t count, const std::function<void(std::size_t)>& job);

// True when a run may have a small disk of its own (RunSpec::disk_bytes):
// as root, in a mount namespace of this test process.
bool small_disks_available();

// True when a run may have file permissions hold for it
// (RunSpec::permission_checks): as any user but root, or as root that may
// give up the capabilities that pass over them.
bool permission_checks_available();

// The text with its creation-date lines (":CreationDate", ":Created")
// masked: they differ from run to run.
std::string mask_dates(const std::string& text);

// Reads a whole file; fails the test when it cannot be read.
std::string read_file(const std::string& path);

// `text` with its first `from` replaced by `to`; fails the test when `text`
// has no `from`.
std::string replaced(std::string text, std::string_view from, std::string_view to);

}  // namespace testing_zal
