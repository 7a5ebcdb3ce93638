// The set-up answers in zal_responses.txt, beside two good map files and the
// rasters, so that the answers can name either map and switch either raster on.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"basin.map", fixture("nca_dem/basin.map")},
      {"demo.map", example("demo/demo.map")},
      {"nca.r2s", fixture("nca_dem/nca.r2s")},
      {"dem.r2s", fixture("nca_dem/dem.r2s")},
  };
  return run_input("zal_responses.txt", data, size, companions);
}
