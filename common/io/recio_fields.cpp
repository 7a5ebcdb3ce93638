// Output fields (I, F, E, G, A) and the free-format output record.
//
// The digits of reals come from std::to_chars with a fixed precision: that
// rounds the exact binary value, ties to even, and keeps the sign of a
// negative value that rounds to zero. E and G are assembled from the
// scientific digits so that a value is rounded once only.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "io/recio.hpp"

namespace recio {

namespace {

void stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

void right(std::string& out, std::string_view s, int w) {
  if (static_cast<int>(s.size()) > w) {
    stars(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out.append(s);
}

// Infinity and NaN in a numeric field: the long word where it fits.
void put_nonfinite(std::string& out, float v, int w) {
  if (std::isnan(v)) {
    right(out, "NaN", w);
  } else if (v > 0) {
    right(out, w >= 8 ? "Infinity" : "Inf", w);
  } else {
    right(out, w >= 9 ? "-Infinity" : "-Inf", w);
  }
}

// The value rounded to `digits` significant digits: the digits, the sign and
// the decimal exponent of the first digit (d.ddd x 10^exp). Zero has exp 0.
struct Sci {
  char digits[16];
  int count = 0;
  int exp = 0;
  bool neg = false;
};

Sci scientific(float v, int digits) {
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  Sci s;
  const char* p = buf;
  if (*p == '-') {
    s.neg = true;
    ++p;
  }
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') s.digits[s.count++] = *p;
    ++p;
  }
  ++p;  // 'e'
  int e = 0;
  std::from_chars(*p == '+' ? p + 1 : p, r.ptr, e);
  s.exp = e;
  return s;
}

void append_exponent(char*& p, int e) {
  if (e < -99 || e > 99) {  // no room for the letter: sign and three digits
    *p++ = e < 0 ? '-' : '+';
    e = e < 0 ? -e : e;
    *p++ = static_cast<char>('0' + e / 100);
    e %= 100;
  } else {
    *p++ = 'E';
    *p++ = e < 0 ? '-' : '+';
    e = e < 0 ? -e : e;
  }
  *p++ = static_cast<char>('0' + e / 10);
  *p++ = static_cast<char>('0' + e % 10);
}

// The fixed form of a value already rounded to the digits in `s`: `before`
// digits before the point (0: "0." or "."), the rest after it.
void fixed_from_digits(std::string& out, const Sci& s, int before, int w) {
  char buf[64];
  char* p = buf;
  if (s.neg) *p++ = '-';
  char* zero = nullptr;
  if (before <= 0) {
    zero = p;
    *p++ = '0';
  } else {
    for (int k = 0; k < before; ++k) *p++ = k < s.count ? s.digits[k] : '0';
  }
  *p++ = '.';
  for (int k = before > 0 ? before : 0; k < s.count; ++k) *p++ = s.digits[k];
  std::string_view text(buf, static_cast<std::size_t>(p - buf));
  if (zero && static_cast<int>(text.size()) > w) {  // the 0 before the point only if it fits
    std::memmove(zero, zero + 1, static_cast<std::size_t>(p - zero - 1));
    text.remove_suffix(1);
  }
  right(out, text, w);
}

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                         1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
                         1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38};

}  // namespace

void put_i(std::string& out, std::int32_t v, int w) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  right(out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), w);
}

std::optional<std::int32_t> whole_part(float v) {
  // -2^31 is the lowest 32-bit integer; 2^31, the first real past the
  // highest, cuts to an integer outside the range.
  if (!(-2147483648.0f <= v && v < 2147483648.0f)) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::int32_t whole_part_held(float v) {
  if (const std::optional<std::int32_t> whole = whole_part(v)) return *whole;
  return v < 0.0f ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
}

std::string real_text(float v) {
  char buf[64];
  const float a = std::fabs(v);
  const bool plain = a == 0.0f || (a >= 1.0e-4f && a < 1.0e16f);
  const auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, static_cast<std::size_t>(r.ptr - buf));
}

void put_f(std::string& out, float v, int w, int d) {
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  // At least w digits before the point never fit; this also spares to_chars
  // writing the 39 digits of a huge float.
  if (w <= 38 && std::fabs(static_cast<double>(v)) >= kPow10[w]) {
    stars(out, w);
    return;
  }
  char buf[192];
  char* end = nullptr;
  const double scaled = std::fabs(static_cast<double>(v)) * kPow10[d <= 12 ? d : 0];
  if (d <= 12 && scaled < 1e15) {
    // Fast path: a float times 10^d (d <= 12) is exact in a double (24 bits of
    // mantissa times 5^d fit in 53), so rounding it to an integer, ties to
    // even, gives exactly the digits to_chars would.
    char digits[24];
    const auto n = static_cast<std::uint64_t>(std::nearbyint(scaled));
    const int len = static_cast<int>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    char* p = buf;
    if (std::signbit(v)) *p++ = '-';
    if (len > d) {
      std::memcpy(p, digits, static_cast<std::size_t>(len - d));
      p += len - d;
    } else {
      *p++ = '0';
    }
    *p++ = '.';
    for (int k = d; k > 0; --k) *p++ = k > len ? '0' : digits[len - k];
    end = p;
  } else {
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, d);
    if (r.ec != std::errc()) {
      stars(out, w);
      return;
    }
    end = r.ptr;
    if (d == 0) *end++ = '.';
  }
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (static_cast<int>(text.size()) > w) {
    // Drop the 0 of "0.xxx" / "-0.xxx" when it is the only thing that does not fit.
    const std::size_t z = text[0] == '-' ? 1 : 0;
    if (text.size() > z + 1 && text[z] == '0' && text[z + 1] == '.') {
      std::memmove(buf + z, buf + z + 1, text.size() - z - 1);
      text.remove_suffix(1);
    }
  }
  right(out, text, w);
}

void put_e(std::string& out, float v, int w, int d) {
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  if (d < 1 || d > 15) {
    stars(out, w);
    return;
  }
  const Sci s = scientific(v, d);
  const int e = v == 0 ? 0 : s.exp + 1;  // 0.ddd form
  char buf[48];
  char* p = buf;
  if (s.neg) *p++ = '-';
  char* zero = p;
  *p++ = '0';
  *p++ = '.';
  for (int k = 0; k < s.count; ++k) *p++ = s.digits[k];
  append_exponent(p, e);
  std::string_view text(buf, static_cast<std::size_t>(p - buf));
  if (static_cast<int>(text.size()) > w) {  // the 0 only if it fits
    std::memmove(zero, zero + 1, static_cast<std::size_t>(p - zero - 1));
    text.remove_suffix(1);
  }
  right(out, text, w);
}

void put_g(std::string& out, float v, int w, int d) {
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  if (d < 1 || d > 15) {
    stars(out, w);
    return;
  }
  // Rounded to d significant digits first; that value N picks the form.
  const Sci s = scientific(v, d);
  const int fw = w - 4;  // the F form leaves room for the blanks of an exponent
  if (v == 0) {
    fixed_from_digits(out, s, 1, fw);  // F(w-4).(d-1): d zeros, one before the point
    out.append(4, ' ');
  } else if (s.exp >= -1 && s.exp < d) {  // 0.1 <= N < 10^d
    fixed_from_digits(out, s, s.exp + 1, fw);
    out.append(4, ' ');
  } else {
    put_e(out, v, w, d);
  }
}

void put_a(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
  }
}

// ---------------------------------------------------------------------------

void FreeLine::item(bool is_text) {
  if (!(is_text && after_text_)) line_.push_back(' ');
  after_text_ = is_text;
}

FreeLine& FreeLine::operator<<(std::string_view s) {
  item(true);
  line_.append(s);
  return *this;
}

FreeLine& FreeLine::operator<<(std::int32_t v) {
  item(false);
  put_i(line_, v, 11);
  return *this;
}

FreeLine& FreeLine::operator<<(std::int16_t v) {
  item(false);
  put_i(line_, v, 6);
  return *this;
}

FreeLine& FreeLine::operator<<(bool v) {
  item(false);
  line_.push_back(v ? 'T' : 'F');
  return *this;
}

// Nine significant digits (every float reads back to itself): F12.(9-s) and
// four blanks for 0.1 <= N < 1e9 (s digits before the point), else
// 1.dddddddd E+yy right-justified in 16 columns.
FreeLine& FreeLine::operator<<(float v) {
  item(false);
  if (!std::isfinite(v)) {
    put_nonfinite(line_, v, 16);
    return *this;
  }
  if (v == 0) {
    put_f(line_, v, 12, 8);
    line_.append(4, ' ');
    return *this;
  }
  const Sci s = scientific(v, 9);
  if (s.exp >= -1 && s.exp <= 8) {
    fixed_from_digits(line_, s, s.exp + 1, 12);
    line_.append(4, ' ');
    return *this;
  }
  char buf[32];
  char* p = buf;
  if (s.neg) *p++ = '-';
  *p++ = s.digits[0];
  *p++ = '.';
  for (int k = 1; k < s.count; ++k) *p++ = s.digits[k];
  append_exponent(p, s.exp);
  right(line_, std::string_view(buf, static_cast<std::size_t>(p - buf)), 16);
  return *this;
}

}  // namespace recio
