// The sectioned parameter file read by position (read_par), called as a
// program of the suite would: four land-cover classes (wetland, water and
// impervious last), two river classes, four ranked cells of which three take
// channel values, the run log open, and every request flag on so that the
// checks they gate run too.
#include "fuzz_run.hpp"
#include "parameters/legacy_caller.hpp"
#include "parameters/positional_reader.hpp"

namespace {

void call_read_par(zal::Run& run) {
  zal::Store& s = run.s;
  zal::allocate_area12(s);
  testing_zal::set_up_legacy_caller(s);
  s.par.keep_iopt = true;
  s.par.a12_check_flag = 'y';
  s.par.wetland_flag = 'y';
  s.par.trcflg = 'y';
  run.ch.open_write(zal::channel::run_log, "zal_info.txt");
  s.fln_at(5) = "basin.par";
  zal::read_par(s, run.con, run.ch, 30, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zal::fuzz::run_reader("basin.par", data, size, {}, call_read_par);
}
