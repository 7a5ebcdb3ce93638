#include "io/shown_text.hpp"

namespace recio {

std::string shown_text(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += kHex[b >> 4];
    shown += kHex[b & 0xf];
  }
  return shown;
}

}  // namespace recio
