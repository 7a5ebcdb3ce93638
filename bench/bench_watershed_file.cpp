// bench_watershed_file: how fast the watershed file new_shd.r2c is formatted
// and written, on a synthetic basin of 2000 x 2000 cells (4 million), with
// four land-cover classes and one lake. Prints the time, the size and the
// output rate in MB/s of the watershed file (and of the listings), and the
// number of heap allocations made while the watershed file was written: the
// frames are formatted into one reusable buffer, so that number stays small
// and does not grow with the cell count.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>

#include "drainage/arrange.hpp"
#include "drainage/fetch.hpp"
#include "drainage/grade.hpp"
#include "synthetic_basin.hpp"
#include "zal/listings.hpp"
#include "zal/run.hpp"
#include "zal/sub_watershed.hpp"
#include "zal/trimming.hpp"
#include "zal/watershed_file.hpp"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double megabytes(const std::filesystem::path& file) {
  return static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}

// The store as the steps before the extraction leave it: ranking, grades,
// the map's grids, default bankfull, classes and fetch.
void prepare(zal::Run& run) {
  zal::Store& s = run.s;
  zal_bench::fill_synthetic_basin(s, {2000, 2000, 1, 11u, 100.0f});
  zal::arrange(s, run.con);
  std::int32_t errors = 0;
  zal::grade(s, run.ch, 1.0e-4f, errors);
  s.coordsys = "UTM";
  s.datum = "NAD83";
  s.zone = "17";
  s.areamet.fill(s.al * s.al);
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const int i = s.yyy(k), j = s.xxx(k);
    s.iak(i, j) = 1 + (i + j) % 3;
    s.irough_2d(i, j) = 1 + (i * 7 + j) % 5;
    s.ichnl_2d(i, j) = 1 + j % 2;
  }
  s.nrvr = 3;
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) s.bnkfll_2d(i, j) = s.da_2d(i, j) / 6.0f + 0.1f;
  zal::ftch(s, run.con);

  s.ntype = 3;
  zal::allocate_class_arrays(s);
  const char* names[] = {"forest", "crops", "water", "impervious"};
  for (int c = 1; c <= 4; ++c) s.class_name[static_cast<std::size_t>(c)] = names[c - 1];
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) {
      const float lake = s.ireach_2d(i, j) > 0 ? 0.8f : 0.0f;
      s.aclass_3d(i, j, 1) = 0.55f - lake * 0.5f;
      s.aclass_3d(i, j, 2) = 0.35f - lake * 0.3f;
      s.aclass_3d(i, j, 3) = lake;
      s.aclass_3d(i, j, 4) = 0.1f;
    }
  run.v.cintv = 10.0f;
  run.v.elvconv = 1.0f;
  run.v.fn1 = "synthetic.map";
  run.v.slopemin = 1.0e-4f;
  s.lastgrid(1) = s.na;
  run.v.no_outlets = 1;
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zal-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  std::istringstream in;
  std::ostringstream out;
  recio::Console con(in, out);
  recio::Channels ch;
  zal::Store store;
  zal::RunValues values;
  zal::Run run{store, values, con, ch};
  zal::allocate_area12(store);
  zal::allocate_lastgrid(store);
  zal::allocate_hdrcomments(store);

  int status = 0;
  try {
    auto start = Clock::now();
    prepare(run);
    std::printf("synthetic basin 2000 x 2000: %d ranked cells, made in %.2f s\n", store.na, seconds_since(start));

    ch.open_write(zal::channel::new_format_shd, "new_format.shd");
    ch.open_write(zal::channel::old_format_shd, "old_format.shd");
    ch.open_write(zal::channel::run_log, "zal_info.txt");
    start = Clock::now();
    zal::extract_sub_watershed(run);
    zal::trim_and_hand_off(run);
    std::printf("extraction and trimming                  %8.3f s\n", seconds_since(start));

    start = Clock::now();
    zal::write_listings(run);
    const double listing_seconds = seconds_since(start);
    const double listing_mb = megabytes("new_format.shd") + megabytes("old_format.shd");
    std::printf("listings      %8.1f MB in %7.3f s   %8.1f MB/s\n", listing_mb, listing_seconds,
                listing_mb / listing_seconds);

    out.str("");
    const long long before = g_allocations.load();
    start = Clock::now();
    zal::write_watershed_file(run);
    const double r2c_seconds = seconds_since(start);
    const long long allocations = g_allocations.load() - before;
    const double r2c_mb = megabytes("new_shd.r2c");
    std::printf("new_shd.r2c   %8.1f MB in %7.3f s   %8.1f MB/s\n", r2c_mb, r2c_seconds, r2c_mb / r2c_seconds);
    std::printf("heap allocations while writing new_shd.r2c: %lld for %lld values\n", allocations,
                static_cast<long long>(store.xcount) * store.ycount * 24);
  } catch (const recio::StopRun& stop) {
    std::printf("the run stopped: %s\n", stop.text.c_str());
    status = 1;
  }
  ch.close_all();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
