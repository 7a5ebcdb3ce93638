// Reading numbers and texts: free format (list input) and fixed columns.
//
// Numbers are checked by hand against the accepted forms and then converted
// with std::from_chars, which rounds correctly straight to float. Its input is
// normalised first: no '+', 'E' for a 'D' or bare-sign exponent, the point
// placed for implied decimals.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "io/recio.hpp"

namespace recio {

namespace {

using Item = Layout::Item;
using Kind = Layout::Item::Kind;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view drop_cr(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

// Characters for a number being assembled; on the stack unless the text is long.
class CharBuf {
 public:
  explicit CharBuf(std::size_t n) {
    if (n > sizeof small_) {
      big_.resize(n);
      p_ = big_.data();
    }
  }
  char* data() { return p_; }

 private:
  char small_[96];
  std::string big_;
  char* p_ = small_;
};

// whole x 10^e, when the whole number is at most 2^24 and e lies from -10 to
// 10: both factors are exact in single precision, so their one product or
// quotient is the nearest float to the value. False otherwise.
bool whole_times_power(std::uint32_t whole, long long e, float& out) {
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  if (whole > (std::uint32_t{1} << 24) || e < -10 || e > 10) return false;
  const auto m = static_cast<float>(whole);
  out = e >= 0 ? m * kPowers[e] : m / kPowers[-e];
  return true;
}

// The value 0.<first><second> x 10^scale, when at most 8 digits make it and
// whole_times_power takes their whole number. False for any other value.
bool exact_in_single(std::string_view first, std::string_view second, long long scale, float& out) {
  const std::size_t digits = first.size() + second.size();
  if (digits > 8) return false;
  std::uint32_t whole = 0;
  for (const char c : first) whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
  for (const char c : second) whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
  return whole_times_power(whole, scale - static_cast<long long>(digits), out);
}

// sign, integer digits, fraction digits and a decimal exponent -> float.
// A value beyond single precision is an error; one below the smallest
// subnormal becomes a zero of the same sign.
//
// The value is 0.<significant digits> x 10^scale, scale being the exponent
// plus the place of the first significant digit, so that a mantissa of any
// length (millions of leading zeros, millions of digits) and an exponent that
// makes up for it read as the nearest float: only the significant digits are
// handed to the conversion, with an exponent it can hold.
Fault real_from_parts(bool neg, std::string_view int_digits, std::string_view frac_digits, long long exp,
                      float& out) {
  std::size_t z = 0;
  while (z < int_digits.size() && int_digits[z] == '0') ++z;
  std::string_view first = int_digits.substr(z);  // the significant digits: `first` then `second`
  std::string_view second = frac_digits;
  long long scale = static_cast<long long>(first.size());
  if (first.empty()) {
    std::size_t f = 0;
    while (f < frac_digits.size() && frac_digits[f] == '0') ++f;
    second = frac_digits.substr(f);
    scale = -static_cast<long long>(f);
  }
  if (first.empty() && second.empty()) {
    out = neg ? -0.0f : 0.0f;
    return Fault::none;
  }
  scale += exp;
  // 0.1 x 10^40 is past the largest float, 0.9.. x 10^-46 below half the
  // smallest subnormal.
  if (scale > 40) return Fault::real_overflow;
  if (scale < -46) {
    out = neg ? -0.0f : 0.0f;
    return Fault::none;
  }
  if (float v = 0; exact_in_single(first, second, scale, v)) {
    out = neg ? -v : v;
    return Fault::none;
  }
  CharBuf buf(first.size() + second.size() + 16);
  char* p = buf.data();
  if (neg) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  p = std::copy(first.begin(), first.end(), p);
  p = std::copy(second.begin(), second.end(), p);
  *p++ = 'e';
  p = std::to_chars(p, p + 12, scale).ptr;
  float v = 0;
  const auto r = std::from_chars(buf.data(), p, v, std::chars_format::general);
  if (r.ptr != p) return Fault::bad_real;
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range both ways: a value of 0.1 or more can only be too large.
    if (scale > 0) return Fault::real_overflow;
    v = neg ? -0.0f : 0.0f;
  } else if (r.ec != std::errc()) {
    return Fault::bad_real;
  }
  out = v;
  return Fault::none;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A real without blanks: [sign] digits [. digits] [exponent], the exponent
// being E or D (either case) with optional sign, or a bare sign, and digits.
// Without a point the last `implied` digits are decimals. With `words`,
// inf, infinity and nan are recognised as numbers that are not finite and
// refused: no input file may carry one.
Fault parse_real(std::string_view t, int implied, bool words, float& out) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (words && i < n && !is_digit(t[i]) && t[i] != '.') {
    const std::string_view w = t.substr(i);
    if (equal_nocase(w, "inf") || equal_nocase(w, "infinity") || equal_nocase(w, "nan")) return Fault::not_finite;
    return Fault::bad_real;
  }
  std::size_t a = i;
  while (i < n && is_digit(t[i])) ++i;
  const std::string_view int_digits = t.substr(a, i - a);
  std::string_view frac_digits;
  bool point = false;
  if (i < n && t[i] == '.') {
    point = true;
    a = ++i;
    while (i < n && is_digit(t[i])) ++i;
    frac_digits = t.substr(a, i - a);
  }
  if (int_digits.empty() && frac_digits.empty()) return Fault::bad_real;
  // Past this the exponent can only say "far too large" or "far too small":
  // no mantissa has this many digits to make up for it.
  constexpr long long kExponentCap = 1'000'000'000'000'000;
  long long exp = 0;
  if (i < n) {
    const char c = t[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      ++i;
    } else if (c != '+' && c != '-') {
      return Fault::bad_real;
    }
    bool eneg = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    const std::size_t e0 = i;
    for (; i < n && is_digit(t[i]); ++i)
      if (exp < kExponentCap) exp = exp * 10 + (t[i] - '0');
    if (i == e0 || i != n) return Fault::bad_real;
    if (eneg) exp = -exp;
  }
  if (!point) exp -= implied;
  return real_from_parts(neg, int_digits, frac_digits, exp, out);
}

// An integer without blanks: [sign] digits.
Fault parse_int(std::string_view t, std::int32_t& out) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == n) return Fault::bad_integer;
  std::int64_t v = 0;
  bool big = false;
  for (; i < n; ++i) {
    if (!is_digit(t[i])) return Fault::bad_integer;
    if (!big) {
      v = v * 10 + (t[i] - '0');
      big = v > std::int64_t{1} << 31;
    }
  }
  if (neg) v = -v;
  if (big || v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return Fault::integer_overflow;
  out = static_cast<std::int32_t>(v);
  return Fault::none;
}

// A fixed-column field without its blanks (they are ignored).
class Squeezed {
 public:
  explicit Squeezed(std::string_view field) : buf_(field.size()) {
    char* p = buf_.data();
    for (const char c : field)
      if (c != ' ') *p++ = c;
    text_ = std::string_view(buf_.data(), static_cast<std::size_t>(p - buf_.data()));
  }
  std::string_view text() const { return text_; }

 private:
  CharBuf buf_;
  std::string_view text_;
};

Fault fixed_int(std::string_view field, std::int32_t& out) {
  const Squeezed s(field);
  if (s.text().empty()) {
    out = 0;
    return Fault::none;
  }
  return parse_int(s.text(), out);
}

Fault fixed_real(std::string_view field, int d, float& out) {
  const Squeezed s(field);
  if (s.text().empty()) {
    out = 0;
    return Fault::none;
  }
  return parse_real(s.text(), d, false, out);
}

ReadResult failure(Status status, Fault fault, std::size_t item, std::size_t line, std::string_view token = {}) {
  ReadResult r;
  r.status = status;
  r.fault = fault;
  r.item = static_cast<int>(item + 1);
  r.line = line;
  r.token = std::string(token);
  return r;
}

// ---------------------------------------------------------------------------
// Free format.

// Targets of any kind.
struct TargetSink {
  std::span<const Target> targets;
  std::size_t size() const { return targets.size(); }
  bool text(std::size_t i) const { return std::holds_alternative<Text>(targets[i]); }
  bool path(std::size_t i) const {
    const Text* t = std::get_if<Text>(&targets[i]);
    return t && t->path;
  }
  Fault store(std::size_t i, std::string_view v, bool quoted) const {
    const Target& t = targets[i];
    if (auto* const* ip = std::get_if<std::int32_t*>(&t)) {
      if (quoted) return Fault::bad_integer;
      return parse_int(v, **ip);
    }
    if (auto* const* fp = std::get_if<float*>(&t)) {
      if (quoted) return Fault::bad_real;
      return parse_real(v, 0, true, **fp);
    }
    const Text& x = std::get<Text>(t);
    x.value->assign(x.width > 0 && v.size() > x.width ? v.substr(0, x.width) : v);
    return Fault::none;
  }
};

// A separator after a value: a blank, a tab, a comma or a slash.
bool ends_plain_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

// A plain number at line[pos]: [-]digits, with `point` [-]digits[.digits], at
// most `most` digits in all, followed by a separator or the line's end. Gives its digits as a whole
// number, how many follow the point, and where it ends; 0 for anything else
// (a '+', an exponent, a repeat count, a quote, a word, more digits), which
// the general reader takes.
struct Plain {
  std::uint32_t whole = 0;
  int decimals = 0;
  bool neg = false;
};
inline std::size_t plain_number(std::string_view line, std::size_t pos, int most, bool point_allowed, Plain& p) {
  const std::size_t n = line.size();
  std::size_t k = pos;
  p.neg = k < n && line[k] == '-';
  if (p.neg) ++k;
  int digits = 0;
  bool point = false;
  for (; k < n; ++k) {
    const char c = line[k];
    if (is_digit(c)) {
      if (++digits > most) return 0;
      p.whole = p.whole * 10 + static_cast<std::uint32_t>(c - '0');
      p.decimals += point ? 1 : 0;
    } else if (c == '.' && point_allowed && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || (k < n && !ends_plain_value(line[k]))) return 0;
  return k;
}

// Grid rows: a plain number goes straight to its target (quick() stores it
// and gives where it ends, or 0 for the general reader to take it).
struct FloatSink {
  std::span<float> values;
  std::size_t size() const { return values.size(); }
  bool text(std::size_t) const { return false; }
  bool path(std::size_t) const { return false; }
  Fault store(std::size_t i, std::string_view v, bool quoted) const {
    return quoted ? Fault::bad_real : parse_real(v, 0, true, values[i]);
  }
  // Up to 8 digits: the same product or quotient parse_real makes of them.
  std::size_t quick(std::size_t i, std::string_view line, std::size_t pos) const {
    Plain p;
    const std::size_t end = plain_number(line, pos, 8, true, p);
    float v = 0;
    if (end == 0 || !whole_times_power(p.whole, -p.decimals, v)) return 0;
    values[i] = p.neg ? -v : v;
    return end;
  }
};

struct IntSink {
  std::span<std::int32_t> values;
  std::size_t size() const { return values.size(); }
  bool text(std::size_t) const { return false; }
  bool path(std::size_t) const { return false; }
  Fault store(std::size_t i, std::string_view v, bool quoted) const {
    return quoted ? Fault::bad_integer : parse_int(v, values[i]);
  }
  // Up to 9 digits without a point: always within 32 bits.
  std::size_t quick(std::size_t i, std::string_view line, std::size_t pos) const {
    Plain p;
    const std::size_t end = plain_number(line, pos, 9, false, p);
    if (end == 0) return 0;
    const auto v = static_cast<std::int32_t>(p.whole);
    values[i] = p.neg ? -v : v;
    return end;
  }
};

template <class Sink>
concept QuickSink = requires(const Sink& s, std::string_view line) { s.quick(std::size_t{}, line, std::size_t{}); };

// Values passed over: only where they end matters.
struct PassSink {
  std::size_t n;
  std::size_t size() const { return n; }
  bool text(std::size_t) const { return false; }
  bool path(std::size_t) const { return false; }
  Fault store(std::size_t, std::string_view, bool) const { return Fault::none; }
};

// One free-format READ: from a LineSource (records continue over lines) or
// from one held line (its end ends the input).
class ListScan {
 public:
  ListScan(LineSource* src, std::string_view held, std::string& scratch)
      : src_(src), held_(drop_cr(held)), scratch_(scratch) {}

  template <class Sink>
  ReadResult read(const Sink& sink) {
    const std::size_t n = sink.size();
    if (n == 0) {  // a read without items passes over one record
      if (src_ && !fetch()) return failure(Status::end, Fault::none, 0, line_no());
      return ok();
    }
    if (!fetch()) return failure(Status::end, Fault::none, 0, line_no());

    // True after a value until its separator: a comma that follows (after
    // blanks or line ends) belongs to the value, a further comma is a null.
    bool pending_sep = false;
    std::size_t repeats = 0;  // further targets that take the repeated value
    bool rep_null = false;
    bool rep_quoted = false;
    std::string_view rep_value;

    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (QuickSink<Sink>) {
        if (repeats == 0) {
          i = plain_run(sink, i, pending_sep);
          if (i == n) break;
        }
      }
      if (repeats > 0) {
        if (rep_null || std::is_same_v<Sink, PassSink>) {
          // Nothing is stored: the rest of the run is passed at once, so a
          // repeat count of millions costs no more than one value.
          const std::size_t k = std::min(repeats, n - i);
          repeats -= k;
          i += k - 1;
          continue;
        }
        --repeats;
        const Fault f = sink.store(i, rep_value, rep_quoted);
        if (f != Fault::none) return failure(Status::error, f, i, line_no(), rep_value);
        continue;
      }
      for (;;) {  // to the start of the next value
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
        if (pos_ == line_.size()) {
          if (!fetch()) return failure(Status::end, Fault::none, i, line_no());
          continue;
        }
        if (line_[pos_] == ',' && pending_sep) {
          pending_sep = false;
          ++pos_;
          continue;
        }
        break;
      }
      if (line_[pos_] == ',') {  // a null: the target keeps its value
        ++pos_;
        continue;
      }
      if (line_[pos_] == '/') {
        ReadResult r = ok();
        r.slash = true;
        r.item = static_cast<int>(i + 1);
        return r;
      }
      pending_sep = true;

      // r*value, or r* alone for r nulls
      std::size_t count = 1;
      std::size_t k = pos_;
      while (k < line_.size() && is_digit(line_[k])) ++k;
      if (k > pos_ && k < line_.size() && line_[k] == '*') {
        std::size_t r = 0;
        for (std::size_t j = pos_; j < k; ++j) {
          r = r * 10 + static_cast<std::size_t>(line_[j] - '0');
          if (r > std::numeric_limits<std::int32_t>::max()) break;
        }
        if (r == 0 || r > std::numeric_limits<std::int32_t>::max())
          return failure(Status::error, Fault::bad_repeat, i, line_no(), word_at(pos_));
        count = r;
        pos_ = k + 1;
        if (pos_ == line_.size() || ends_value(line_[pos_], false)) {
          repeats = count - 1;
          rep_null = true;
          continue;
        }
      }

      std::string_view value;
      bool quoted = false;
      if (sink.text(i) && (line_[pos_] == '\'' || line_[pos_] == '"')) {
        const Fault f = quoted_text();
        if (f != Fault::none) return failure(Status::error, f, i, line_no(), bad_);
        value = scratch_;
        quoted = true;
      } else {
        const bool path = sink.path(i);
        std::size_t e = pos_;
        while (e < line_.size() && !ends_value(line_[e], path)) ++e;
        value = line_.substr(pos_, e - pos_);
        pos_ = e;
      }
      const Fault f = sink.store(i, value, quoted);
      if (f != Fault::none) return failure(Status::error, f, i, line_no(), value);
      if (count > 1) {
        repeats = count - 1;
        rep_null = false;
        rep_value = value;
        rep_quoted = quoted;
      }
    }
    return ok();
  }

 private:
  static bool ends_value(char c, bool path) { return path ? is_blank(c) || c == ',' : ends_plain_value(c); }

  std::size_t line_no() const { return src_ ? src_->line_no() : 0; }

  // Plain numbers one after another on the line, from target i on, each
  // after blanks and the comma that ends the value before it: each goes
  // straight to its target. Stops at the line's end and at anything else (a
  // null, a repeat count, a slash, a quote, a word, a number the quick path
  // does not take), which the general loop then takes from the same place.
  // Returns the first target left.
  template <class Sink>
  std::size_t plain_run(const Sink& sink, std::size_t i, bool& pending_sep) {
    const std::size_t n = sink.size(), size = line_.size();
    const char* text = line_.data();
    while (i < n) {
      std::size_t p = pos_;
      while (p < size && is_blank(text[p])) ++p;
      if (pending_sep && p < size && text[p] == ',') {
        ++p;
        while (p < size && is_blank(text[p])) ++p;
      }
      if (p == size) break;
      const std::size_t end = sink.quick(i, line_, p);
      if (end == 0) break;
      pos_ = end;
      pending_sep = true;
      ++i;
    }
    return i;
  }

  ReadResult ok() const {
    ReadResult r;
    r.line = line_no();
    return r;
  }

  bool fetch() {
    if (src_) {
      const auto l = src_->next();
      if (!l) return false;
      line_ = *l;
    } else {
      if (held_used_) return false;
      held_used_ = true;
      line_ = held_;
    }
    pos_ = 0;
    return true;
  }

  std::string_view word_at(std::size_t p) const {
    std::size_t e = p;
    while (e < line_.size() && !ends_value(line_[e], false)) ++e;
    return line_.substr(p, e - p);
  }

  // A quoted text into scratch_; a doubled quote is one quote. The closing
  // quote must come on the same line, followed by a separator. On a fault,
  // bad_ holds the text from the opening quote.
  Fault quoted_text() {
    const std::size_t open = pos_;
    const char q = line_[pos_++];
    scratch_.clear();
    for (;;) {
      if (pos_ == line_.size()) {
        bad_.assign(line_.substr(open));
        return Fault::unclosed_quote;
      }
      const char c = line_[pos_++];
      if (c == q) {
        if (pos_ < line_.size() && line_[pos_] == q) {
          scratch_.push_back(q);
          ++pos_;
          continue;
        }
        break;
      }
      scratch_.push_back(c);
    }
    if (pos_ < line_.size() && !ends_value(line_[pos_], false)) {
      bad_.assign(1, q);
      bad_ += scratch_;
      bad_ += q;
      bad_ += word_at(pos_);
      return Fault::bad_text;
    }
    return Fault::none;
  }

  LineSource* src_;
  std::string_view held_;
  bool held_used_ = false;
  std::string_view line_;
  std::size_t pos_ = 0;
  std::string& scratch_;
  std::string bad_;
};

// ---------------------------------------------------------------------------
// Fixed columns.

struct FixedTargets {
  std::span<const Target> targets;
  std::size_t size() const { return targets.size(); }
  // Width of the text target for A without a width.
  std::size_t text_width(std::size_t i) const {
    const Text* t = std::get_if<Text>(&targets[i]);
    return t ? t->width : 0;
  }
  Fault store(std::size_t i, const Item& it, std::string_view field, std::size_t w) const {
    const Target& t = targets[i];
    switch (it.kind) {
      case Kind::i:
        if (auto* const* p = std::get_if<std::int32_t*>(&t)) return fixed_int(field, **p);
        break;
      case Kind::f:
      case Kind::e:
      case Kind::g:
        if (auto* const* p = std::get_if<float*>(&t)) return fixed_real(field, it.d, **p);
        break;
      case Kind::a:
        if (const Text* x = std::get_if<Text>(&t)) {
          // The field as w characters, then fitted to the declared width L:
          // its rightmost L characters, or padded to L.
          std::string& v = *x->value;
          v.assign(field);
          v.append(w - field.size(), ' ');
          const std::size_t len = x->width;
          if (len > 0 && w >= len) {
            v.erase(0, w - len);
          } else if (len > 0) {
            v.append(len - w, ' ');
          }
          return Fault::none;
        }
        break;
      default:
        break;
    }
    throw std::logic_error("fixed-column target " + std::to_string(i + 1) + " does not match its edit descriptor");
  }
};

class FixedScan {
 public:
  FixedScan(std::string_view line, LineSource* src, const FixedTargets& sink)
      : line_(drop_cr(line)), src_(src), sink_(sink) {}

  ReadResult read(const Layout& layout) {
    const auto& items = layout.items();
    std::size_t revert = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].kind == Kind::group) revert = i;
    std::size_t from = 0;
    for (;;) {
      const std::size_t before = next_;
      const Flow f = run(items, from);
      if (f == Flow::stop) return result_;
      if (f == Flow::done || next_ == sink_.size()) break;
      if (next_ == before) throw std::logic_error("more targets than the layout can read");
      if (!new_record()) return failure(Status::end, Fault::none, next_, line_no());
      from = revert;
    }
    ReadResult r;
    r.line = line_no();
    return r;
  }

 private:
  enum class Flow { go, done, stop };

  std::size_t line_no() const { return src_ ? src_->line_no() : 0; }

  bool new_record() {
    if (!src_) return false;
    const auto l = src_->next();
    if (!l) return false;
    line_ = *l;
    col_ = 0;
    return true;
  }

  std::string_view take(std::size_t w) {
    std::string_view f;
    if (col_ < line_.size()) f = line_.substr(col_, w);
    col_ += w;
    return f;
  }

  Flow run(const std::vector<Item>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
      const Item& it = items[i];
      if (it.slot >= 0) throw std::logic_error("a layout with write-time counts cannot read");
      const int n = it.repeat;
      switch (it.kind) {
        case Kind::literal:
          throw std::logic_error("a layout with literals cannot read");
        case Kind::x:
          col_ += static_cast<std::size_t>(n);
          break;
        case Kind::slash:
          for (int r = 0; r < n; ++r) {
            if (next_ == sink_.size()) return Flow::done;
            if (!new_record()) {
              result_ = failure(Status::end, Fault::none, next_, line_no());
              return Flow::stop;
            }
          }
          break;
        case Kind::group:
          for (int r = 0; r < n; ++r) {
            const Flow f = run(it.items, 0);
            if (f != Flow::go) return f;
          }
          break;
        default:
          for (int r = 0; r < n; ++r) {
            if (next_ == sink_.size()) return Flow::done;
            std::size_t w = static_cast<std::size_t>(it.w);
            if (it.w < 0) {  // A without a width: the declared width, or the rest of the line
              w = sink_.text_width(next_);
              if (w == 0) w = col_ < line_.size() ? line_.size() - col_ : 0;
            }
            const std::string_view field = take(w);
            const Fault f = sink_.store(next_, it, field, w);
            if (f != Fault::none) {
              result_ = failure(Status::error, f, next_, line_no(), field);
              return Flow::stop;
            }
            ++next_;
          }
      }
    }
    return Flow::go;
  }

  std::string_view line_;
  std::size_t col_ = 0;
  LineSource* src_;
  const FixedTargets& sink_;
  std::size_t next_ = 0;
  ReadResult result_;
};

std::string_view field_at(std::string_view line, std::size_t k, std::size_t w) {
  const std::size_t at = k * w;
  return at < line.size() ? line.substr(at, w) : std::string_view();
}

}  // namespace

std::string_view ReadResult::reason() const {
  if (status == Status::ok) return "";
  if (status == Status::end) return "end of input";
  switch (fault) {
    case Fault::bad_integer:
      return "expected a whole number";
    case Fault::integer_overflow:
      return "whole number out of range";
    case Fault::bad_real:
      return "expected a number";
    case Fault::real_overflow:
      return "number too large";
    case Fault::not_finite:
      return "not a finite number";
    case Fault::bad_repeat:
      return "bad repeat count";
    case Fault::bad_text:
      return "badly quoted text";
    case Fault::unclosed_quote:
      return "the quote is not closed";
    case Fault::none:
      break;
  }
  return "unreadable value";
}

std::string unclosed_quote(std::string_view what) {
  return "the quote that opens " + std::string(what) + " is not closed";
}

ReadResult ListReader::read(std::span<const Target> targets) {
  return ListScan(src_, {}, scratch_).read(TargetSink{targets});
}

ReadResult ListReader::read_floats(std::span<float> values) {
  return ListScan(src_, {}, scratch_).read(FloatSink{values});
}

ReadResult ListReader::read_ints(std::span<std::int32_t> values) {
  return ListScan(src_, {}, scratch_).read(IntSink{values});
}

ReadResult ListReader::skip_record() { return read(std::span<const Target>()); }

ReadResult ListReader::pass_values(std::size_t n) { return ListScan(src_, {}, scratch_).read(PassSink{n}); }

ReadResult read_list(std::string_view line, std::span<const Target> targets) {
  std::string scratch;
  return ListScan(nullptr, line, scratch).read(TargetSink{targets});
}

ReadResult read_list_floats(std::string_view line, std::span<float> values) {
  std::string scratch;
  return ListScan(nullptr, line, scratch).read(FloatSink{values});
}

ReadResult read_list_ints(std::string_view line, std::span<std::int32_t> values) {
  std::string scratch;
  return ListScan(nullptr, line, scratch).read(IntSink{values});
}

bool needs_quotes(std::string_view text) {
  if (text.empty() || text.front() == '"' || text.find_first_of(" \t,/'") != std::string_view::npos) return true;
  std::size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  return digits > 0 && digits < text.size() && text[digits] == '*';
}

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  for (const char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  out += '\'';
  return out;
}

ReadResult read_fixed(std::string_view line, const Layout& layout, std::span<const Target> targets) {
  const FixedTargets sink{targets};
  return FixedScan(line, nullptr, sink).read(layout);
}

ReadResult read_fixed(LineSource& source, const Layout& layout, std::span<const Target> targets) {
  const auto line = source.next();
  if (!line) return failure(Status::end, Fault::none, 0, source.line_no());
  const FixedTargets sink{targets};
  return FixedScan(*line, &source, sink).read(layout);
}

ReadResult read_fixed_floats(std::string_view line, int w, int d, std::span<float> values) {
  line = drop_cr(line);
  const auto width = static_cast<std::size_t>(w);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string_view field = field_at(line, k, width);
    const Fault f = fixed_real(field, d, values[k]);
    if (f != Fault::none) return failure(Status::error, f, k, 0, field);
  }
  return ReadResult{};
}

ReadResult read_fixed_ints(std::string_view line, int w, std::span<std::int32_t> values) {
  line = drop_cr(line);
  const auto width = static_cast<std::size_t>(w);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string_view field = field_at(line, k, width);
    const Fault f = fixed_int(field, values[k]);
    if (f != Fault::none) return failure(Status::error, f, k, 0, field);
  }
  return ReadResult{};
}

std::optional<std::int32_t> parse_int_field(std::string_view field) {
  std::int32_t v = 0;
  if (fixed_int(field, v) != Fault::none) return std::nullopt;
  return v;
}

std::optional<float> parse_real_field(std::string_view field, int implied_decimals) {
  float v = 0;
  if (fixed_real(field, implied_decimals, v) != Fault::none) return std::nullopt;
  return v;
}

}  // namespace recio
