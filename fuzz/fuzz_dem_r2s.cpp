// dem.r2s, read by the r2s reader for the terrain aggregation, beside a good
// map file whose answers ask for the elevation grids.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"zal_responses.txt", responses("basin.map", false, true)},
      {"basin.map", fixture("nca_dem/basin.map")},
  };
  return run_input("dem.r2s", data, size, companions);
}
