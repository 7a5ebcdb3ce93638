/*
 * Escapes control bytes for display: write_shown() passes runs of plain text straight through and
 * hands shown_text() one byte at a time.
 */
#include "io/shown_text.hpp"

#include <algorithm>
#include <ostream>

namespace recio {

std::string shown_text(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    if (!is_control_byte(c)) {
      shown += c;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    shown += "\\x";
    // High half first: byte 0x1b gives digits 1 and b, shown as \x1b.
    shown += kHex[b >> 4];
    shown += kHex[b & 0xf];
  }
  return shown;
}

void write_shown(std::ostream& out, std::string_view text) {
  const auto escaped = [](char c) { return c != '\n' && is_control_byte(c); };
  while (!text.empty()) {
    const auto at = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), escaped) - text.begin());
    out.write(text.data(), static_cast<std::streamsize>(at));
    // Needed before remove_prefix(), since at + 1 would then exceed the text's length.
    if (at == text.size()) return;
    const std::string shown = shown_text(text.substr(at, 1));
    out.write(shown.data(), static_cast<std::streamsize>(shown.size()));
    text.remove_prefix(at + 1);
  }
}

}  // namespace recio
