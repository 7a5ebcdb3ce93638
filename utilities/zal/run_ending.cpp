// The closing lines of a run that went through every step.
#include "run.hpp"

namespace zal {

void run_ending(Run& run) {
  Console& con = run.con;
  const std::int32_t errors = run.v.no_errors;
  con.say();
  for (int i = 0; i < 3; ++i)
    con.say(recio::FreeLine() << "No. of errors found in the map file = " << errors);
  con.say();
  if (errors != 0) {
    for (int i = 0; i < 3; ++i) con.say(" ********* please check the zal_info.txt file **********");
    con.say();
  } else {
    con.say("new_shd.r2c has been written");
    con.say("Please rename new_shd.r2c or replace the zalm_shd.r2c ");
    con.say();
  }
  recio::stop(" Normal ending", 0);
}

}  // namespace zal
