// Output fields (I, F, E, G, A) and the free-format output record.
//
// A field is written in place, from its right end into blanks already there.
// Reals are rounded once, on their exact binary value, ties to even, and a
// negative value that rounds to zero keeps its sign ("-0.00"). Where the
// rounding can be done exactly in a double (a float times 10^p, p from 0 to
// 12, stays exact: 24 bits of mantissa times 5^p fit in 53) it is done so and
// the digits come from integer arithmetic; elsewhere (very large or very small
// values) std::to_chars with a fixed precision gives them, with the same
// rounding.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "io/fields_in_place.hpp"
#include "io/recio.hpp"

namespace recio {

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                         1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
                         1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38};

constexpr std::uint64_t kPowers[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of n (1 for 0).
int digit_count(std::uint64_t n) {
  const int t = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;  // log10(n), or one more
  return n == 0 ? 1 : t - (n < kPowers[t]) + 1;
}

// Writes the `count` lowest decimal digits of n, leading zeros included, so
// that they end just before `end`, and leaves in n the digits before them:
// the divisions are by constants, which the compiler turns into products.
// Returns where the digits begin. The number is worked in a local, stored
// back once: a store through a char pointer may touch any object, so working
// on n itself would reload it from memory after every digit pair.
inline char* digits_before(char* end, std::uint64_t& n, int count) {
  std::uint64_t v = n;
  char* p = end;
  for (; count >= 2; count -= 2) {
    const std::uint64_t q = v / 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v - q * 100), 2);
    v = q;
  }
  if (count == 1) {
    const std::uint64_t q = v / 10;
    *--p = static_cast<char>('0' + (v - q * 10));
    v = q;
  }
  n = v;
  return p;
}

// Appends w blanks for a field and returns where the field begins.
char* blank_field(std::string& out, int w) {
  const std::size_t at = out.size();
  out.append(static_cast<std::size_t>(w), ' ');
  return out.data() + at;
}

void stars(char* field, int w) { std::memset(field, '*', static_cast<std::size_t>(w)); }

// A text right-justified in the field, or stars when it does not fit.
void place(char* field, int w, std::string_view text) {
  if (static_cast<int>(text.size()) > w) return stars(field, w);
  std::memcpy(field + w - static_cast<int>(text.size()), text.data(), text.size());
}

// Infinity and NaN in a numeric field: the long word where it fits.
void nonfinite(char* field, int w, float v) {
  if (std::isnan(v)) return place(field, w, "NaN");
  if (v > 0) return place(field, w, w >= 8 ? "Infinity" : "Inf");
  place(field, w, w >= 9 ? "-Infinity" : "-Inf");
}

// |v| x 10^p rounded to a whole number, ties to even, where the product is
// exact in a double: p from 0 to 12 and the product below 10^15 (< 2^52), so
// that adding and taking away 2^52 rounds it as the hardware rounds.
bool scaled_whole(float v, int p, std::uint64_t& n) {
  if (p < 0 || p > 12) return false;
  const double x = std::fabs(static_cast<double>(v)) * kPow10[p];
  if (!(x < 1e15)) return false;
  n = static_cast<std::uint64_t>((x + 0x1p52) - 0x1p52);
  return true;
}

// A value rounded to `count` significant digits: the digits as a whole
// number (count of them; 0 for zero), the sign, and the decimal exponent of
// the first digit (d.ddd x 10^exp; 0 for zero).
struct Significant {
  std::uint64_t digits = 0;
  int count = 0;
  int exp = 0;
  bool neg = false;
};

// From std::to_chars in scientific form: values too large or too small for
// scaled_whole, and subnormal ones.
Significant significant_from_chars(float v, int count) {
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, count - 1);
  Significant s;
  s.count = count;
  s.neg = std::signbit(v);
  const char* p = buf + (s.neg ? 1 : 0);
  for (; *p != 'e'; ++p)
    if (*p != '.') s.digits = s.digits * 10 + static_cast<std::uint64_t>(*p - '0');
  ++p;  // 'e'
  const bool minus = *p == '-';
  for (++p; p < r.ptr; ++p) s.exp = s.exp * 10 + (*p - '0');
  if (minus) s.exp = -s.exp;
  return s;
}

Significant significant(float v, int count) {
  Significant s;
  s.count = count;
  s.neg = std::signbit(v);
  if (v == 0) return s;
  const int biased = static_cast<int>((std::bit_cast<std::uint32_t>(v) >> 23) & 0xff);
  if (biased == 0) return significant_from_chars(v, count);
  // |v| lies in [2^e2, 2^(e2+1)): its first digit's exponent is k or k + 1.
  const int e2 = biased - 127;
  const int k = (e2 * 1233) >> 12;  // floor(e2 log10 2)
  if (!scaled_whole(v, count - 1 - k, s.digits)) return significant_from_chars(v, count);
  s.exp = k;
  if (s.digits >= kPowers[count]) {
    // Rounded at the next digit up, from the exact value again.
    if (!scaled_whole(v, count - 2 - k, s.digits)) return significant_from_chars(v, count);
    s.exp = k + 1;
  }
  return s;
}

// The fixed form of rounded digits: `before` of them before the point (0:
// "0." or "."), the rest after it. The 0 before the point only if it fits.
void fixed_digits(char* field, int w, const Significant& s, int before) {
  const int after = s.count - before;
  const bool zero = before == 0;
  int length = (s.neg ? 1 : 0) + (zero ? 1 : before) + 1 + after;
  const bool drop_zero = zero && length > w;
  if (drop_zero) --length;
  if (length > w) return stars(field, w);
  std::uint64_t n = s.digits;
  char* p = digits_before(field + w, n, after);
  *--p = '.';
  if (!drop_zero) p = digits_before(p, n, zero ? 1 : before);  // n: the digits before the point, or 0
  if (s.neg) *--p = '-';
}

// "E+dd" (or "+ddd" where the exponent has three digits) just before `end`.
char* exponent_before(char* end, int e) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(e < 0 ? -e : e);
  char* p = end;
  if (magnitude > 99) {
    p = digits_before(p, magnitude, 3);
    *--p = e < 0 ? '-' : '+';
    return p;
  }
  p = digits_before(p, magnitude, 2);
  *--p = e < 0 ? '-' : '+';
  *--p = 'E';
  return p;
}

// Ew.d from rounded digits: 0.ddd, E, the exponent; the 0 only if it fits.
void e_digits(char* field, int w, const Significant& s, bool is_zero) {
  const int e = is_zero ? 0 : s.exp + 1;  // 0.ddd form
  int length = (s.neg ? 1 : 0) + 2 + s.count + 4;
  const bool drop_zero = length > w;
  if (drop_zero) --length;
  if (length > w) return stars(field, w);
  char* p = exponent_before(field + w, e);
  std::uint64_t n = s.digits;
  p = digits_before(p, n, s.count);
  *--p = '.';
  if (!drop_zero) *--p = '0';
  if (s.neg) *--p = '-';
}

// Whether Gw.d writes v, rounded to the d digits of s, in its F form.
bool in_f_form(float v, const Significant& s, int d) { return v == 0 || (s.exp >= -1 && s.exp < d); }

// Fw.d of a value whose |v| x 10^d rounds to n: the digits of its whole part
// before the point (a 0 when it is 0, only if it fits), then d decimals. A
// value too wide for the field turns to stars.
void f_digits(char* field, int w, int d, std::uint64_t n, bool neg) {
  const bool zero = n < kPowers[d];
  const int before = zero ? 1 : digit_count(n) - d;
  int length = (neg ? 1 : 0) + before + 1 + d;
  const bool drop_zero = zero && length > w;
  if (drop_zero) --length;
  if (length > w) return stars(field, w);
  char* p = digits_before(field + w, n, d);
  *--p = '.';
  if (!drop_zero) p = digits_before(p, n, before);
  if (neg) *--p = '-';
}

// Fw.d through std::to_chars: huge values, which need up to 39 digits before
// the point, and more decimals than scaled_whole takes.
void f_from_chars(char* field, float v, int w, int d) {
  char buf[192];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, d);
  if (r.ec != std::errc()) return stars(field, w);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  // Drop the 0 of "0.xxx" / "-0.xxx" when it is the only thing that does not fit.
  const std::size_t z = text[0] == '-' ? 1 : 0;
  if (static_cast<int>(text.size()) > w && text.size() > z + 1 && text[z] == '0' && text[z + 1] == '.') {
    std::memmove(buf + z, buf + z + 1, text.size() - z - 1);
    text.remove_suffix(1);
  }
  place(field, w, text);
}

}  // namespace

namespace in_place {

void i_field(char* field, std::int32_t v, int w) {
  std::uint64_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  const int digits = digit_count(magnitude);
  if (digits + (v < 0 ? 1 : 0) > w) return stars(field, w);
  char* p = digits_before(field + w, magnitude, digits);
  if (v < 0) p[-1] = '-';
}

void f_field(char* field, float v, int w, int d) {
  std::uint64_t n;
  if (scaled_whole(v, d, n)) return f_digits(field, w, d, n, std::signbit(v));
  if (!std::isfinite(v)) return nonfinite(field, w, v);
  // At least w digits before the point never fit; this also spares to_chars
  // writing the 39 digits of a huge float.
  if (w <= 38 && std::fabs(static_cast<double>(v)) >= kPow10[w]) return stars(field, w);
  f_from_chars(field, v, w, d);
}

void e_field(char* field, float v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(field, w, v);
  if (d < 1 || d > 15) return stars(field, w);
  e_digits(field, w, significant(v, d), v == 0);
}

// G: zero as F(w-4).(d-1); else rounded to d significant digits first, and
// that value N picks the form: 0.1 <= N < 10^d in F(w-4) with d digits and
// four blanks after, any other in Ew.d.
void g_field(char* field, float v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(field, w, v);
  if (d < 1 || d > 15) return stars(field, w);
  const Significant s = significant(v, d);
  if (!in_f_form(v, s, d)) return e_digits(field, w, s, false);
  fixed_digits(field, w - 4, s, v == 0 ? 1 : s.exp + 1);
}

void a_field(char* field, std::string_view s, int w) {
  const std::size_t n = std::min(s.size(), static_cast<std::size_t>(w));
  std::memcpy(field + (static_cast<std::size_t>(w) - n), s.data(), n);
}

}  // namespace in_place

void put_i(std::string& out, std::int32_t v, int w) {
  if (w > 0) in_place::i_field(blank_field(out, w), v, w);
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
  if (w > 0) in_place::f_field(blank_field(out, w), v, w, d);
}

void put_e(std::string& out, float v, int w, int d) {
  if (w > 0) in_place::e_field(blank_field(out, w), v, w, d);
}

void put_g(std::string& out, float v, int w, int d) {
  if (w > 4) return in_place::g_field(blank_field(out, w), v, w, d);
  // Narrower than the four blanks that follow the F form: a value of that
  // form leaves only the blanks; any other is written as Ew.d writes it.
  if (std::isfinite(v) && d >= 1 && d <= 15 && in_f_form(v, significant(v, d), d))
    out.append(4, ' ');
  else
    put_e(out, v, w, d);
}

void put_a(std::string& out, std::string_view s, int w) {
  if (w < 0) return out.append(s), void();
  if (w > 0) in_place::a_field(blank_field(out, w), s, w);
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

// A number's blank and its w columns, made at once; where the field begins.
char* FreeLine::number_field(int w) {
  after_text_ = false;
  return blank_field(line_, w + 1) + 1;
}

FreeLine& FreeLine::operator<<(std::int32_t v) {
  in_place::i_field(number_field(11), v, 11);
  return *this;
}

FreeLine& FreeLine::operator<<(std::int16_t v) {
  in_place::i_field(number_field(6), v, 6);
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
  char* field = number_field(16);
  if (!std::isfinite(v)) {
    nonfinite(field, 16, v);
    return *this;
  }
  if (v == 0) {
    in_place::f_field(field, v, 12, 8);
    return *this;
  }
  const Significant s = significant(v, 9);
  if (s.exp >= -1 && s.exp <= 8) {
    fixed_digits(field, 12, s, s.exp + 1);
    return *this;
  }
  char* p = exponent_before(field + 16, s.exp);
  std::uint64_t n = s.digits;
  p = digits_before(p, n, s.count - 1);
  *--p = '.';
  *--p = static_cast<char>('0' + n);  // the first digit
  if (s.neg) *--p = '-';
  return *this;
}

}  // namespace recio
