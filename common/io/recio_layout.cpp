// Record layouts: parsing "(A20,F16.4)"-style descriptions and writing values
// through them.
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "io/fields_in_place.hpp"
#include "io/recio.hpp"

namespace recio {

namespace {

using Item = Layout::Item;
using Kind = Layout::Item::Kind;

constexpr int kMaxNumber = 1000000;

class Parser {
 public:
  explicit Parser(std::string_view spec) : s_(spec) {}

  std::vector<Item> parse(int& slots) {
    if (peek() != '(') fail("a layout starts with '('");
    ++pos_;
    std::vector<Item> items = list();
    if (peek() != 0) fail("text after the closing ')'");
    slots = slots_;
    return items;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("bad layout \"" + std::string(s_) + "\": " + what);
  }

  // Next character that is not a blank, upper-cased; 0 at the end.
  char peek() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ == s_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
  }

  bool digit_next() {
    const char c = peek();
    return c >= '0' && c <= '9';
  }

  // Digits, blanks between them ignored; -1 when there are none.
  int number() {
    if (!digit_next()) return -1;
    long v = 0;
    while (digit_next()) {
      v = v * 10 + (s_[pos_++] - '0');
      if (v > kMaxNumber) fail("number too large");
    }
    return static_cast<int>(v);
  }

  std::vector<Item> list() {
    std::vector<Item> items;
    bool after_comma = false;
    for (;;) {
      const char c = peek();
      if (c == 0) fail("missing ')'");
      if (c == ')') {
        if (after_comma) fail("',' before ')'");
        ++pos_;
        return items;
      }
      if (c == ',') {
        if (items.empty() || after_comma) fail("misplaced ','");
        ++pos_;
        after_comma = true;
        continue;
      }
      after_comma = false;
      items.push_back(item());
    }
  }

  Item item() {
    Item it;
    bool counted = false;
    if (peek() == '<') {  // count given at write time: "<>" or "<name>"
      const std::size_t close = s_.find('>', pos_);
      if (close == std::string_view::npos) fail("missing '>'");
      pos_ = close + 1;
      it.slot = slots_++;
      counted = true;
    } else if (digit_next()) {
      it.repeat = number();
      if (it.repeat == 0) fail("repeat count of zero");
      counted = true;
    }
    const char c = peek();
    if (c == '\'' || c == '"') {
      if (counted) fail("a literal takes no repeat count");
      it.kind = Kind::literal;
      it.text = literal(s_[pos_]);
      return it;
    }
    ++pos_;
    switch (c) {
      case '/':
        it.kind = Kind::slash;
        return it;
      case '(':
        it.kind = Kind::group;
        it.items = list();
        if (it.items.empty()) fail("empty group");
        return it;
      case 'X':
        it.kind = Kind::x;
        return it;
      case 'I':
        it.kind = Kind::i;
        it.w = number();
        if (it.w <= 0) fail("I needs a width");
        if (peek() == '.') fail("Iw.m is not supported");
        return it;
      case 'F':
      case 'E':
      case 'G':
        it.kind = c == 'F' ? Kind::f : c == 'E' ? Kind::e : Kind::g;
        it.w = number();
        if (it.w <= 0) fail("F, E and G need a width");
        if (peek() != '.') fail("F, E and G need decimals (w.d)");
        ++pos_;
        it.d = number();
        if (it.d < 0) fail("F, E and G need decimals (w.d)");
        if (it.kind != Kind::f && it.d == 0) fail("E and G need at least one digit");
        if (it.d > 100) fail("too many decimals");
        if (peek() == 'E' && it.kind != Kind::f) fail("Ew.dEe is not supported");
        return it;
      case 'A':
        it.kind = Kind::a;
        it.w = digit_next() ? number() : -1;
        if (it.w == 0) fail("A0");
        return it;
      case 0:
        fail("missing ')'");
      default:
        fail("unsupported edit descriptor");
    }
  }

  // A quoted literal; a doubled quote stands for one.
  std::string literal(char quote) {
    std::string text;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) fail("unclosed literal");
      const char ch = s_[pos_++];
      if (ch == quote) {
        if (pos_ < s_.size() && s_[pos_] == quote) {
          text.push_back(quote);
          ++pos_;
          continue;
        }
        return text;
      }
      text.push_back(ch);
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int slots_ = 0;
};

std::string describe(const Item& it) {
  std::string s(1, "IFEGAX'/("[static_cast<int>(it.kind)]);
  if (it.w >= 0 && it.kind != Kind::x) s += std::to_string(it.w);
  if (it.kind == Kind::f || it.kind == Kind::e || it.kind == Kind::g) s += "." + std::to_string(it.d);
  return s;
}

[[noreturn]] void mismatch(const Item& it, std::size_t k, const char* kind) {
  throw std::logic_error("layout value " + std::to_string(k + 1) + " is " + kind + ", not a value for " +
                         describe(it));
}

// Whether a data descriptor's field has a width of its own to be written in
// place: not A without a width, nor G narrower than the four blanks after
// its F form.
bool has_place(const Item& it) { return it.kind == Kind::a ? it.w > 0 : it.kind != Kind::g || it.w > 4; }

// Writes value k through a data descriptor, into the blanks of its field
// already in place: an integer through I, a real through F, E or G, a text
// through A.
void put_in_field(char* at, const Item& it, std::int32_t v, std::size_t k) {
  if (it.kind != Kind::i) mismatch(it, k, "an integer");
  in_place::i_field(at, v, it.w);
}

void put_in_field(char* at, const Item& it, float v, std::size_t k) {
  switch (it.kind) {
    case Kind::f:
      return in_place::f_field(at, v, it.w, it.d);
    case Kind::e:
      return in_place::e_field(at, v, it.w, it.d);
    case Kind::g:
      return in_place::g_field(at, v, it.w, it.d);
    default:
      mismatch(it, k, "a real");
  }
}

void put_in_field(char* at, const Item& it, std::string_view v, std::size_t k) {
  if (it.kind != Kind::a) mismatch(it, k, "a text");
  in_place::a_field(at, v, it.w);
}

void put_value_in_place(char* at, const Item& it, const Value& v, std::size_t k) {
  std::visit([&](auto x) { put_in_field(at, it, x, k); }, v);
}

// The same, appended to out.
void put_value(std::string& out, const Item& it, const Value& v, std::size_t k) {
  if (has_place(it)) {
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(it.w), ' ');
    return put_value_in_place(out.data() + at, it, v, k);
  }
  if (it.kind == Kind::a) {
    if (const auto* p = std::get_if<std::string_view>(&v)) return put_a(out, *p, it.w);
  } else if (const auto* p = std::get_if<float>(&v)) {
    return put_g(out, *p, it.w, it.d);
  }
  mismatch(it, k, v.index() == 0 ? "an integer" : v.index() == 1 ? "a real" : "a text");
}

struct ValueSource {
  std::span<const Value> values;
  std::size_t size() const { return values.size(); }
  void put(std::string& out, const Item& it, std::size_t k) const { put_value(out, it, values[k], k); }
};

// Leading values of any kind, then a row of one kind.
template <class T>
struct RowSource {
  std::span<const Value> lead;
  std::span<const T> row;
  std::size_t size() const { return lead.size() + row.size(); }
  void put(std::string& out, const Item& it, std::size_t k) const {
    if (k < lead.size()) return put_value(out, it, lead[k], k);
    const T v = row[k - lead.size()];
    if constexpr (std::is_same_v<T, float>) {
      switch (it.kind) {
        case Kind::f:
          return put_f(out, v, it.w, it.d);
        case Kind::e:
          return put_e(out, v, it.w, it.d);
        case Kind::g:
          return put_g(out, v, it.w, it.d);
        default:
          mismatch(it, k, "a real");
      }
    } else {
      if (it.kind != Kind::i) mismatch(it, k, "an integer");
      put_i(out, v, it.w);
    }
  }
};

template <class Source>
class Writer {
 public:
  Writer(std::string& out, const Source& src, std::span<const int> counts)
      : out_(out), src_(src), counts_(counts) {}

  void write(const std::vector<Item>& items, std::size_t revert) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t before = next_;
      if (!run(items, from)) break;       // a data descriptor found no value
      if (next_ == src_.size()) break;    // the layout ended with the values
      if (next_ == before) throw std::logic_error("more values than the layout can take");
      end_record();
      from = revert;
    }
    end_record();
  }

 private:
  int count(const Item& it) const {
    if (it.slot < 0) return it.repeat;
    if (static_cast<std::size_t>(it.slot) >= counts_.size())
      throw std::logic_error("layout needs " + std::to_string(it.slot + 1) + " write-time counts");
    const int n = counts_[static_cast<std::size_t>(it.slot)];
    if (n < 0) throw std::logic_error("negative layout count");
    return n;
  }

  void end_record() {
    out_.push_back('\n');
    blanks_ = 0;
  }

  // Blanks of nX are written only when something follows them in the record.
  void flush_blanks() {
    if (blanks_ > 0) out_.append(static_cast<std::size_t>(blanks_), ' ');
    blanks_ = 0;
  }

  // False when the values ran out at a data descriptor.
  bool run(const std::vector<Item>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
      const Item& it = items[i];
      const int n = count(it);
      switch (it.kind) {
        case Kind::literal:
          flush_blanks();
          out_.append(it.text);
          break;
        case Kind::x:
          blanks_ += n;
          break;
        case Kind::slash:
          for (int r = 0; r < n; ++r) end_record();
          break;
        case Kind::group:
          for (int r = 0; r < n; ++r)
            if (!run(it.items, 0)) return false;
          break;
        default:
          for (int r = 0; r < n; ++r) {
            if (next_ == src_.size()) return false;
            flush_blanks();
            src_.put(out_, it, next_);
            ++next_;
          }
      }
    }
    return true;
  }

  std::string& out_;
  const Source& src_;
  std::span<const int> counts_;
  std::size_t next_ = 0;
  int blanks_ = 0;
};

// Whether a row of T goes through `field` in place: I takes integers; F, E
// and G take reals (G at least 5 wide: its F form leaves 4 blanks after it).
template <class T>
bool takes(const Item& field) {
  if constexpr (std::is_same_v<T, float>)
    return field.kind == Kind::f || field.kind == Kind::e || (field.kind == Kind::g && field.w > 4);
  else
    return field.kind == Kind::i;
}

}  // namespace

Layout::Layout(std::string_view spec) : spec_(spec) {
  items_ = Parser(spec).parse(slots_);
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].kind == Item::Kind::group) revert_ = i;
  repeated_ = repeated_field(items_);
}

// The last top-level item a data descriptor repeated, or a repeated group
// of literals and nX ending in one data descriptor; before it, data
// descriptors, each taking one leading value, literals and nX. Before each
// repeated field the literals are written and the blanks of nX too, as a
// field follows them; where the values end inside a record, it keeps the
// literals but not the blanks after the last of them. Values past a full
// record start a new one at the repeated item.
std::optional<Layout::Repeated> Layout::repeated_field(const std::vector<Item>& items) {
  constexpr int kMostLeadFields = 64;
  const auto number = [](const Item& it) {
    return it.slot < 0 && (it.kind == Kind::i || it.kind == Kind::f || it.kind == Kind::e || it.kind == Kind::g);
  };
  if (items.empty() || items.back().slot >= 0) return std::nullopt;
  Repeated r;
  for (std::size_t k = 0; k + 1 < items.size(); ++k) {
    Item lead = items[k];
    if (lead.slot >= 0 || lead.kind == Kind::group || lead.kind == Kind::slash) return std::nullopt;
    if (lead.kind == Kind::literal) {
      r.lead += lead.text;
      continue;
    }
    if (lead.kind == Kind::x) {
      r.lead.append(static_cast<std::size_t>(lead.repeat), ' ');
      continue;
    }
    if (!(number(lead) || lead.kind == Kind::a) || !has_place(lead) || lead.repeat > kMostLeadFields)
      return std::nullopt;
    const int repeat = lead.repeat;
    lead.repeat = 1;
    for (int f = 0; f < repeat; ++f) {
      r.lead_fields.push_back({lead, r.lead.size()});
      r.lead.append(static_cast<std::size_t>(lead.w), ' ');
    }
  }
  const Item& top = items.back();
  const bool group = top.kind == Kind::group;
  const Item& field = group ? top.items.back() : top;
  if (!number(field) || (group && field.repeat != 1)) return std::nullopt;
  std::size_t blanks = 0;
  for (std::size_t k = 0; group && k + 1 < top.items.size(); ++k) {
    const Item& it = top.items[k];
    if (it.slot >= 0 || (it.kind != Kind::x && it.kind != Kind::literal)) return std::nullopt;
    if (it.kind == Kind::x) {
      blanks += static_cast<std::size_t>(it.repeat);
      continue;
    }
    r.before.append(blanks, ' ');
    r.before += it.text;
    blanks = 0;
  }
  r.kept = r.before.size();
  r.before.append(blanks, ' ');
  r.before_blank = r.before.find_first_not_of(' ') == std::string::npos;
  r.field = field;
  r.field.repeat = 1;
  r.per_record = top.repeat;
  return r;
}

// The items before the repeated one first (as a repeated field follows them,
// the blanks of their nX are written too), then room for the repeated fields
// made at once, blank, and each field written into its place. Leading values
// past the lead fields go to the repeated field. False where the layout is
// not of that shape, its field does not take a T, or, with items before the
// repeated one, the values would end among them or need more than one
// record: the general writer takes those.
template <class T>
bool Layout::write_repeated(std::string& out, std::span<const Value> lead, std::span<const T> row) const {
  if (!repeated_ || !takes<T>(repeated_->field)) return false;
  const std::size_t leads = repeated_->lead_fields.size();
  if (lead.size() < leads) return false;
  const std::span<const Value> extra = lead.subspan(leads);
  for (const Value& v : extra)
    if (!std::holds_alternative<T>(v)) return false;
  char* record = lay_out_records(out, extra.size() + row.size());
  if (!record) return false;
  for (std::size_t k = 0; k < leads; ++k)
    put_value_in_place(record + repeated_->lead_fields[k].at, repeated_->lead_fields[k].field, lead[k], k);
  put_repeated(record, extra, row);
  return true;
}

template <class T>
char* Layout::record_room(std::string& out, std::size_t leads, std::span<const T> row) const {
  if (!repeated_ || !takes<T>(repeated_->field) || leads != repeated_->lead_fields.size()) return nullptr;
  return lay_out_records(out, row.size());
}

// Room for every record at once: the lead text, then the repeated fields.
char* Layout::lay_out_records(std::string& out, std::size_t n) const {
  const Repeated& r = *repeated_;
  const std::size_t per = static_cast<std::size_t>(r.per_record);
  if (!r.lead.empty() && (n == 0 || n > per)) return nullptr;
  const auto w = static_cast<std::size_t>(r.field.w);
  const bool ends_early = n % per != 0 || n == 0;  // the last record ends before its last field
  const std::size_t records = n / per + (ends_early ? 1 : 0);
  const std::size_t at = out.size();
  out.resize(at + r.lead.size() + n * (r.before.size() + w) + (ends_early ? r.kept : 0) + records, ' ');
  char* p = out.data() + at;
  std::memcpy(p, r.lead.data(), r.lead.size());
  return p;
}

void Layout::put_lead(char* record, std::size_t k, std::int32_t v) const {
  put_in_field(record + repeated_->lead_fields[k].at, repeated_->lead_fields[k].field, v, k);
}

void Layout::put_lead(char* record, std::size_t k, float v) const {
  put_in_field(record + repeated_->lead_fields[k].at, repeated_->lead_fields[k].field, v, k);
}

void Layout::put_lead(char* record, std::size_t k, std::string_view v) const {
  put_in_field(record + repeated_->lead_fields[k].at, repeated_->lead_fields[k].field, v, k);
}

// The repeated fields go through one field writer, chosen once for the row.
template <class T>
void Layout::put_repeated(char* record, std::span<const Value> extra, std::span<const T> row) const {
  const Item& field = repeated_->field;
  const int w = field.w, d = field.d;
  if constexpr (std::is_same_v<T, float>) {
    switch (field.kind) {
      case Kind::f:
        return put_each(record, extra, row, [=](char* at, float v) { in_place::f_field(at, v, w, d); });
      case Kind::e:
        return put_each(record, extra, row, [=](char* at, float v) { in_place::e_field(at, v, w, d); });
      default:
        return put_each(record, extra, row, [=](char* at, float v) { in_place::g_field(at, v, w, d); });
    }
  } else {
    put_each(record, extra, row, [=](char* at, std::int32_t v) { in_place::i_field(at, v, w); });
  }
}

template <class T, class Put>
void Layout::put_each(char* record, std::span<const Value> extra, std::span<const T> row, Put put_field) const {
  const Repeated& r = *repeated_;
  const std::size_t per = static_cast<std::size_t>(r.per_record);
  const std::size_t n = extra.size() + row.size();
  const auto w = static_cast<std::size_t>(r.field.w);
  const bool ends_early = n % per != 0 || n == 0;
  char* p = record + r.lead.size();
  std::size_t in_record = 0;
  const auto put = [&](T v) {
    if (!r.before_blank) std::memcpy(p, r.before.data(), r.before.size());
    p += r.before.size();
    put_field(p, v);
    p += w;
    if (++in_record == per) {
      *p++ = '\n';
      in_record = 0;
    }
  };
  for (const Value& v : extra) put(std::get<T>(v));
  for (const T v : row) put(v);
  if (ends_early) {
    std::memcpy(p, r.before.data(), r.kept);
    p[r.kept] = '\n';
  }
}

template char* Layout::record_room(std::string&, std::size_t, std::span<const float>) const;
template char* Layout::record_room(std::string&, std::size_t, std::span<const std::int32_t>) const;
template void Layout::put_repeated(char*, std::span<const Value>, std::span<const float>) const;
template void Layout::put_repeated(char*, std::span<const Value>, std::span<const std::int32_t>) const;

void Layout::write(std::string& out, std::span<const Value> values, std::span<const int> counts) const {
  Writer<ValueSource>(out, ValueSource{values}, counts).write(items_, revert_);
}

void Layout::write_row(std::string& out, std::span<const float> row) const {
  write_row(out, {}, row);
}

void Layout::write_row(std::string& out, std::span<const std::int32_t> row) const {
  write_row(out, {}, row);
}

void Layout::write_row(std::string& out, std::span<const Value> lead, std::span<const float> row) const {
  if (write_repeated(out, lead, row)) return;
  const RowSource<float> src{lead, row};
  Writer<RowSource<float>>(out, src, {}).write(items_, revert_);
}

void Layout::write_row(std::string& out, std::span<const Value> lead, std::span<const std::int32_t> row) const {
  if (write_repeated(out, lead, row)) return;
  const RowSource<std::int32_t> src{lead, row};
  Writer<RowSource<std::int32_t>>(out, src, {}).write(items_, revert_);
}

std::vector<std::string> Layout::lines(std::span<const Value> values, std::span<const int> counts) const {
  std::string text;
  write(text, values, counts);
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    records.emplace_back(text, start, nl - start);
    start = nl + 1;
  }
  return records;
}

std::string Layout::joined(std::span<const Value> values, std::span<const int> counts) const {
  std::string text;
  write(text, values, counts);
  text.pop_back();  // every write ends with a record end
  return text;
}

}  // namespace recio
