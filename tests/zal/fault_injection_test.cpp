// Whole runs with one call to the system made to fail, or every call of a
// kind from one on, or one write cut short (the failing-calls library,
// support/failing_calls.h, put in front of zal with LD_PRELOAD), in a folder
// that holds the outputs of an earlier run, one of them with a second name.
// Whatever call fails, a run either ends normally with every output
// complete, or stops with exit status 1 naming a file; every output name holds
// its earlier file or its complete new one, no input changes and nothing is
// left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_zal.hpp"

namespace {

using testing_zal::kHangSeconds;
using testing_zal::mask_dates;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
const std::string kNcaDem = std::string(ZAL_FIXTURES) + "/nca_dem";

// The earlier watershed file has this second name.
const std::string kLinked = "new_shd.r2c";
const std::string kSecondName = "second_name_of_new_shd.r2c";

// The run log and the fort.N reports are written in place: they explain a
// stop, so they hold whatever the run wrote.
bool written_in_place(const std::string& name) { return name == "zal_info.txt" || name.rfind("fort.", 0) == 0; }

using testing_zal::failing;

// A basin's folder: its inputs, the outputs of an earlier run put beside them,
// and what a clean run there leaves.
struct Basin {
  std::string name;
  std::string fixture;
  std::map<std::string, std::string> inputs{};
  std::map<std::string, std::string> earlier{};   // earlier outputs, as given to the run
  std::map<std::string, std::string> complete{};  // the clean run's outputs, dates masked
  std::map<std::string, long> calls{};            // calls of each kind in a clean run
  std::vector<long> first_allocs{};               // the first allocation at each place that allocates

  RunSpec spec(std::map<std::string, std::string> env = {}) const {
    RunSpec s{.fixture = fixture, .files = earlier, .env = std::move(env)};
    s.hard_links[kSecondName] = kLinked;
    return s;
  }
};

// Runs the set-up once clean to learn its outputs, makes earlier outputs that
// differ from them from their first line on and are longer (so that new bytes
// over the start of an earlier file, or an earlier file's tail left after the
// new bytes, show), and runs once more among those, counting the calls of
// every kind and noting the places that allocate.
Basin prepare(const std::string& name, const std::string& fixture) {
  Basin s{.name = name, .fixture = fixture};
  for (const auto& e : std::filesystem::directory_iterator(fixture))
    s.inputs[e.path().filename().string()] = testing_zal::read_file(e.path().string());
  const RunResult first = run_zal({.fixture = fixture});
  EXPECT_EQ(first.status, 0) << name << ": " << first.err;
  for (const auto& [file, text] : first.files)
    if (s.inputs.count(file) == 0 && !written_in_place(file)) s.earlier[file] = "a line of an earlier run\n" + text;
  EXPECT_EQ(s.earlier.count(kLinked), 1u) << name;

  const std::string counts = testing::TempDir() + "zal_fault_counts_" + std::to_string(::getpid()) + "_" + name;
  const RunResult clean = run_zal(s.spec(failing({{"ZAL_FAULT_COUNTS", counts}, {"ZAL_FAULT_PLACES", "1"}})));
  EXPECT_EQ(clean.status, 0) << name << ": " << clean.err;
  for (const auto& [file, text] : s.earlier) s.complete[file] = mask_dates(clean.files.at(file));
  EXPECT_EQ(clean.files.at(kSecondName), clean.files.at(kLinked)) << name << ": both names see the new file";
  std::ifstream in(counts);
  std::string kind;
  for (long n; in >> kind >> n;) {
    if (kind == "first_alloc")
      s.first_allocs.push_back(n);
    else
      s.calls[kind] = n;
  }
  std::filesystem::remove(counts);
  EXPECT_GT(s.calls["open_write"], 0) << name << ": the failing-calls library saw no call; was it loaded?";
  return s;
}

// What is wrong with the folder a run left, one line each; "" when nothing.
// `may_be_new` null: any output may hold its earlier or its complete new
// file; else the outputs it names hold their new file and the others their
// earlier one.
std::string placement_problems(const Basin& s, const RunResult& r, const std::set<std::string>* may_be_new) {
  std::ostringstream bad;
  for (const auto& [file, earlier] : s.earlier) {
    if (!r.has(file)) {
      bad << file << " is gone\n";
      continue;
    }
    const std::string now = mask_dates(r.file(file));
    const bool is_new = now == s.complete.at(file);
    const bool is_earlier = now == mask_dates(earlier);
    if (!is_new && !is_earlier)
      bad << file << " holds neither its earlier file nor its complete new one (" << r.file(file).size()
          << " bytes)\n";
    else if (may_be_new && is_new != (may_be_new->count(file) != 0))
      bad << file << " holds its " << (is_new ? "new" : "earlier") << " file\n";
  }
  if (r.has(kSecondName) && r.has(kLinked) && r.file(kSecondName) != r.file(kLinked))
    bad << "the two names of " << kLinked << " hold different files\n";
  for (const auto& [file, text] : s.inputs)
    if (!r.has(file) || r.file(file) != text) bad << "the input " << file << " changed\n";
  for (const auto& [file, text] : r.files) {
    const bool known = s.inputs.count(file) || s.earlier.count(file) || file == kSecondName || written_in_place(file);
    if (!known && r.err.find(file) == std::string::npos) bad << file << " is left behind, unnamed\n";
  }
  return bad.str();
}

// True when standard error names a file of the set-up or the run's folder.
bool names_a_file(const Basin& s, const std::string& err) {
  std::vector<std::string> names{kSecondName, "zal_info.txt", "zal-run-"};
  for (const auto& [file, text] : s.inputs) names.push_back(file);
  for (const auto& [file, text] : s.earlier) names.push_back(file);
  for (const std::string& name : names)
    if (err.find(name) != std::string::npos) return true;
  return false;
}

TEST(FaultInjection, AFailedReadOfAnInputStopsNamingTheFileAndTheLine) {
  const Basin demo = prepare("demo", kDemo);
  const Basin nca_dem = prepare("nca_dem", kNcaDem);
  struct Case {
    const Basin* basin;
    const char* file;
    int failing_read;
    const char* stop;
    std::set<std::string> put_in_place_before;  // outputs completed before that read
  };
  const Case cases[] = {
      // 14 lines, all read at once for the first word, then again from the
      // start for the records; the read that would then find the end fails.
      {&demo, "zal_responses.txt", 3, "error reading file zal_responses.txt, line 15: Input/output error", {}},
      {&demo, "demo.map", 1, "error reading file demo.map, line 1: Input/output error", {}},
      {&nca_dem, "nca.r2s", 1, "error reading file nca.r2s, line 1: Input/output error", {}},
      {&nca_dem, "dem.r2s", 1, "error reading file dem.r2s, line 1: Input/output error", {"nca.xyz"}},
  };
  for (const Case& c : cases) {
    const RunResult r = run_zal(c.basin->spec(failing(
        {{"ZAL_FAULT_KIND", "read"}, {"ZAL_FAULT_AT", std::to_string(c.failing_read)}, {"ZAL_FAULT_FILE", c.file}})));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.err, std::string(c.stop) + "\n") << c.file;
    EXPECT_EQ(placement_problems(*c.basin, r, &c.put_in_place_before), "") << c.file;
  }
}

TEST(FaultInjection, EveryCallOfEachKindFailedInTurn) {
  const Basin basins[] = {prepare("demo", kDemo), prepare("nca_dem", kNcaDem)};
  struct Kind {
    const char* kind;
    int error;
    bool ends_normally;  // the failure is one the run gets over
    const char* mode = "once";
  };
  const Kind kinds[] = {
      {"open_write", EIO, false}, {"open_read", EIO, false},  {"write", ENOSPC, false},
      {"write", EINTR, true},     {"read", EIO, false},       {"read", EINTR, true},
      {"close", EIO, false},      {"rename", EIO, false},     {"unlink", EIO, false},
      {"fchmod", EPERM, false},   {"ftruncate", EIO, false},  {"fallocate", ENOSPC, false},
      {"fallocate", EOPNOTSUPP, true},
      // A file system that writes nothing to a disk answers a sync so.
      {"fsync", EIO, false},             {"fsync", EINVAL, true},
      // A write that writes only part of its bytes has not failed: the rest follows.
      {"write", 0, true, "short"},
      // A disk gone bad: every call of the kind from one on fails.
      {"write", EIO, false, "onwards"},  {"close", EIO, false, "onwards"},  {"rename", EIO, false, "onwards"},
      {"fsync", EIO, false, "onwards"},
  };
  struct Job {
    const Basin* basin;
    const Kind* kind;
    long at;
    std::string problems;
  };
  std::vector<Job> jobs;
  for (const Basin& s : basins)
    for (const Kind& k : kinds)
      for (long at = 1; at <= s.calls.at(k.kind); ++at) jobs.push_back({&s, &k, at, {}});

  testing_zal::side_by_side(jobs.size(), [&](std::size_t j) {
    Job& job = jobs[j];
    const Basin& s = *job.basin;
    const RunResult r = run_zal(s.spec(failing({{"ZAL_FAULT_KIND", job.kind->kind},
                                                {"ZAL_FAULT_AT", std::to_string(job.at)},
                                                {"ZAL_FAULT_ERRNO", std::to_string(job.kind->error)},
                                                {"ZAL_FAULT_MODE", job.kind->mode}})));
    std::ostringstream bad;
    if (r.status == 0) {
      // The template wfo_spec.new that cannot be opened is passed over with a
      // line on standard error: the run goes on without it.
      const auto passed_over = [&](const std::string& file) {
        return file == "wfo_spec.new" && r.err.find(file + " could not be opened for writing") != std::string::npos;
      };
      for (const auto& [file, complete] : s.complete)
        if (r.has(file) && mask_dates(r.file(file)) != complete && !passed_over(file))
          bad << file << " is not complete after exit 0\n";
    } else if (r.status != 1) {
      bad << "the run ended with status " << r.status << "\n";
    } else if (job.kind->ends_normally) {
      bad << "the run stopped\n";
    } else if (!names_a_file(s, r.err)) {
      bad << "standard error names no file\n";
    }
    bad << placement_problems(s, r, nullptr);
    if (!bad.str().empty()) job.problems = bad.str() + "standard error:\n" + r.err;
  });

  for (const Job& job : jobs) {
    const Kind& k = *job.kind;
    const std::string fault = std::string(k.mode) == "short" ? "cut short"
                                                             : std::string("failed (") + k.mode + ") with " +
                                                                   std::strerror(k.error);
    EXPECT_EQ(job.problems, "") << job.basin->name << ": call " << job.at << " of " << k.kind << " " << fault;
  }
}

}  // namespace

// What is wrong with a run at a limited address space, among earlier
// outputs; "" when nothing. A run that reached its first line ends normally
// with every output complete, or stops with exit status 1 saying that memory
// ran out; it is never ended by a signal and leaves no temporary or kept copy
// behind, and every earlier output stays whole.
std::string memory_run_problems(const Basin& s, const RunResult& r) {
  std::ostringstream bad;
  if (r.status == 0) {
    for (const auto& [file, complete] : s.complete)
      if (!r.has(file) || mask_dates(r.file(file)) != complete) bad << file << " is not complete after exit 0\n";
  } else if (r.status != 1) {
    bad << "the run ended with status " << r.status << "\n";
  } else if (r.err.find("not enough memory") == std::string::npos) {
    bad << "standard error does not say that memory ran out\n";
  }
  for (const auto& [file, text] : r.files)
    if (file.find(".zal-tmp") != std::string::npos || file.find(".zal-kept") != std::string::npos ||
        file.find(".zal-part") != std::string::npos)
      bad << file << " is left behind\n";
  bad << placement_problems(s, r, nullptr);
  return bad.str();
}

// Runs with the address space limited, from limits where the process cannot
// even start (the dynamic loader fails: exit status 127, or the system ends
// the process at its start), step by step up to where the run completes,
// then in finer steps over the last stretch below it. From the first limit at
// which zal writes a line on, every run must pass memory_run_problems. Then
// runs of the demo and of the nca_dem set-up that may map only a little more
// once the output-selection template is open, at its pause, than they had
// mapped there: memory runs out after outputs have been put in place, in one
// of them at least, and such a stop names no input (each was read to its end
// before the pause). Whether a run needs more room after the pause depends on
// where the C library's heap has room left by the grids given back before
// it, so each set-up is tried.
TEST(FaultInjection, MemoryRunningOutAnywhereStopsTheRunCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limits tried";
#endif
  const Basin demo = prepare("demo", kDemo);
  constexpr std::size_t kKiB = 1024;
  std::vector<std::string> problems;
  const auto check = [&](const Basin& basin, const std::string& run, const RunResult& r) {
    if (const std::string bad = memory_run_problems(basin, r); !bad.empty())
      problems.push_back(run + ":\n" + bad + "standard error:\n" + r.err);
  };
  const auto limited_to = [&](std::size_t limit) {
    RunSpec spec = demo.spec();
    spec.address_space_limit = limit;
    spec.time_limit_seconds = kHangSeconds;
    return run_zal(spec);
  };
  const auto named = [&](std::size_t limit) { return "address space of " + std::to_string(limit / kKiB) + " KiB"; };
  // zal itself ends with 0 or 1; 127 is the loader's (or the test's) when
  // the program could not be loaded.
  const auto before_main = [](const RunResult& r) {
    return r.out.empty() && (r.status == 127 || (r.signal != 0 && r.err.empty()));
  };

  std::size_t first_started = 0;  // the lowest limit at which zal wrote a line
  std::size_t completed = 0;      // the lowest limit tried at which the run ended normally
  bool loader_failed = false;
  for (std::size_t limit = 512 * kKiB; completed == 0 && limit <= (std::size_t{256} << 20); limit += 64 * kKiB) {
    const RunResult r = limited_to(limit);
    if (first_started == 0 && before_main(r)) {
      loader_failed = loader_failed || r.status == 127;
      continue;
    }
    if (first_started == 0) first_started = limit;
    if (r.status == 0) completed = limit;
    check(demo, named(limit), r);
  }
  ASSERT_TRUE(loader_failed) << "no limit was so low that the process could not start";
  ASSERT_NE(completed, 0u) << "no run completed";
  ASSERT_GT(completed, first_started) << "the first run that started completed: no limit made memory run out";

  // The last stretch below the limit that let the run complete, finely.
  std::vector<std::size_t> fine;
  for (std::size_t limit = std::max(first_started, completed - 1024 * kKiB); limit < completed; limit += 8 * kKiB)
    fine.push_back(limit);
  std::vector<RunResult> fine_runs(fine.size());
  testing_zal::side_by_side(fine.size(), [&](std::size_t k) { fine_runs[k] = limited_to(fine[k]); });
  for (std::size_t k = 0; k < fine.size(); ++k) check(demo, named(fine[k]), fine_runs[k]);

  bool stopped_late = false;
  for (const Basin& basin : {demo, prepare("nca_dem", kNcaDem)}) {
    for (std::size_t left = 32 * kKiB; left <= (std::size_t{16} << 20); left += 32 * kKiB) {
      RunSpec spec = basin.spec();
      spec.input = "\n\n\n\n\n";  // the pauses before, five in both
      spec.signal_when = " kkkkkkk\n";
      spec.address_space_left_when_shown = left;
      spec.time_limit_seconds = kHangSeconds;
      const RunResult r = run_zal(spec);
      const std::string run = basin.name + ", " + std::to_string(left / kKiB) + " KiB more at the output-selection template's pause";
      check(basin, run, r);
      // Every input was read to its end before that pause: the stop names none.
      if (r.status == 1 && r.err.find(" while reading ") != std::string::npos)
        problems.push_back(run + ":\nthe stop names an input, though every input was read before\nstandard error:\n" + r.err);
      stopped_late = stopped_late || r.status == 1;
      if (r.status == 0) break;
    }
  }
  EXPECT_TRUE(stopped_late) << "no run ran out of memory after the pause";

  for (const std::string& bad : problems) ADD_FAILURE() << bad;
}

// Runs with the Nth allocation of the run failing (the failing-calls
// library's "alloc"), for the first allocation at each place that allocates
// in a clean run (a call in zal's code, with the input being read then):
// once, so that the run stops saying where it was, and from then on, so that
// memory runs out again while the run ends. The later allocations at a place
// are the same code failing while the same input is read (a loop's next
// rounds), so failing each of the thousands in turn would mostly repeat these
// runs. Every run stops with exit status 1, never by a signal, saying on
// standard error that memory ran out and, when it still has the memory to
// say it, naming the input file being read and the line its reader works on
// (as the library saw the opens and reads). No temporary or kept copy is
// left, and every output, the one written in place under its two hard links
// too, holds its earlier file or its complete new one. A failed allocation
// that the system answers without the memory (the C library's time zone, the
// C++ runtime's reserve for exceptions) lets the run end normally as a clean
// run does, complete and with nothing said.
TEST(FaultInjection, EachPlaceThatAllocatesFailedInTurnStopsTheRunCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's operator new allocates out of the failing-calls library's sight";
#endif
  // Two inputs open at once (the map file while nca.r2s and dem.r2s are
  // read), the answers read first, and new_shd.r2c with a second name.
  const Basin s = prepare("nca_dem", kNcaDem);
  ASSERT_GT(s.calls.at("alloc"), 0) << "the failing-calls library saw no allocation while main ran";
  ASSERT_FALSE(s.first_allocs.empty()) << "the failing-calls library noted no place that allocates";
  const std::string kCounts = "zal_fault_counts";  // in the run's folder
  struct Job {
    bool once;  // else from then on
    long at;
    std::string problems;
  };
  std::vector<Job> jobs;
  for (const bool once : {true, false})
    for (const long at : s.first_allocs) jobs.push_back({once, at, {}});

  testing_zal::side_by_side(jobs.size(), [&](std::size_t j) {
    Job& job = jobs[j];
    RunSpec spec = s.spec(failing({{"ZAL_FAULT_KIND", "alloc"},
                                   {"ZAL_FAULT_AT", std::to_string(job.at)},
                                   {"ZAL_FAULT_MODE", job.once ? "once" : "onwards"},
                                   {"ZAL_FAULT_COUNTS", kCounts}}));
    spec.time_limit_seconds = testing_zal::kHangSeconds;
    RunResult r = run_zal(spec);
    // The input being read: of the files open for reading when the
    // allocation failed, the last opened or read that is an input, and the
    // lines its reader may be working on (from the one it had reached at its
    // last read to the last one read). From then on, not even the text of the
    // place can be made.
    std::string place;
    long first_line = 0, last_line = 0;
    std::istringstream counts(r.has(kCounts) ? r.file(kCounts) : "");
    for (std::string word, name; counts >> word;) {
      long from = 0, to = 0;
      if (word == "reading" && counts >> from >> to >> name && s.inputs.count(name) && job.once) {
        place = " while reading file " + name + ", line ";
        first_line = from;
        last_line = to;
      }
    }
    r.files.erase(kCounts);
    // The place said, if it names the file and one of its lines.
    const auto says_place = [&](std::string_view text) {
      if (place.empty()) return text.empty();
      if (!text.starts_with(place)) return false;
      const std::string_view number = text.substr(place.size());
      if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return false;
      const long line = std::stol(std::string(number));
      return line >= first_line && line <= last_line;
    };
    // The run's stop, or a table's: its reason, then the line that names the table.
    const std::string first = r.err.substr(0, r.err.find('\n') + 1);
    const std::string after = r.err.substr(first.size());
    const auto stop_says = [&](std::string_view reason) {
      const std::string_view line = std::string_view(first).substr(0, first.empty() ? 0 : first.size() - 1);
      return !first.empty() && line.starts_with(reason) && says_place(line.substr(reason.size()));
    };
    const bool said = (stop_says("not enough memory for this run") && after.empty()) ||
                      (stop_says("not enough memory for the tables of this run") &&
                       std::count(after.begin(), after.end(), '\n') == 1 && after.back() == '\n');

    std::string bad = memory_run_problems(s, r);
    if (r.status == 0 && !r.err.empty()) bad += "the run ended normally, saying something\n";
    if (r.status == 1 && !said) bad += "standard error does not say \"not enough memory ..." + place +
             (place.empty() ? "" : std::to_string(first_line) + ".." + std::to_string(last_line)) + "\"\n";
    if (!bad.empty()) job.problems = bad + "standard error:\n" + r.err;
  });

  for (const Job& job : jobs)
    EXPECT_EQ(job.problems, "") << "allocation " << job.at << " failed " << (job.once ? "once" : "from then on");
}
