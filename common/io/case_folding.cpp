#include "io/case_folding.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace recio {

namespace {

// Code points first, first + step, ... last fold to themselves + delta.
struct Run {
  char32_t first;
  char32_t last;
  std::int32_t step;
  std::int32_t delta;
  bool holds(char32_t c) const { return c >= first && c <= last && (c - first) % static_cast<char32_t>(step) == 0; }
};

constexpr Run kRuns[] = {
#include "io/case_folding_table.inc"
};

// The code point at the start of `text`, and its length in bytes; a length
// of 0 where the bytes there are not valid UTF-8 (a byte out of place, an
// overlong form, a surrogate, past U+10FFFF).
struct Decoded {
  char32_t c = 0;
  std::size_t length = 0;
};
Decoded decoded(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {};
    c = (c << 6) | (byte(k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The first code point that folds to `c`; `c` itself when none does. The
// runs are sorted and apart, so the first run that holds one holds the first.
char32_t first_folding_to(char32_t c) {
  for (const Run& run : kRuns) {
    const char32_t from = static_cast<char32_t>(static_cast<std::int64_t>(c) - run.delta);
    if (run.holds(from)) return from;
  }
  return c;
}

// `name` with `change` applied to each code point; bytes that are not valid
// UTF-8 pass unchanged.
template <typename Change>
std::string each_code_point(std::string_view name, Change change) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    const Decoded d = decoded(name);
    if (d.length == 0) {
      out += name.front();
      name.remove_prefix(1);
      continue;
    }
    append_utf8(out, change(d.c));
    name.remove_prefix(d.length);
  }
  return out;
}

}  // namespace

char32_t folded_code_point(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  const Run* after = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                                      [](char32_t code, const Run& run) { return code < run.first; });
  if (after == std::begin(kRuns)) return c;
  const Run& run = *std::prev(after);
  return run.holds(c) ? static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta) : c;
}

std::string folded(std::string_view name) { return each_code_point(name, folded_code_point); }

std::string swapped_case(std::string_view name, bool ascii_only) {
  if (ascii_only) {
    std::string swapped(name);
    for (char& c : swapped) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    }
    return swapped;
  }
  return each_code_point(name, [](char32_t c) {
    const char32_t lower = folded_code_point(c);
    return lower != c ? lower : first_folding_to(c);
  });
}

}  // namespace recio
