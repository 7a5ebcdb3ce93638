// bench_run: whole runs of the basin builder on synthetic basins of 1, 4 and
// 16 million cells (1000, 2000 and 4000 cells a side), each with 8 land-cover
// classes, a lake, nca.r2s, dem.r2s, bankfull values and one outlet (a
// sub-watershed of about 60 % of the basin).
//
// For each size, in a temporary folder: one child process writes the input
// files; another runs the whole run in-process (start-up, every step of
// run_steps() with a clock, the run ending) and reports its time per step,
// its peak resident memory (VmHWM) and the bytes of the grids and tables its
// store holds at the end of the run. Then, in the same folder, the I/O floor:
// the time to read() the input files' bytes and to write() as many bytes as
// the run wrote, without parsing or formatting. The folder is deleted before
// the next size.
//
// Prints per size the time of every step, the share of the four parts of the
// run (reading, drainage order, land cover, outputs, with the per-cell checks
// and the sub-watershed apart), and the targets: 4 million cells under 30 s
// and within 5 times its I/O floor; peak memory at most 1.25 times the store's
// bytes; 16 million cells within 5 times the time of 4 million.
//
//   bench_run              the three sizes
//   bench_run 1000 300     only the sides named
//   bench_run keep 20      and keep the folders (inputs and outputs)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
  return name == "basin.map" || name == "nca.r2s" || name == "dem.r2s" || name == "zal_responses.txt";
}

struct IoFloor {
  double read_seconds = 0, write_seconds = 0;
  std::uint64_t read_bytes = 0, written_bytes = 0;
};

// read() of every input file and write() of `out_bytes` bytes into a new file
// of the same folder, through a 1 MiB buffer.
IoFloor io_floor(const fs::path& folder, std::uint64_t out_bytes) {
  IoFloor f;
  std::vector<char> buffer(std::size_t{1} << 20, 'x');
  auto start = Clock::now();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!is_input(entry.path())) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;)
      f.read_bytes += static_cast<std::uint64_t>(got);
    close(fd);
  }
  f.read_seconds = seconds_since(start);

  const fs::path target = folder / "io_floor.bin";
  start = Clock::now();
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    std::uint64_t left = out_bytes;
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
      const ssize_t w = write(fd, buffer.data(), n);
      if (w <= 0) break;
      left -= static_cast<std::uint64_t>(w);
      f.written_bytes += static_cast<std::uint64_t>(w);
    }
    close(fd);
  }
  f.write_seconds = seconds_since(start);
  fs::remove(target);
  return f;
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
  double run_seconds = 0, floor_seconds = 0, user_seconds = 0, system_seconds = 0;
  double peak_mb = 0, store_mb = 0;
  bool ok = false;
};

SizeFigures bench_size(int side) {
  SizeFigures fig;
  fig.side = side;
  std::string tmpl = (fs::temp_directory_path() / "zal-bench-run-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return fig;
  }
  const fs::path folder = tmpl;
  const long long cells = static_cast<long long>(side) * side;
  std::printf("-- %d x %d cells (%lld), in %s\n", side, side, cells, folder.c_str());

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

  std::uint64_t in_bytes = 0, out_bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) (is_input(entry.path()) ? in_bytes : out_bytes) += entry.file_size();
  const IoFloor floor = io_floor(folder, out_bytes);
  std::error_code ec;
  if (!g_keep) fs::remove_all(folder, ec);

  std::printf("   exit status %d%s%s\n", run.status, run.stop_text[0] ? ": " : "", run.stop_text);
  std::printf("   %-34s %9s %6s %9s %9s\n", "step", "seconds", "share", "user s", "system s");
  for (int k = 0; k < run.steps; ++k)
    std::printf("   %-34s %9.3f %5.1f%% %9.3f %9.3f\n", run.names[k], run.seconds[k],
                100.0 * run.seconds[k] / run.total_seconds, run.user[k], run.system[k]);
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
  const double floor_seconds = floor.read_seconds + floor.write_seconds;
  std::printf("   I/O floor: read %.1f MB in %.3f s, write %.1f MB in %.3f s: %.3f s; run / floor %.1f\n",
              mb(floor.read_bytes), floor.read_seconds, mb(floor.written_bytes), floor.write_seconds, floor_seconds,
              run.total_seconds / floor_seconds);
  std::printf("   memory: peak %.1f MB, store grids and tables %.1f MB, peak / store %.2f (console %.1f kB)\n",
              static_cast<double>(run.peak_kb) * 1024.0 / 1.0e6, mb(run.store_bytes),
              static_cast<double>(run.peak_kb) * 1024.0 / static_cast<double>(run.store_bytes),
              static_cast<double>(run.console_bytes) / 1.0e3);
  std::printf("\n");
  fig.run_seconds = run.total_seconds;
  fig.user_seconds = run.total_user;
  fig.system_seconds = run.total_system;
  fig.floor_seconds = floor_seconds;
  fig.peak_mb = static_cast<double>(run.peak_kb) * 1024.0 / 1.0e6;
  fig.store_mb = mb(run.store_bytes);
  fig.ok = run.status == 0;
  (void)in_bytes;
  return fig;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sides;
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "keep") g_keep = true;
    else sides.push_back(std::atoi(argv[k]));
  }
  if (sides.empty()) sides = {1000, 2000, 4000};

  std::vector<SizeFigures> figures;
  for (const int side : sides) figures.push_back(bench_size(side));

  std::printf("targets\n");
  const SizeFigures* four = nullptr;
  const SizeFigures* sixteen = nullptr;
  for (const SizeFigures& f : figures) {
    if (f.side == 2000) four = &f;
    if (f.side == 4000) sixteen = &f;
    if (f.store_mb > 0)
      std::printf("   %4d x %-4d peak %.1f MB <= 1.25 x store %.1f MB = %.1f MB: %s%s\n", f.side, f.side, f.peak_mb,
                  f.store_mb, 1.25 * f.store_mb, verdict(f.peak_mb <= 1.25 * f.store_mb),
                  f.ok ? "" : "  (the run did not end normally)");
  }
  if (four != nullptr && four->ok) {
    std::printf("   4M cells %.2f s < 30 s: %s\n", four->run_seconds, verdict(four->run_seconds < 30.0));
    std::printf("   4M cells %.2f s <= 5 x I/O floor %.3f s = %.2f s: %s\n", four->run_seconds, four->floor_seconds,
                5.0 * four->floor_seconds, verdict(four->run_seconds <= 5.0 * four->floor_seconds));
  }
  if (four != nullptr && sixteen != nullptr && four->ok && sixteen->ok)
  {
    std::printf("   16M / 4M time %.2f <= 5: %s\n", sixteen->run_seconds / four->run_seconds,
                verdict(sixteen->run_seconds <= 5.0 * four->run_seconds));
    std::printf("   (16M / 4M CPU time in the program's code %.2f, in the kernel %.2f)\n",
                sixteen->user_seconds / four->user_seconds, sixteen->system_seconds / four->system_seconds);
  }
  return 0;
}
