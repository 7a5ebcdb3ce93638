// The keyword parameter file read by read_par_parser alone, called as the
// basin builder calls it: five land-cover classes (water and impervious
// last), two river classes, four ranked cells of which three take channel
// values, the run log open. An optimisation run (ddsflg 1 or more) finds its
// switch overridden beside it. Several times faster than the whole run of
// par_csv, so the checks after the last section are reached far more often.
#include "fuzz_run.hpp"
#include "parameters/keyword_caller.hpp"
#include "parameters/read_par_parser.hpp"

namespace {

void call_read_par_parser(zal::Run& run) {
  zal::Store& s = run.s;
  zal::allocate_area12(s);
  testing_zal::set_up_keyword_caller(s);
  run.ch.open_write(zal::channel::run_log, "zal_info.txt");
  s.fln_at(2) = "demo.csv";
  zal::read_par_parser(s, run.con, run.ch, zal::channel::par_file, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zal::fuzz;
  static const std::vector<Companion> companions = {{"ddsflg_override.txt", "0\n"}};
  return run_reader("demo.csv", data, size, companions, call_read_par_parser);
}
