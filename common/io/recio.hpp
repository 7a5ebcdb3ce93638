#pragma once
// Record formats: every file the suite reads or writes is either laid out with
// Fortran-style edit descriptors or written and read in free format.
//
//  - put_i/put_f/put_e/put_g/put_a: one output field, appended to a string.
//  - Layout: a record layout such as "(A20,F16.4)" or "(999(' ',F8.3))",
//    parsed once and used to write many records (and to read fixed columns).
//  - FreeLine: one free-format output record (" " + items).
//  - LineSource / ListReader / read_list: free-format input, from a file or the
//    console (records continue over lines) or from one held line.
//  - read_fixed and friends: fixed-column input.
//
// Numbers are single precision floats and 32-bit integers throughout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "io/fixed_text.hpp"
#include "io/input_file.hpp"

namespace recio {

// ---------------------------------------------------------------------------
// One output field, appended to `out`. A value that does not fit is written as
// w asterisks. Reals are rounded on their exact binary value, ties to even, and
// a negative value that rounds to zero keeps its sign ("-0.00").
void put_i(std::string& out, std::int32_t v, int w);
void put_f(std::string& out, float v, int w, int d);
void put_e(std::string& out, float v, int w, int d);
void put_g(std::string& out, float v, int w, int d);
// Shorter text is right-justified, longer text cut to its first w characters;
// w < 0 writes the text as it is.
void put_a(std::string& out, std::string_view s, int w);

// The whole part of a real, cut toward zero, as a 32-bit integer: empty when
// it lies outside that range or the real is not a number.
std::optional<std::int32_t> whole_part(float v);
// The same, held at the nearest end of the range when it lies beyond (the
// highest for a NaN): an I field of up to 9 columns shows it as asterisks.
std::int32_t whole_part_held(float v);

// A real as the shortest text that reads back as the same float, for
// messages: "100000", "-0.5", "1e+20", "inf"; without an exponent from 1e-4
// up to 1e16.
std::string real_text(float v);

// ---------------------------------------------------------------------------
// A value for a layout: I takes an int, F/E/G a float, A a text.
using Value = std::variant<std::int32_t, float, std::string_view>;

template <class T>
struct is_fixed_text : std::false_type {};
template <std::size_t N>
struct is_fixed_text<FixedText<N>> : std::true_type {};
template <std::size_t N>
struct is_fixed_text<WholeText<N>> : std::true_type {};

namespace detail {
template <class>
inline constexpr bool dependent_false = false;

// A layout argument as the kind of value it stands for: std::int32_t, float
// or std::string_view. Texts must outlive the write.
template <class T>
auto typed(const T& v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, long double>) {
    static_assert(dependent_false<T>, "reals are single precision: pass a float");
  } else if constexpr (std::is_same_v<T, bool>) {
    static_assert(dependent_false<T>, "no logical edit descriptor: pass an int or a text");
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string_view(&v, 1);
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>),
                  "integers are 32-bit signed: convert first");
    return static_cast<std::int32_t>(v);
  } else if constexpr (is_fixed_text<T>::value) {
    return v.view();  // all N characters (a WholeText: or its whole value): trailing blanks kept
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string_view(v);
  } else {
    static_assert(dependent_false<T>, "a layout value is an int, a float or a text");
  }
}

// The Value a layout argument stands for.
template <class T>
Value to_value(const T& v) {
  if constexpr (std::is_same_v<T, Value>)
    return v;
  else
    return typed(v);
}
}  // namespace detail

class Layout {
 public:
  // One element of a layout: a data edit descriptor (I, F, E, G, A), nX, a
  // literal, a record end '/', or a parenthesised group.
  struct Item {
    enum class Kind : std::uint8_t { i, f, e, g, a, x, literal, slash, group };
    Kind kind = Kind::literal;
    int repeat = 1;           // repeat count; for X the number of blanks
    int slot = -1;            // >= 0: the count is given at write time, counts[slot]
    int w = -1;               // field width; -1 for A without a width
    int d = 0;                // decimals of F, E, G
    std::string text;         // the literal
    std::vector<Item> items;  // the group's contents
  };

  // Parses a layout: "(A20,F16.4)", "(999(' ',F8.3))", "(a23,<>i8)",
  // "(A18,<>(G12.3,','),A)", "(/' frac_2d(',2i5,')=',f10.3)". Blanks outside
  // literals are ignored and letters may be of either case. "<>" (or "<name>")
  // is a repeat count given at write time, in the order the counts appear.
  // A malformed layout throws std::invalid_argument.
  explicit Layout(std::string_view spec);

  // Writes the values; every record is appended to `out` followed by '\n'.
  // Output stops at the first data descriptor left without a value (literals
  // before it are written); values left at the end of the layout start a new
  // record at the last top-level group (or at the start when there is none).
  // A value of the wrong kind for its descriptor, more values than the layout
  // can ever take, or a missing or negative count throw std::logic_error.
  void write(std::string& out, std::span<const Value> values, std::span<const int> counts = {}) const;

  // Grid rows: "(999(' ',F8.3))", "(999I5)", "(9999(1X,E12.6))", ... Same rules
  // as write(), without building a Value per number.
  void write_row(std::string& out, std::span<const float> row) const;
  void write_row(std::string& out, std::span<const std::int32_t> row) const;
  // A few leading values of other kinds, then the row: "(2i4,999i5)" with the
  // two ruler numbers in `lead`, "(A5,3(' ',F5.1))" with the label.
  void write_row(std::string& out, std::span<const Value> lead, std::span<const float> row) const;
  void write_row(std::string& out, std::span<const Value> lead, std::span<const std::int32_t> row) const;
  // The same with the leading values given one by one, each of its own kind
  // (the arguments of format()): "(4i5,f10.3,f10.5,i5,99f5.2)" with seven of
  // them. Where the layout has one field before its repeated one for each
  // leading value, they are written straight into their places, laid out
  // when the layout was parsed, with no Value built.
  template <class T, class... Lead>
  void write_record(std::string& out, std::span<const T> row, const Lead&... lead) const {
    if (char* record = record_room(out, sizeof...(Lead), row)) {
      std::size_t k = 0;
      (put_lead(record, k++, detail::typed(lead)), ...);
      return put_repeated(record, {}, row);
    }
    const std::array<Value, sizeof...(Lead)> values{detail::to_value(lead)...};
    write_row(out, values, row);
  }

  // The records as separate strings.
  std::vector<std::string> lines(std::span<const Value> values, std::span<const int> counts = {}) const;

  // The records of one write joined by '\n', without a final line feed.
  // Arguments: integers (up to 32 bits), float, texts (string_view, std::string,
  // const char*, char, FixedText<N> with all N characters, WholeText<N> with
  // at least N).
  template <class... T>
  std::string format(const T&... v) const {
    const std::array<Value, sizeof...(T)> values{detail::to_value(v)...};
    return joined(values, {});
  }
  // The same for layouts with "<>" counts.
  template <class... T>
  std::string format_counted(std::span<const int> counts, const T&... v) const {
    const std::array<Value, sizeof...(T)> values{detail::to_value(v)...};
    return joined(values, counts);
  }

  const std::vector<Item>& items() const { return items_; }
  // How many "<>" counts a write needs.
  int count_slots() const { return slots_; }
  const std::string& spec() const { return spec_; }

 private:
  // A layout that repeats one field with text before it, as grid rows are
  // written, after a few fields of its own: "(999I5)", "(999(' ',F8.3))",
  // "(9999(1X,E12.6))", "(2i4,999f5.0)". A row goes through it straight into
  // room made for the whole row at once.
  // The items before the repeated one are laid out once: their text with
  // blanks where the fields go, and the place of each field in it.
  struct LeadField {
    Item field;          // a data descriptor of one value, with its width
    std::size_t at = 0;  // where it begins in the lead text
  };
  struct Repeated {
    std::string lead;                    // the literals, nX blanks and blank fields before the repeated one
    std::vector<LeadField> lead_fields;  // the fields among them, in order
    std::string before;             // the text before each repeated field: literals and nX blanks
    bool before_blank = true;       // it is blanks only, which the room made for the records holds already
    std::size_t kept = 0;           // how much of it a record keeps when the values end there
    Item field;                     // the repeated data descriptor, once
    int per_record = 0;             // repeated fields to a record
  };
  static std::optional<Repeated> repeated_field(const std::vector<Item>& items);
  template <class T>
  bool write_repeated(std::string& out, std::span<const Value> lead, std::span<const T> row) const;
  // Room for the records of `leads` leading values and a row at the end of
  // `out`, the lead text in place and every field blank: where the record
  // begins, or null where the layout does not take them so (see
  // write_repeated).
  template <class T>
  char* record_room(std::string& out, std::size_t leads, std::span<const T> row) const;
  // The same for n repeated values after the lead fields' values.
  char* lay_out_records(std::string& out, std::size_t n) const;
  // Leading value k into its field of the record at `record`.
  void put_lead(char* record, std::size_t k, std::int32_t v) const;
  void put_lead(char* record, std::size_t k, float v) const;
  void put_lead(char* record, std::size_t k, std::string_view v) const;
  // The repeated fields of a record laid out by record_room: the leading
  // values past the lead fields, then the row.
  template <class T>
  void put_repeated(char* record, std::span<const Value> extra, std::span<const T> row) const;
  // The same through one field writer, put_field(at, value).
  template <class T, class Put>
  void put_each(char* record, std::span<const Value> extra, std::span<const T> row, Put put_field) const;

  std::string joined(std::span<const Value> values, std::span<const int> counts) const;

  std::string spec_;
  std::vector<Item> items_;
  std::size_t revert_ = 0;  // where a new record starts when values remain
  int slots_ = 0;
  std::optional<Repeated> repeated_;
};

// ---------------------------------------------------------------------------
// One free-format output record: a blank, then the items, each after a blank
// except a text that follows a text (texts are glued). int32 in 11 columns,
// int16 in 6, reals to 9 significant digits (F form for 0.1 <= |x| < 1e9, else
// 1.xxxxxxxxE+yy in 16 columns), logicals T/F. An empty record is "".
class FreeLine {
 public:
  FreeLine() = default;
  // A record written straight after the records already in `text` (a file's
  // text built in memory), with no string of its own; take() hands the text
  // back with the record at its end.
  explicit FreeLine(std::string&& text) : line_(std::move(text)) {}
  std::string take() {
    after_text_ = false;
    return std::move(line_);
  }

  FreeLine& operator<<(std::string_view s);
  FreeLine& operator<<(const char* s) { return *this << std::string_view(s); }
  FreeLine& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::size_t N>
  FreeLine& operator<<(const FixedText<N>& t) {
    return *this << t.view();
  }
  template <std::size_t N>
  FreeLine& operator<<(const WholeText<N>& t) {
    return *this << t.view();
  }
  FreeLine& operator<<(std::int32_t v);
  FreeLine& operator<<(std::int16_t v);
  FreeLine& operator<<(float v);
  FreeLine& operator<<(bool v);
  FreeLine& operator<<(double) = delete;  // reals are single precision

  const std::string& str() const { return line_; }
  void clear() {
    line_.clear();
    after_text_ = false;
  }

 private:
  void item(bool is_text);
  char* number_field(int w);
  std::string line_;
  bool after_text_ = false;
};

// ---------------------------------------------------------------------------
// Reading.

// A text target: the value is stored cut to `width` characters (0: no limit).
// With `path` a slash inside an unquoted word is part of it (maps/basin.map);
// a slash that starts a word still ends the values.
struct Text {
  std::string* value;
  std::size_t width;
  bool path = false;
};
using Target = std::variant<std::int32_t*, float*, Text>;

enum class Status { ok, end, error };
enum class Fault : std::uint8_t {
  none,
  bad_integer,       // not a whole number
  integer_overflow,  // outside the 32-bit range
  bad_real,          // not a number
  real_overflow,     // beyond single precision
  not_finite,        // inf, infinity or nan
  bad_repeat,        // repeat count of zero (or absurdly large)
  bad_text,          // a quoted text followed by more characters
  unclosed_quote,    // a quoted text whose line ends before its closing quote
};

struct ReadResult {
  Status status = Status::ok;
  Fault fault = Fault::none;
  int item = 0;           // 1-based target where the read stopped (0 when ok; after a slash,
                          // the first target the slash left without a value)
  std::size_t line = 0;   // line number where it stopped (0: a line given by the caller)
  std::string token;      // the offending word on error (for an unclosed quote: from the quote to the line's end)
  bool slash = false;     // a slash ended the values
  explicit operator bool() const { return status == Status::ok; }
  // What was wrong, for messages: "expected a number", "end of input", ...
  std::string_view reason() const;
};

// "the quote that opens WHAT is not closed": an unclosed quote's reason where
// the caller knows what the value is ("the map file name").
std::string unclosed_quote(std::string_view what);

// Lines of text: LF or CR LF (the CR is dropped), the last line may lack the
// line feed. Over a std::istream (the console) a line is read only when it is
// asked for, so a prompt and its answer alternate properly. Over a file the
// text is read in large chunks and lines are views into the buffer; a read of
// the file or of the stream that fails stops the run, naming the file (or
// standard input) and the line reached (see io/input_file.hpp).
// The longest line a file's LineSource holds; a longer one stops the run.
inline constexpr std::size_t kLongestLine = std::size_t{256} << 20;

class LineSource {
 public:
  explicit LineSource(std::istream& in);
  // Throws std::system_error naming the file, with the system's error, when
  // it cannot be opened (it is absent, may not be read, or is no regular
  // file). A line of more than `longest_line` bytes stops the run, naming the
  // file and the line.
  explicit LineSource(const std::filesystem::path& file, std::size_t longest_line = kLongestLine);
  // An empty optional when the file cannot be opened; errno then says why
  // (see InputFile::open).
  static std::optional<LineSource> open(const std::filesystem::path& file, std::size_t longest_line = kLongestLine);
  // Lines of a text held in memory.
  static LineSource from_text(std::string text);

  LineSource(LineSource&&) noexcept;
  LineSource& operator=(LineSource&&) noexcept;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource();

  // The next line, valid until the next call of next() or rewind(); empty at
  // the end of the input.
  std::optional<std::string_view> next();
  // Number of the line last returned by next() (1-based; 0 before the first).
  std::size_t line_no() const { return line_no_; }
  // True when no line is left. On the console this waits for input.
  bool at_end();
  // Back to the first line. Files and texts; a stream only if it can seek.
  void rewind();
  // The file name ("" for a stream).
  const std::string& name() const { return name_; }

 private:
  LineSource() = default;
  void took_line();
  bool refill();
  void grow();
  void stop_if_stream_failed() const;

  std::istream* in_ = nullptr;
  std::string name_;
  std::optional<InputFile> file_;
  std::string line_;       // the current line read from a stream
  std::vector<char> buf_;  // file or text contents
  std::size_t begin_ = 0;  // first byte not yet returned
  std::size_t end_ = 0;    // end of valid bytes in buf_
  bool eof_ = true;        // nothing more to read into buf_
  std::size_t line_no_ = 0;
  std::size_t longest_ = kLongestLine;
};

// Free-format reading from a LineSource: one call = one READ statement. Values
// are separated by blanks, tabs, commas or line ends; records continue over
// lines; ",," is a null (the target keeps its value); a slash ends the values;
// "3*7" and "2*" are repeat counts. A quoted text closes on the line where it
// opens: one whose line ends first fails the read (Fault::unclosed_quote, on
// that line), so that it never takes in the lines after it. Every read starts
// on a new line: the rest of the last line used is skipped, also after a
// failed read.
class ListReader {
 public:
  explicit ListReader(LineSource& source) : src_(&source) {}

  ReadResult read(std::span<const Target> targets);
  ReadResult read(std::initializer_list<Target> targets) { return read(std::span<const Target>(targets.begin(), targets.size())); }
  // The same as read() with values.size() targets of one kind, without the
  // per-target dispatch: the path for grid rows. Plain numbers ([-]digits,
  // for reals with a point, up to 8 digits; for integers up to 9) are taken
  // in one pass straight into their targets; anything else (a null, a repeat
  // count, a slash, a quote, an exponent, a '+', more digits) goes through
  // the general reader, with the same values, line numbers and faults.
  ReadResult read_floats(std::span<float> values);
  ReadResult read_ints(std::span<std::int32_t> values);
  // A read with no items: skips exactly one line, blank or not.
  ReadResult skip_record();
  // A read of `n` values that are passed over, neither converted nor stored:
  // it finds where a record of n values ends. It fails only at the end of the
  // input or at a bad repeat count.
  ReadResult pass_values(std::size_t n);

  LineSource& source() { return *src_; }

 private:
  LineSource* src_;
  std::string scratch_;  // quoted text being assembled
};

// Free-format reading from one held line: the end of the line before every
// target has a value gives Status::end (the values read so far are stored).
ReadResult read_list(std::string_view line, std::span<const Target> targets);
inline ReadResult read_list(std::string_view line, std::initializer_list<Target> targets) {
  return read_list(line, std::span<const Target>(targets.begin(), targets.size()));
}
ReadResult read_list_floats(std::string_view line, std::span<float> values);
ReadResult read_list_ints(std::string_view line, std::span<std::int32_t> values);

// Texts written for a free-format read to take back. A text needs quotes when
// a read might not take it back bare as the same one word: it is empty, holds
// a blank, tab, comma, slash or apostrophe (every apostrophe, to be safe),
// begins with a double quote, or begins like a repeat count ("2*x"). quoted()
// puts it between apostrophes, inner apostrophes doubled.
bool needs_quotes(std::string_view text);
std::string quoted(std::string_view text);

// Fixed-column reading with I, F (E, G), A and X descriptors, repeat counts and
// groups. A field is its own w columns; blanks in a numeric field are ignored
// and a blank field (also one past the end of a short line) reads as 0. Without
// a point the last d digits of a real are decimals. Aw into a text of width L
// stores L characters: the rightmost L of the field when w >= L, else the
// field padded with blanks. A layout with literals throws std::logic_error, as
// does a descriptor whose target is of another kind.
// From one line: a layout that needs a further record ('/', or targets left at
// its end) gives Status::end.
ReadResult read_fixed(std::string_view line, const Layout& layout, std::span<const Target> targets);
inline ReadResult read_fixed(std::string_view line, const Layout& layout, std::initializer_list<Target> targets) {
  return read_fixed(line, layout, std::span<const Target>(targets.begin(), targets.size()));
}
// From a LineSource: each record is a new line, as a file READ with a layout.
ReadResult read_fixed(LineSource& source, const Layout& layout, std::span<const Target> targets);
inline ReadResult read_fixed(LineSource& source, const Layout& layout, std::initializer_list<Target> targets) {
  return read_fixed(source, layout, std::span<const Target>(targets.begin(), targets.size()));
}

// targets.size() fields of w columns from the start of one line: "(999f4.0)",
// "(999i2)" rows (callers split rows longer than the repeat count over lines).
ReadResult read_fixed_floats(std::string_view line, int w, int d, std::span<float> values);
ReadResult read_fixed_ints(std::string_view line, int w, std::span<std::int32_t> values);

// One fixed-column field; empty when it is not a number.
std::optional<std::int32_t> parse_int_field(std::string_view field);
std::optional<float> parse_real_field(std::string_view field, int implied_decimals);

}  // namespace recio
