#pragma once
// What the two parameter file writers share: the echo heading of the run log, keyword fields padded to their
// columns, class names, itype from its real copy, and the test that a table holds the entries a line will read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/channels.hpp"
#include "store/store.hpp"

namespace zal::parwrite {

inline constexpr int kRunLog = 51;

// Three records to the run log: an empty line, "echo the parameter file fln="
// with fln(2) over all its 256 characters (whole when longer), an empty line.
void echo_heading(const Store& s, recio::Channels& ch);

// `text` followed by blanks up to `width` columns (a longer text as it is).
inline void put_keyword(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// Characters of a label or comment table entry; a byte never set (zero)
// is written as a blank.
template <std::size_t N>
void put_entry(std::string& out, const std::array<char, N>& entry) {
  for (const char c : entry) out += c == '\0' ? ' ' : c;
}

// A class or river-class name as its 10-column field: as stored when the
// keyword reader takes it back bare; quoted, with inner apostrophes doubled,
// when it holds a blank, a comma, a slash or an apostrophe, begins with a
// double quote, or begins like a repeat count ("2*x"). A quoted name is
// padded with blanks to 10 columns and may run past them. An all-blank name
// stays 10 blanks.
void put_name(std::string& out, const Text10& name);

// itype_real truncated toward zero, as the writers set itype from it; a
// value whose truncation lies outside the 32-bit range (or that is not a
// number) stops the run, naming the writer.
std::int32_t itype_of(float itype_real, std::string_view writer);

// Stops the run when a table holds fewer than `count` entries: the writer
// would read past its end.
void need_entries(std::string_view writer, std::string_view table, std::size_t have, std::int32_t count);

}  // namespace zal::parwrite
