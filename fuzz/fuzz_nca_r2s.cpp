// nca.r2s, the raster of non-contributing areas, read by non_ca beside a good
// map file whose answers ask for it.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"zal_responses.txt", responses("basin.map", true, false)},
      {"basin.map", fixture("nca_dem/basin.map")},
  };
  return run_input("nca.r2s", data, size, companions);
}
