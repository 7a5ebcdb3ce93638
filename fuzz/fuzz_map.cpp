// The map file reader: the keyword header and the grid blocks, in free format
// or fixed columns, with nca.r2s and dem.r2s beside it so that the geometry
// the header gives also meets the raster readers.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"zal_responses.txt", responses("fuzz.map", true, true)},
      {"nca.r2s", fixture("nca_dem/nca.r2s")},
      {"dem.r2s", fixture("nca_dem/dem.r2s")},
  };
  return run_input("fuzz.map", data, size, companions);
}
