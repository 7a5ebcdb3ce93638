#pragma once
// Text of a declared length, blank-padded, as the files of the suite carry it:
// assigning cuts a longer value and pads a shorter one with blanks, and a
// comparison with a shorter literal holds when the rest is blank. WholeText
// is the same for a value that must never be cut (a file name): it holds a
// longer value whole.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace recio {

// The text without its trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

template <std::size_t N>
class FixedText {
 public:
  FixedText() { chars_.fill(' '); }
  FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose

  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    std::copy_n(s.data(), n, chars_.data());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
  }

  // All N characters, trailing blanks included: what an A edit descriptor sees.
  std::string_view view() const { return {chars_.data(), N}; }
  // The value without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return {chars_.data(), n};
  }
  std::string str() const { return std::string(trimmed()); }

  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }
  static constexpr std::size_t size() { return N; }
  bool blank() const { return trimmed().empty(); }

  // Equal when the shorter side, padded with blanks, matches.
  friend bool operator==(const FixedText& a, std::string_view b) {
    return a.trimmed() == trim_right(b);
  }
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.chars_ == b.chars_; }

 private:
  std::array<char, N> chars_;
};

// Text seen as at least N characters: a shorter value is padded with blanks
// to N, as in FixedText<N>, so an A edit descriptor sees the same bytes; a
// longer one is held and seen whole, never cut. Trailing blanks are not part
// of the value.
template <std::size_t N>
class WholeText {
 public:
  WholeText() : chars_(N, ' ') {}
  WholeText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose

  WholeText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    std::string chars(trim_right(s));  // s may be a view of this text
    if (chars.size() < N) chars.resize(N, ' ');
    chars_.swap(chars);
  }

  // The value padded with blanks to N characters, or whole when longer: what
  // an A edit descriptor of a field of N characters saw, without its cut.
  std::string_view view() const { return chars_; }
  // The value padded to `w` characters (w <= N), or whole when longer: a
  // field of w columns that never cuts the value.
  std::string_view field(std::size_t w) const { return view().substr(0, std::max(std::min(w, N), length())); }
  // The value without its trailing blanks.
  std::string_view trimmed() const { return view().substr(0, length()); }
  std::string str() const { return std::string(trimmed()); }

  char operator[](std::size_t i) const { return chars_[i]; }
  bool blank() const { return trimmed().empty(); }

  friend bool operator==(const WholeText& a, std::string_view b) { return a.trimmed() == trim_right(b); }
  friend bool operator==(const WholeText& a, const WholeText& b) { return a.chars_ == b.chars_; }

 private:
  std::size_t length() const { return trim_right(chars_).size(); }
  std::string chars_;
};

}  // namespace recio
