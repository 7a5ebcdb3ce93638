// bench_r2s: how fast the r2s reader takes a terrain raster much larger than
// a basin grid: a 4000 x 4000 dem.r2s (about 110 MB of text) is written to a
// temporary folder and read with read_r2s_beta; prints the read time and the
// rate in MB/s (best of three reads).
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gridfiles/r2s_reader.hpp"
#include "io/channels.hpp"
#include "io/console.hpp"
#include "io/stop.hpp"
#include "store/store.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 4000;

// Elevations with two decimals, rows from the south, one row to a line.
void write_raster(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "########################################\n"
         ":FileType r2s  ASCII  EnSim 1.0\n"
         "#\n"
         ":Projection         UTM\n"
         ":Ellipsoid          GRS80\n"
         ":Zone               17\n"
         "#\n"
         ":xOrigin            500000.0\n"
         ":yOrigin            4000000.0\n"
         "#\n"
         ":xCount             "
      << kSide << "\n:yCount             " << kSide
      << "\n:xDelta             25.0\n"
         ":yDelta             25.0\n"
         "#\n"
         ":EndHeader\n";
  std::string line;
  char field[32];
  for (int i = 0; i < kSide; ++i) {
    line.clear();
    for (int j = 0; j < kSide; ++j) {
      const float v = 200.0f + static_cast<float>((i * 7 + j * 13) % 100000) * 0.01f;
      const auto r = std::to_chars(field, field + sizeof field, v, std::chars_format::fixed, 2);
      line += ' ';
      line.append(field, r.ptr);
    }
    line += '\n';
    out << line;
  }
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zal-bench-r2s-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = tmpl;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  write_raster("dem.r2s");
  const double mb = static_cast<double>(std::filesystem::file_size("dem.r2s")) / 1.0e6;

  double best = 1.0e30;
  float check = 0.0f;
  for (int k = 0; k < 3; ++k) {
    std::istringstream in;
    std::ostringstream echo;
    recio::Console con(in, echo);
    recio::Channels ch;
    zal::Store s;
    const auto start = Clock::now();
    try {
      zal::read_r2s_beta(s, con, ch, 99, "dem.r2s");
    } catch (const recio::StopRun& stop) {
      std::fprintf(stderr, "%s\n", stop.text.c_str());
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    check = s.inarray(kSide, kSide);
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);

  std::printf("r2s reader, %d x %d dem.r2s (%.1f MB): %.3f s, %.1f MB/s (last value %.2f)\n", kSide, kSide, mb, best,
              mb / best, static_cast<double>(check));
  return 0;
}
