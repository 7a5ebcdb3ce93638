// bench_run: whole runs of the basin builder on synthetic basins of 500, 1000,
// 2000 and 4000 cells a side (a quarter of a million to 16 million cells),
// each with 8 land-cover classes, a lake, nca.r2s, dem.r2s, bankfull values,
// a parameter file and one outlet (a sub-watershed of about 60 % of the
// basin), every question answered.
//
// For each size, in a temporary folder: one child process writes the input
// files; another runs the whole run in-process (start-up, every step of
// run_steps() with a clock, the run ending) and reports its time and resident
// memory after each step, its peak resident memory (VmHWM) and the bytes of
// the grids and tables its store holds at the end of the run. Then, in the
// same folder, the time to copy every file the run wrote into a fresh file
// beside it, with read() and write() through a buffer of 1 MiB (the median of
// three copies): the time the output's bytes take to pass through the file
// system, against which the run is measured. The folder is deleted before the
// next size.
//
// Prints per size the time and memory after every step, the share of the
// parts of the run, the run's time over the copy's, and its peak memory per
// grid cell; then how both grow from size to size, and the targets: the run
// within 2.5 times the copy of its output from 1000 cells a side up, at most
// 200 bytes a cell at 2000 and 4000 cells a side, and both growing no faster
// than the cell count (times log n for the time).
//
//   bench_run              the four sizes
//   bench_run 1000 300     only the sides named
//   bench_run keep 20      and keep the folders (inputs and outputs)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "basin_files.hpp"
#include "measure.hpp"
#include "store/store_bytes.hpp"
#include "zal/run.hpp"

namespace {

namespace fs = std::filesystem;
using zal_bench::Clock;
using zal_bench::in_child;
using zal_bench::reset_peak;
using zal_bench::seconds_since;
using zal_bench::status_kb;

// Counts what the console writes and keeps none of it.
class CountingBuf : public std::streambuf {
 public:
  std::uint64_t count = 0;

 protected:
  int overflow(int c) override {
    ++count;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::uint64_t>(n);
    return n;
  }
};

constexpr int kMaxSteps = 40;

struct RunResult {
  int steps = 0;
  char names[kMaxSteps][40] = {};
  double seconds[kMaxSteps] = {};
  double user[kMaxSteps] = {};    // CPU time in the program's own code
  double system[kMaxSteps] = {};  // CPU time in the kernel: page faults, copies into the page cache
  long resident_kb[kMaxSteps] = {};  // VmRSS after the step
  double total_seconds = 0, total_user = 0, total_system = 0;
  std::uint64_t store_bytes = 0;
  long peak_kb = 0;
  std::uint64_t console_bytes = 0;
  int status = -1;
  char stop_text[160] = {};
};

RunResult* g_result = nullptr;
bool g_keep = false;

struct Cpu {
  double user = 0, system = 0;
};

double as_seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1.0e-6 * static_cast<double>(t.tv_usec); }

Cpu cpu_now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {as_seconds(u.ru_utime), as_seconds(u.ru_stime)};
}

Cpu g_cpu;  // at the start of the step being timed

void note_step(std::string_view name, double seconds) {
  RunResult& r = *g_result;
  const Cpu now = cpu_now();
  if (r.steps >= kMaxSteps) return;
  const std::size_t n = std::min(name.size(), sizeof r.names[0] - 1);
  std::memcpy(r.names[r.steps], name.data(), n);
  r.user[r.steps] = now.user - g_cpu.user;
  r.system[r.steps] = now.system - g_cpu.system;
  r.resident_kb[r.steps] = status_kb("VmRSS");
  g_cpu = now;
  r.seconds[r.steps++] = seconds;
}

// The run sequence with a clock around start-up and each step.
void timed_sequence(zal::Run& run, std::optional<std::string_view> arg) {
  g_cpu = cpu_now();
  auto start = Clock::now();
  zal::start_up(run, arg);
  note_step("start_up", seconds_since(start));
  try {
    for (const zal::RunStep& step : zal::run_steps()) {
      start = Clock::now();
      step.run(run);
      note_step(step.name, seconds_since(start));
    }
  } catch (...) {
    g_result->store_bytes = zal::store_bytes(run.s);
    throw;
  }
  g_result->store_bytes = zal::store_bytes(run.s);
  zal::run_ending(run);
}

RunResult run_in_folder(const fs::path& folder) {
  RunResult r;
  g_result = &r;
  fs::current_path(folder);
  reset_peak();
  std::istringstream in;  // no typing: every pause goes on at the end of input
  CountingBuf sink;
  std::ostream out(&sink);
  std::ostringstream err;
  const auto start = Clock::now();
  r.status = zal::run_program(in, out, err, std::nullopt, timed_sequence);
  r.total_seconds = seconds_since(start);
  double steps = 0;
  for (int k = 0; k < r.steps; ++k) steps += r.seconds[k];
  note_step("run_ending and closing", r.total_seconds - steps);
  for (int k = 0; k < r.steps; ++k) {
    r.total_user += r.user[k];
    r.total_system += r.system[k];
  }
  r.peak_kb = status_kb("VmHWM");
  r.console_bytes = sink.count;
  const std::string text = err.str();
  std::snprintf(r.stop_text, sizeof r.stop_text, "%s", text.c_str());
  return r;
}

struct MadeFiles {
  zal_bench::BasinFiles files;
  double seconds = 0;
  bool ok = false;
};

bool is_input(const fs::path& file) {
  const std::string name = file.filename().string();
  return name == "basin.map" || name == "nca.r2s" || name == "dem.r2s" || name == "basin.csv" ||
         name == "zal_responses.txt";
}

// The files the run wrote: every regular file of the folder but the inputs.
std::vector<fs::path> outputs_of(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && !is_input(entry.path())) files.push_back(entry.path());
  return files;
}

// Copies `from` into the new file `to` with read() and write(); false when a
// call fails.
bool copy_file(const fs::path& from, const fs::path& to, std::vector<char>& buffer) {
  const int in = open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  bool ok = out >= 0;
  for (ssize_t got; ok && (got = read(in, buffer.data(), buffer.size())) != 0;) {
    ok = got > 0;
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      ok = w > 0;
      done += ok ? w : 0;
    }
  }
  close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  return ok;
}

struct Copy {
  double seconds = 0;
  std::uint64_t bytes = 0;
  bool ok = true;
};

// The median of three copies of every output into a fresh file beside it.
// Each copy is removed once made, outside the time, so that the disk holds
// one copy at a time.
Copy copy_outputs(const fs::path& folder) {
  const std::vector<fs::path> files = outputs_of(folder);
  std::vector<char> buffer(std::size_t{1} << 20);
  Copy copy;
  for (const fs::path& file : files) copy.bytes += fs::file_size(file);
  std::array<double, 3> rounds{};
  for (double& seconds : rounds) {
    for (const fs::path& file : files) {
      const fs::path target = fs::path(file) += ".bench-copy";
      const auto start = Clock::now();
      copy.ok = copy_file(file, target, buffer) && copy.ok;
      seconds += seconds_since(start);
      fs::remove(target);
    }
  }
  std::sort(rounds.begin(), rounds.end());
  copy.seconds = rounds[1];
  return copy;
}

// The parts of the run the steps belong to.
const char* part_of(std::string_view step) {
  static const std::pair<std::string_view, const char*> parts[] = {
      {"start_up", "reading"},
      {"read_answers", "reading"},
      {"read_map_header", "reading"},
      {"read_first_blocks", "reading"},
      {"read_more_grids", "reading"},
      {"read_bankfull", "reading"},
      {"order_drainage", "drainage order"},
      {"set_outlets", "drainage order"},
      {"read_land_cover", "land cover"},
      {"combine_classes", "land cover"},
      {"adjust_class_shares", "land cover"},
      {"check_cells", "checks, sub-watershed"},
      {"extract_sub_watershed", "checks, sub-watershed"},
      {"trim_and_hand_off", "checks, sub-watershed"},
  };
  for (const auto& [name, part] : parts)
    if (name == step) return part;
  return "outputs";
}

double mb(std::uint64_t bytes) { return static_cast<double>(bytes) / 1.0e6; }

struct SizeFigures {
  int side = 0;
  double cells = 0;
  double run_seconds = 0, copy_seconds = 0;
  double peak_bytes = 0, store_bytes = 0, output_bytes = 0;
  bool ok = false;
  double ratio() const { return run_seconds / copy_seconds; }
  double bytes_per_cell() const { return peak_bytes / cells; }
};

void print_steps(const RunResult& run) {
  std::printf("   %-34s %9s %6s %9s %9s %10s\n", "step", "seconds", "share", "user s", "system s", "RSS MB");
  for (int k = 0; k < run.steps; ++k)
    std::printf("   %-34s %9.3f %5.1f%% %9.3f %9.3f %10.1f\n", run.names[k], run.seconds[k],
                100.0 * run.seconds[k] / run.total_seconds, run.user[k], run.system[k],
                static_cast<double>(run.resident_kb[k]) * 1024.0 / 1.0e6);
  std::printf("   %-34s %9.3f %6s %9.3f %9.3f\n", "whole run", run.total_seconds, "", run.total_user,
              run.total_system);
  const char* order[] = {"reading", "drainage order", "land cover", "checks, sub-watershed", "outputs"};
  std::printf("   parts:");
  for (const char* part : order) {
    double t = 0;
    for (int k = 0; k < run.steps; ++k)
      if (std::string_view(part_of(run.names[k])) == part) t += run.seconds[k];
    std::printf("  %s %.1f%%", part, 100.0 * t / run.total_seconds);
  }
  std::printf("\n");
}

SizeFigures bench_size(int side) {
  SizeFigures fig;
  fig.side = side;
  fig.cells = static_cast<double>(side) * side;
  std::string tmpl = (fs::temp_directory_path() / "zal-bench-run-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return fig;
  }
  const fs::path folder = tmpl;
  std::printf("-- %d x %d cells (%.0f), in %s\n", side, side, fig.cells, folder.c_str());

  MadeFiles made;
  const bool made_ok = in_child(made, [&] {
    MadeFiles m;
    const auto start = Clock::now();
    try {
      m.files = zal_bench::write_basin_files(folder, {side, side, 1, 7u, 100.0f});
      m.ok = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    m.seconds = seconds_since(start);
    return m;
  });
  RunResult run;
  bool run_ok = false;
  if (made_ok && made.ok) {
    std::printf("   input files written in %.1f s: %.1f MB, %lld ranked cells, outlet rank %d\n", made.seconds,
                mb(made.files.input_bytes), static_cast<long long>(made.files.ranked_cells),
                made.files.outlet_rank);
    run_ok = in_child(run, [&] { return run_in_folder(folder); });
  }
  if (!run_ok) {
    std::printf("   the %s failed\n", made_ok && made.ok ? "run's child process" : "file writer");
    std::error_code ec;
    if (!g_keep) fs::remove_all(folder, ec);
    return fig;
  }

  const Copy copy = copy_outputs(folder);
  std::error_code ec;
  if (!g_keep) fs::remove_all(folder, ec);

  std::printf("   exit status %d%s%s\n", run.status, run.stop_text[0] ? ": " : "", run.stop_text);
  print_steps(run);
  fig.run_seconds = run.total_seconds;
  fig.copy_seconds = copy.seconds;
  fig.peak_bytes = static_cast<double>(run.peak_kb) * 1024.0;
  fig.store_bytes = static_cast<double>(run.store_bytes);
  fig.output_bytes = static_cast<double>(copy.bytes);
  fig.ok = run.status == 0 && copy.ok;
  std::printf("   output %.1f MB copied in %.3f s%s; run / copy %.2f\n", mb(copy.bytes), copy.seconds,
              copy.ok ? "" : " (a copy failed)", fig.ratio());
  std::printf("   memory: peak %.1f MB, %.0f bytes a cell; the store's grids and tables %.1f MB (console %.1f kB)\n\n",
              fig.peak_bytes / 1.0e6, fig.bytes_per_cell(), fig.store_bytes / 1.0e6,
              static_cast<double>(run.console_bytes) / 1.0e3);
  return fig;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Run time and peak memory per size, and how they grow from the size before:
// with 4 times the cells, time within 4 x log(4n)/log(n) and memory within 4
// times keep to n log n and to n.
void print_growth(const std::vector<SizeFigures>& figures) {
  std::printf("growth\n   %9s %10s %9s %9s %8s %12s %10s %10s\n", "side", "cells", "run s", "copy s", "ratio",
              "peak B/cell", "time x", "memory x");
  const SizeFigures* before = nullptr;
  for (const SizeFigures& f : figures) {
    if (!f.ok) {
      std::printf("   %9d  (the run or the copy failed)\n", f.side);
      continue;
    }
    std::printf("   %9d %10.0f %9.3f %9.3f %8.2f %12.0f", f.side, f.cells, f.run_seconds, f.copy_seconds, f.ratio(),
                f.bytes_per_cell());
    if (before != nullptr) {
      const double cells = f.cells / before->cells;
      std::printf(" %10.2f %10.2f  (cells x %.2f, n log n x %.2f)", f.run_seconds / before->run_seconds,
                  f.peak_bytes / before->peak_bytes, cells,
                  cells * std::log(f.cells) / std::log(before->cells));
    }
    std::printf("\n");
    before = &f;
  }
}

void print_targets(const std::vector<SizeFigures>& figures) {
  std::printf("targets\n");
  for (const SizeFigures& f : figures) {
    if (!f.ok) continue;
    if (f.side >= 1000)
      std::printf("   %4d a side: run %.3f s <= 2.5 x copy %.3f s = %.3f s: %s\n", f.side, f.run_seconds,
                  f.copy_seconds, 2.5 * f.copy_seconds, verdict(f.ratio() <= 2.5));
    if (f.side >= 2000)
      std::printf("   %4d a side: peak %.0f bytes a cell <= 200: %s\n", f.side, f.bytes_per_cell(),
                  verdict(f.bytes_per_cell() <= 200.0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sides;
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "keep") g_keep = true;
    else sides.push_back(std::atoi(argv[k]));
  }
  if (sides.empty()) sides = {500, 1000, 2000, 4000};

  std::vector<SizeFigures> figures;
  for (const int side : sides) figures.push_back(bench_size(side));
  print_growth(figures);
  print_targets(figures);
  return 0;
}
