#pragma once
// The local date and time of the run as the zero-padded texts that output
// headers show, and the creation record of grid-file headers.
#include <string>

namespace recio {

struct ClockTexts {
  std::string year;         // 4 digits
  std::string month, day;   // 2 digits each
  std::string hour, minute, second;
};
ClockTexts read_clock();

// ":CreationDate       yyyy-mm-dd  hh:mm", layout (A20,A4,'-',A2,'-',A2,2X,A2,':',A2).
std::string creation_date_record();

}  // namespace recio
