#pragma once
// Text read from an input, as a message shows it. Values, lines and file names
// of the inputs are echoed on the console and on standard error, so a byte
// that a terminal takes as a command is shown escaped, as \xNN: the control
// bytes below 0x20 except tab, and DEL (0x7f). Every other byte is shown as
// it is: tab, printable ASCII, and bytes from 0x80 up (the letters of UTF-8
// and other encodings).
#include <iosfwd>
#include <string>
#include <string_view>

namespace recio {

// True for a byte that shown_text() escapes.
constexpr bool is_control_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && b != '\t') || b == 0x7f;
}

std::string shown_text(std::string_view bytes);

// Writes `text` to `out` as shown_text() shows it, but with its line feeds
// kept: for the console and standard error, which take whole records, some
// of several lines. Text without a control byte is written as it is.
void write_shown(std::ostream& out, std::string_view text);

}  // namespace recio
