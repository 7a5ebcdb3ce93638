/*
 * Shows text to the user and reads replies from one input source, which pauses, prompts and
 * questions share. Output may wait in the stream until a flush, so one comes before every read.
 * Input that ends stops the run in a question, but lets it go on after a pause or prompt.
 */
#include "io/console.hpp"

#include <ostream>
#include <string>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

Console::Console(std::istream& in, std::ostream& out) : out_(out), source_(in), reader_(source_) {}

void Console::say(std::string_view text) {
  out_.put(' ');
  write_shown(out_, text);
  out_.put('\n');
}

void Console::raw(std::string_view line) {
  write_shown(out_, line);
  out_.put('\n');
}

void Console::flush() { out_.flush(); }

void Console::pause(std::string_view text) {
  say(text);
  flush();
  (void)source_.next();  // Enter, or the end of input: either way the run goes on
}

void Console::prompt(std::string_view text) {
  write_shown(out_, text);
  flush();
  (void)source_.next();
}

void Console::no_answer(std::string_view what) {
  stop("no answer for " + std::string(what) + " on standard input");
}

ReadResult Console::ask(std::string_view what, std::span<const Target> targets) {
  flush();
  const ReadResult r = reader_.read(targets);
  if (r.status == Status::end) no_answer(what);
  // Tested before the general failure below, so that an open quote gets its own message instead of
  // the reader's reason and token.
  if (r.fault == Fault::unclosed_quote)
    stop("standard input line " + std::to_string(r.line) + ": " + unclosed_quote(what));
  if (!r) {
    std::string text = "invalid answer for " + std::string(what) + " on standard input line " +
                       std::to_string(r.line) + ": " + std::string(r.reason());
    if (!r.token.empty()) text += ", found \"" + shown_text(r.token) + "\"";
    stop(text);
  }
  return r;
}

}  // namespace recio
