// The snow depletion curve file (rdsdc), called as a program of the suite
// would: two land-cover classes, the run log open. The caller then reads a
// second, good file (the fixture's three points a class), so that tables
// sized by the first file are grown and reused.
#include "fuzz_run.hpp"
#include "parameters/legacy_caller.hpp"
#include "parameters/snow_curves.hpp"

namespace {

void call_rdsdc(zal::Run& run) {
  zal::Store& s = run.s;
  zal::allocate_area12(s);
  testing_zal::set_up_legacy_caller(s);
  s.classcount = 2;
  run.ch.open_write(zal::channel::run_log, "zal_info.txt");
  s.fln_at(13) = "basin.sdc";
  zal::rdsdc(s, run.con, run.ch);
  s.fln_at(13) = "second.sdc";
  zal::rdsdc(s, run.con, run.ch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {{"second.sdc", fixture("legacy/basin.sdc")}};
  return run_reader("basin.sdc", data, size, companions, call_rdsdc);
}
