#pragma once
// Ending the run. A stop writes its text as one line and ends the run at once;
// it is thrown so that the run frame can flush and close every file first.
// Exit status: 0 for the normal endings, 1 for every other stop.
//
// Many stop texts only name the place in the run ("Program aborted @ 212");
// the line that says what was wrong (the file, line, cell or value and what
// was expected) is said on the console just before. That line travels with
// the stop as its reason, so the run frame can write it to standard error
// too: a run whose standard output goes to a file still shows why it stopped.
#include <cstring>
#include <string>
#include <string_view>

namespace recio {

struct StopRun {
  std::string text;
  int status = 1;
  std::string reason{};  // empty when the text says it all
};

[[noreturn]] inline void stop(std::string_view text, int status = 1) {
  throw StopRun{std::string(text), status};
}

// `text` followed by the system's reason for `error`: "new_shd.r2c could not
// be opened for writing: Permission denied".
inline std::string with_system_reason(std::string text, int error) {
  text += ": ";
  text += std::strerror(error);
  return text;
}

// A failing stop whose text does not say what was wrong: `reason` does.
[[noreturn]] inline void stop_because(std::string_view reason, std::string_view text) {
  throw StopRun{std::string(text), 1, std::string(reason)};
}

}  // namespace recio
