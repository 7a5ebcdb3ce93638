// The keyword parameter file, read by read_par_parser in a whole run of the
// demo watershed (five land-cover classes, two river classes) whose answers
// name it, with its channel parameters spread onto the cells and written. An
// optimisation run (ddsflg 1 or more) finds its switch overridden beside it.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"zal_responses.txt", responses("demo.map", false, false, "demo.csv")},
      {"demo.map", example("demo/demo.map")},
      {"ddsflg_override.txt", "0\n"},
  };
  return run_input("demo.csv", data, size, companions);
}
