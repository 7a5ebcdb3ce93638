#pragma once
// Text of a declared length, blank-padded, as the files of the suite carry it:
// assigning cuts a longer value and pads a shorter one with blanks, and a
// comparison with a shorter literal holds when the rest is blank.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace recio {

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
  static std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  std::array<char, N> chars_;
};

}  // namespace recio
