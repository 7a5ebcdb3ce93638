#pragma once
// Ending the run. A stop writes its text as one line and ends the run at once;
// it is thrown so that the run frame can flush and close every file first.
// Exit status: 0 for the normal endings, 1 for every other stop.
#include <string>
#include <string_view>

namespace recio {

struct StopRun {
  std::string text;
  int status = 1;
};

[[noreturn]] inline void stop(std::string_view text, int status = 1) {
  throw StopRun{std::string(text), status};
}

}  // namespace recio
