#pragma once
// The console: line output, pauses and questions over an input and an output
// stream, so that tests drive the program with scripted input.
//
// Output lines written with say() are free-format records: one blank, then
// the text. Every line is written through recio::write_shown: a control byte
// that an echoed input holds (a name, a value, a line of a file) is shown as
// \xNN and never reaches the terminal as a command. A pause writes its text
// and waits for Enter; at the end of input it goes on. A question reads its
// answer in free format; at the end of input it stops the run with a message
// naming the question, so a run without answers never loops.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "io/recio.hpp"

namespace recio {

class Console {
 public:
  Console(std::istream& in, std::ostream& out);

  // One free-format record holding `text`: " " + text. say() alone writes an empty line.
  void say(std::string_view text);
  void say() { raw(""); }
  void say(const FreeLine& line) { raw(line.str()); }
  // A line written exactly as given (a record with a layout, a stop text).
  void raw(std::string_view line);

  // Writes `text` and waits for Enter; the rest of the line is ignored.
  void pause(std::string_view text);
  // Writes `text` exactly as given, without ending the line, and waits for
  // Enter on that line; the typed line is ignored. At the end of input the
  // run goes on, as after a pause.
  void prompt(std::string_view text);

  // Reads the answer to the question `what` in free format into `targets`.
  // End of input, or an answer that does not convert (a quote not closed on
  // its line among them), stops the run with a message naming the question
  // and the line: asking again would shift every later scripted answer by
  // one. Gives the read's result (its line, a slash).
  ReadResult ask(std::string_view what, std::span<const Target> targets);

  void flush();

 private:
  [[noreturn]] void no_answer(std::string_view what);

  std::ostream& out_;
  LineSource source_;
  ListReader reader_;
};

}  // namespace recio
