// The set-up questions and the pauses: the input is standard input to a whole
// run in a folder without zal_responses.txt, so every answer is asked for on
// the console. Beside it: the demo watershed and its keyword parameter file,
// and the small watershed that has nca.r2s and dem.r2s, so that the answers
// can reach the non-contributing-area choices and the elevation grids.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"demo.map", example("demo/demo.map")},
      {"demo.csv", fixture("params/demo.csv")},
      {"ddsflg_override.txt", "0\n"},
      {"basin.map", fixture("nca_dem/basin.map")},
      {"nca.r2s", fixture("nca_dem/nca.r2s")},
      {"dem.r2s", fixture("nca_dem/dem.r2s")},
  };
  return run_answers(data, size, companions);
}
