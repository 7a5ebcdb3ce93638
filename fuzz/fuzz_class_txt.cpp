// class_combine.txt, the land-cover class combination table, beside a good
// map file with land-cover blocks. A run that does not read the table yet
// passes it over.
#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {
      {"zal_responses.txt", responses("demo.map", false, false)},
      {"demo.map", example("demo/demo.map")},
  };
  return run_input("class_combine.txt", data, size, companions);
}
