#include "io/console.hpp"

#include <ostream>
#include <string>

#include "io/stop.hpp"

namespace recio {

Console::Console(std::istream& in, std::ostream& out) : out_(out), source_(in), reader_(source_) {}

void Console::say(std::string_view text) {
  out_.put(' ');
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.put('\n');
}

void Console::raw(std::string_view line) {
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
}

void Console::flush() { out_.flush(); }

void Console::pause(std::string_view text) {
  say(text);
  flush();
  (void)source_.next();  // Enter, or the end of input: either way the run goes on
}

void Console::prompt(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  flush();
  (void)source_.next();
}

void Console::no_answer(std::string_view what) {
  stop("no answer for " + std::string(what) + " on standard input");
}

void Console::ask(std::string_view what, std::span<const Target> targets) {
  flush();
  const ReadResult r = reader_.read(targets);
  if (r.status == Status::end) no_answer(what);
  if (!r) {
    std::string text = "invalid answer for " + std::string(what) + " on standard input line " +
                       std::to_string(r.line) + ": " + std::string(r.reason());
    if (!r.token.empty()) text += ", found \"" + r.token + "\"";
    stop(text);
  }
}

}  // namespace recio
