// bench_drainage: how the drainage-order routines scale.
//
// 1. The sorted ranking (arrange, drainage areas included) against the
//    repeated-scan ranking on a 200 x 200 synthetic basin, and their ratio.
// 2. arrange + grade on synthetic basins of 1, 4 and 16 million cells, each in
//    a child process of its own so that peak memory is measured separately:
//    best time of three runs, peak resident memory and its growth during the two routines, and
//    the time ratio of 16M to 1M cells (n log n would give about 19).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "drainage/arrange.hpp"
#include "drainage/grade.hpp"
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"
#include "support/literal_ranking.hpp"
#include "measure.hpp"
#include "synthetic_basin.hpp"

namespace {

using zal_bench::Clock;
using zal_bench::in_child;
using zal_bench::reset_peak;
using zal_bench::seconds_since;
using zal_bench::status_kb;

struct Quiet {
  std::istringstream in;
  std::ostringstream out;
  recio::Console console{in, out};
};

std::size_t count_lines(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

void compare_rankings() {
  zal::Store s;
  zal_bench::fill_synthetic_basin(s, {200, 200, 1, 42u, 100.0f});

  auto start = Clock::now();
  const testing_zal::LiteralRanking literal = testing_zal::literal_ranking(s.elv_2d, s.frac_2d);
  const double literal_seconds = seconds_since(start);

  double sorted_seconds = 1.0e30;
  constexpr int kRepeats = 20;
  for (int k = 0; k < kRepeats; ++k) {
    s.da_2d.fill(0.0f);
    Quiet quiet;
    start = Clock::now();
    zal::arrange(s, quiet.console);
    sorted_seconds = std::min(sorted_seconds, seconds_since(start));
  }

  bool same = s.na == literal.na && s.naa == literal.naa;
  for (std::int32_t n = 1; same && n <= s.na; ++n)
    same = s.yyy(static_cast<std::size_t>(n)) == literal.yyy[static_cast<std::size_t>(n - 1)] &&
           s.xxx(static_cast<std::size_t>(n)) == literal.xxx[static_cast<std::size_t>(n - 1)];

  std::vector<float> levels;
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const float e = s.elv_2d(s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n)));
    if (levels.empty() || levels.back() != e) levels.push_back(e);
  }
  std::printf("1. Ranking, 200 x 200 cells, %d ranked, %zu distinct elevations\n", s.na, levels.size());
  std::printf("   repeated scan                          %10.6f s\n", literal_seconds);
  std::printf("   sorted ranking (arrange, best of %2d)   %10.6f s\n", kRepeats, sorted_seconds);
  std::printf("   ratio scan / sorted                    %10.1f   (target >= 100)\n", literal_seconds / sorted_seconds);
  std::printf("   same ranks                             %s\n\n", same ? "yes" : "NO");
}

struct SizeResult {
  double generate_seconds = 0, arrange_seconds = 0, grade_seconds = 0;
  long rss_before_kb = 0, peak_kb = 0;
  bool peak_reset = false;
  std::int32_t na = 0, naa = 0, errors = 0;
  std::size_t console_lines = 0;
};

// Best of kRuns runs of arrange + grade; between runs the grids the two
// routines accumulate into are cleared again, as the basin builder leaves them.
SizeResult run_size(int side) {
  constexpr int kRuns = 3;
  SizeResult r;
  zal::Store s;
  auto start = Clock::now();
  zal_bench::fill_synthetic_basin(s, {side, side, 1, 7u, 100.0f});
  r.generate_seconds = seconds_since(start);

  r.peak_reset = reset_peak();
  r.rss_before_kb = status_kb("VmRSS");
  r.arrange_seconds = r.grade_seconds = 1.0e30;
  for (int run = 0; run < kRuns; ++run) {
    s.da_2d.fill(0.0f);
    s.slope_2d.fill(0.0f);
    s.next_2d.fill(0);
    Quiet quiet;
    recio::Channels channels;
    std::int32_t errors = 0;
    start = Clock::now();
    zal::arrange(s, quiet.console);
    r.arrange_seconds = std::min(r.arrange_seconds, seconds_since(start));
    start = Clock::now();
    zal::grade(s, channels, 1.0e-7f, errors);
    r.grade_seconds = std::min(r.grade_seconds, seconds_since(start));
    r.errors = std::max(r.errors, errors);
    r.console_lines = std::max(r.console_lines, count_lines(quiet.out.str()));
  }
  r.peak_kb = status_kb("VmHWM");
  r.na = s.na;
  r.naa = s.naa;
  return r;
}


void scale() {
  std::printf("2. arrange + grade, each size in its own process\n");
  std::printf("   %10s %10s %8s %9s %9s %9s %10s %10s %9s %7s\n", "cells", "ranked", "make s", "arrange s",
              "grade s", "total s", "peak MB", "before MB", "growth MB", "errors");
  const int sides[] = {1000, 2000, 4000};
  double first_total = 0, last_total = 0;
  for (const int side : sides) {
    SizeResult r;
    if (!in_child(r, [side] { return run_size(side); })) {
      std::printf("   %d x %d: the child process failed\n", side, side);
      return;
    }
    const double total = r.arrange_seconds + r.grade_seconds;
    if (side == sides[0]) first_total = total;
    last_total = total;
    std::printf("   %10lld %10d %8.2f %9.3f %9.3f %9.3f %10.1f %10.1f %9.1f %7d%s\n",
                static_cast<long long>(side) * side, r.na, r.generate_seconds, r.arrange_seconds, r.grade_seconds,
                total, static_cast<double>(r.peak_kb) / 1024.0, static_cast<double>(r.rss_before_kb) / 1024.0,
                static_cast<double>(r.peak_kb - r.rss_before_kb) / 1024.0, r.errors,
                r.peak_reset ? "" : "  (peak includes making the basin)");
    if (r.naa != r.na - 1 || r.errors != 0 || r.console_lines != 0)
      std::printf("   unexpected: naa %d, errors %d, console lines %zu\n", r.naa, r.errors, r.console_lines);
  }
  std::printf("   ratio 16M / 1M total time %28.1f   (target <= 20)\n", last_total / first_total);
}

}  // namespace

int main() {
  compare_rankings();
  scale();
  return 0;
}
