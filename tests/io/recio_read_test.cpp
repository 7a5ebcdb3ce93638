// Free-format and fixed-column reading beyond the case tables: what a
// failed read reports, the ends of the float range, file names with slashes,
// the console dialogue, mixing whole-line reads with value reads, repeat
// counts passed over, and the bulk readers against the general ones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/recio.hpp"
#include "support/run_zal.hpp"

namespace {

using recio::Fault;
using recio::Layout;
using recio::LineSource;
using recio::ListReader;
using recio::ReadResult;
using recio::Status;
using recio::Target;
using recio::Text;

TEST(RecioListRead, FailureSaysWhereAndWhat) {
  LineSource src = LineSource::from_text("1 2\n3 abc 9\n7 8 9 10\n");
  ListReader reader(src);
  std::int32_t v[4] = {-1, -1, -1, -1};
  const ReadResult r = reader.read_ints(v);
  EXPECT_EQ(r.status, Status::error);
  EXPECT_EQ(r.fault, Fault::bad_integer);
  EXPECT_EQ(r.item, 4);
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(r.token, "abc");
  EXPECT_EQ(r.reason(), "expected a whole number");
  EXPECT_FALSE(r);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], -1);
  // The next read starts on the following line.
  const ReadResult again = reader.read_ints(v);
  EXPECT_TRUE(again);
  EXPECT_EQ(again.line, 3u);
  EXPECT_EQ(v[0], 7);
  // Nothing left.
  const ReadResult end = reader.read_ints(v);
  EXPECT_EQ(end.status, Status::end);
  EXPECT_EQ(end.item, 1);
}

TEST(RecioListRead, FaultKinds) {
  struct Case {
    const char* line;
    bool real;
    Fault fault;
  };
  const Case cases[] = {
      {"2147483648", false, Fault::integer_overflow}, {"-2147483649", false, Fault::integer_overflow},
      {"1.5", false, Fault::bad_integer},             {"1e40", true, Fault::real_overflow},
      {"-3.5e38", true, Fault::real_overflow},        {"1.5e", true, Fault::bad_real},
      {"1.5+", true, Fault::bad_real},                {"+-1", true, Fault::bad_real},
      {"0*3", true, Fault::bad_repeat},               {"infinit", true, Fault::bad_real},
      {"nan", true, Fault::not_finite},               {"-Infinity", true, Fault::not_finite},
      {"2*INF", true, Fault::not_finite},
  };
  for (const Case& c : cases) {
    std::int32_t i = 0;
    float f = 0;
    const Target t = c.real ? Target{&f} : Target{&i};
    const ReadResult r = recio::read_list(c.line, {t});
    EXPECT_EQ(r.status, Status::error) << c.line;
    EXPECT_EQ(r.fault, c.fault) << c.line;
  }
}

// A quoted text closes on its line: one whose line ends first fails the read
// on that line, naming the text from the quote, and the lines after it are
// left to the next read (the answers that follow a typed name, say).
TEST(RecioListRead, AQuoteNotClosedOnItsLineFailsThere) {
  struct Case {
    const char* text;
    const char* token;
  };
  const Case cases[] = {
      {"x 'forest cover\nwater' 3\n", "'forest cover"},
      {"x \"forest\nwater' 3\n", "\"forest"},
      {"x 'it''\nwater' 3\n", "'it''"},  // the doubled quote is a quote inside the text
      {"x '\r\nwater' 3\n", "'"},         // the carriage return before the line feed is no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineSource src = LineSource::from_text(c.text);
    ListReader reader(src);
    std::string a, b, next;
    const ReadResult r = reader.read({Text{&a, 20}, Text{&b, 20}});
    EXPECT_EQ(r.status, Status::error);
    EXPECT_EQ(r.fault, Fault::unclosed_quote);
    EXPECT_EQ(r.item, 2);
    EXPECT_EQ(r.line, 1u);
    EXPECT_EQ(r.token, c.token);
    EXPECT_EQ(r.reason(), "the quote is not closed");
    EXPECT_EQ(b, "");
    ASSERT_TRUE(reader.read({Text{&next, 20}}));
    EXPECT_EQ(next, "water'");

    const std::string held(c.text, std::string_view(c.text).find('\n'));
    const ReadResult h = recio::read_list(held, {Text{&a, 20}, Text{&b, 20}});
    EXPECT_EQ(h.fault, Fault::unclosed_quote);
    EXPECT_EQ(h.token, c.token);
  }
  EXPECT_EQ(recio::unclosed_quote("the map file name"), "the quote that opens the map file name is not closed");
}

TEST(RecioListRead, RealForms) {
  float v[4] = {};
  ASSERT_TRUE(recio::read_list_floats("-1e-50 1e-40 +1.5D+2 -2-1", v));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v[0]), 0x80000000u);  // underflow keeps the sign
  EXPECT_EQ(v[1], 1e-40f);                                      // a subnormal is kept
  EXPECT_EQ(v[2], 150.0f);
  EXPECT_EQ(v[3], -0.2f);
}

// The ends of single precision read back exactly, in free format and in
// fixed columns: the largest float and its neighbours below, the smallest
// normal and subnormal floats. A value past the largest (beyond half a step
// above it) is refused; one below half the smallest subnormal is a zero of
// its sign.
TEST(RecioListRead, TheEndsOfTheFloatRangeReadExactly) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> bits;  // empty: refused as too large
  };
  const Case cases[] = {
      {"3.4028235e38", 0x7F7FFFFFu},  // the largest float, 3.40282347e38
      {"-3.4028235e38", 0xFF7FFFFFu},
      {"3e38", std::bit_cast<std::uint32_t>(3e38f)},
      {"1e38", std::bit_cast<std::uint32_t>(1e38f)},
      {"0.1e39", std::bit_cast<std::uint32_t>(1e38f)},
      {"1.17549435e-38", 0x00800000u},  // the smallest normal
      {"1.4e-45", 0x00000001u},         // the smallest subnormal, 1.401e-45
      {"-1.4e-45", 0x80000001u},
      {"8e-46", 0x00000001u},  // above half the smallest subnormal (7.006e-46)
      {"7e-46", 0x00000000u},  // below it
      {"-7e-46", 0x80000000u},
      {"3.4028236e38", std::nullopt},  // past 3.40282357e38, halfway from the largest float to 2^128
      {"3.5e38", std::nullopt},
      {"1e39", std::nullopt},
      {"-1e39", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float v = 0.0f;
    const ReadResult r = recio::read_list(c.text, {Target{&v}});
    const std::optional<float> field = recio::parse_real_field(c.text, 0);
    if (!c.bits) {
      EXPECT_EQ(r.fault, Fault::real_overflow);
      EXPECT_EQ(field, std::nullopt);
      continue;
    }
    EXPECT_TRUE(r) << r.reason();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), *c.bits);
    EXPECT_EQ(field ? std::optional(std::bit_cast<std::uint32_t>(*field)) : std::nullopt, c.bits);
  }
}

// Numbers of at most 8 digits, up to 2^24 and scaled by 10^-10 to 10^10, read
// through one single-precision operation on exact operands; those just past
// either limit through the general conversion. Both give the nearest float,
// as the compiler gives it for the same literal.
TEST(RecioListRead, ShortNumbersReadAsTheNearestFloat) {
  const std::pair<const char*, float> cases[] = {
      {"16777216", 16777216.0f},     {"16777217", 16777217.0f},   {"1234.5678", 1234.5678f},
      {"0.16777217", 0.16777217f},   {"0.3", 0.3f},               {"-0.1", -0.1f},
      {"0.0000000001", 1e-10f},      {"1e-11", 1e-11f},           {"12345678e10", 12345678e10f},
      {"12345678e11", 12345678e11f}, {"123456789", 123456789.0f}, {"0.000123456", 0.000123456f},
      // Past the limits by one step each: ten digits do not fit the exact
      // whole number (4294967297 is 2^32 + 1), and 10^11 is not exact in
      // single precision (5^11 needs 27 bits).
      {"4294967297", 4294967297.0f}, {"0.4294967300", 0.42949673f}, {"10000001e11", 10000001e11f},
  };
  for (const auto& [text, value] : cases) {
    float v = -1.0f;
    EXPECT_TRUE(recio::read_list(text, {Target{&v}})) << text;
    EXPECT_EQ(v, value) << text;
  }
}

// Grid rows of plain numbers, over two lines and from one held line: each
// reads as the nearest float to its decimal text, as the compiler gives it
// for the same literal (99999.99 is not 9999999 times the float nearest 0.01,
// which lies one float lower), the sign of a negative zero kept.
TEST(RecioListRead, PlainRowsReadAsTheNearestFloat) {
  const char* text = "1234.5 0.3 -0.1 8388.607 99999.99 0.0001\n-0 00012.50 16777216 16777217 7. -.25\n";
  const float want[] = {1234.5f, 0.3f,  -0.1f,        8388.607f,    99999.99f, 0.0001f,
                        -0.0f,   12.5f, 16777216.0f, 16777216.0f, 7.0f,      -0.25f};
  LineSource src = LineSource::from_text(text);
  ListReader reader(src);
  float got[12] = {};
  ASSERT_TRUE(reader.read_floats(got));
  float held[6] = {};
  ASSERT_TRUE(recio::read_list_floats(std::string_view(text).substr(0, std::string_view(text).find('\n')), held));
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k])) << "value " << k + 1;
    if (k < 6) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(held[k]), std::bit_cast<std::uint32_t>(want[k])) << "value " << k + 1;
    }
  }
  std::int32_t ints[5] = {};
  ASSERT_TRUE(recio::read_list_ints("0 -7 123456789 -0 00042", ints));
  EXPECT_EQ(std::vector<std::int32_t>(ints, ints + 5), (std::vector<std::int32_t>{0, -7, 123456789, 0, 42}));
}

// A number reads as the nearest float to its decimal value however many
// digits it has: the exponent makes up for millions of leading zeros or of
// digits, and only a value itself too large is refused.
TEST(RecioListRead, LongNumbersReadAsTheirValue) {
  const std::string zeros(9'999'998, '0');
  struct Case {
    std::string text;
    float value;
  };
  const Case cases[] = {
      {"0." + zeros + "9e10000000", 90.0f},              // 9 x 10^-9999999 x 10^10000000
      {"1" + zeros + "00e-9999999", 10.0f},              // 10^9999999 x 10^-9999999 x 10
      {"0." + zeros + "001e9999999", 0.01f},             // 10^-10000001 x 10^9999999
      {"-" + zeros + "25" + zeros + "e-9999996", -2500.0f},
      {"0e99999999999999999999", 0.0f},                  // no significant digit: zero whatever the exponent
      {"1e-99999999999999999999", 0.0f},
      {"123456789012345678901234567890e-20", 1234567936.0f},  // 1234567890.12..: floats there lie 128 apart
      {"3" + zeros + "e-9999990", 300000000.0f},
  };
  for (const Case& c : cases) {
    float v = -1.0f;
    const ReadResult r = recio::read_list(c.text, {Target{&v}});
    EXPECT_TRUE(r) << c.text.substr(0, 40);
    EXPECT_EQ(v, c.value) << c.text.substr(0, 40);
  }
  for (const std::string& text : {std::string("1e99999999999999999999"), "0." + zeros + "1e10000040", "1" + zeros + "e32"}) {
    float v = 0.0f;
    EXPECT_EQ(recio::read_list(text, {Target{&v}}).fault, Fault::real_overflow) << text.substr(0, 40);
  }
  EXPECT_EQ(recio::parse_real_field("0." + zeros + "9e10000000", 0), 90.0f);
}

// Numbers that are not finite are refused by every reader, naming the text.
TEST(RecioListRead, NotFiniteIsRefusedEverywhere) {
  float row[3] = {};
  ReadResult r = recio::read_list_floats("1 nan 3", row);
  EXPECT_EQ(r.fault, Fault::not_finite);
  EXPECT_EQ(r.item, 2);
  EXPECT_EQ(r.token, "nan");
  EXPECT_EQ(r.reason(), "not a finite number");
  auto src = recio::LineSource::from_text("1 2\n-inf\n");
  recio::ListReader reader(src);
  r = reader.read_floats(row);
  EXPECT_EQ(r.fault, Fault::not_finite);
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(recio::parse_real_field("nan", 0), std::nullopt);
}

// File names: with `path` a slash inside a word belongs to the word; a slash
// that starts a word still ends the values.
TEST(RecioListRead, PathWordsKeepTheirSlashes) {
  std::string a = "a", b = "b";
  const Target names[] = {Text{&a, 40, true}, Text{&b, 40, true}};
  ReadResult r = recio::read_list("maps/basin.map  ../x/y.r2c", names);
  EXPECT_TRUE(r);
  EXPECT_EQ(a, "maps/basin.map");
  EXPECT_EQ(b, "../x/y.r2c");

  a = "a";
  b = "b";
  r = recio::read_list("c:/maps/z.map, /rest", names);
  EXPECT_TRUE(r);
  EXPECT_TRUE(r.slash);
  EXPECT_EQ(r.item, 2);  // the first target the slash left without a value
  EXPECT_EQ(a, "c:/maps/z.map");
  EXPECT_EQ(b, "b");

  // Cut to the declared width.
  std::string shortname;
  ASSERT_TRUE(recio::read_list("'maps/a b.map'", {Text{&shortname, 6, true}}));
  EXPECT_EQ(shortname, "maps/a");
}

// A question and its answer alternate on the console: a read takes exactly the
// lines it needs and leaves the rest of the input where it is.
TEST(RecioListRead, ConsoleReadsNoFurtherThanItNeeds) {
  std::istringstream in("3 4 extra\n\n5\n6 7\nnext answer\nlast\n");
  LineSource console(in);
  ListReader reader(console);
  std::int32_t a = 0, b = 0;
  ASSERT_TRUE(reader.read({&a, &b}));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "");  // the blank line is still unread

  ASSERT_TRUE(reader.read({&a, &b}));  // over a line end
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
  std::getline(in, rest);
  EXPECT_EQ(rest, "next answer");

  EXPECT_TRUE(reader.skip_record());  // "last"
  EXPECT_TRUE(console.at_end());
  EXPECT_EQ(reader.skip_record().status, Status::end);
}

// The map reader takes titles as whole lines and rows as values from one source.
TEST(RecioListRead, WholeLinesAndValuesMix) {
  LineSource src = LineSource::from_text("Title line\r\n1 2\r\n3\r\n  second title\r\n4 5 6\r\n");
  ListReader reader(src);
  EXPECT_EQ(src.next(), "Title line");
  float row[3] = {};
  ASSERT_TRUE(reader.read_floats(row));
  EXPECT_EQ(row[2], 3.0f);
  EXPECT_EQ(src.next(), "  second title");
  EXPECT_EQ(src.line_no(), 4u);
  std::int32_t ints[3] = {};
  ASSERT_TRUE(reader.read_ints(ints));
  EXPECT_EQ(ints[2], 6);
  EXPECT_FALSE(src.next());
}

// read_floats/read_ints must behave exactly as read() with as many targets.
// A repeat count of values passed over, or of nulls, is passed at once: a
// read that passes over thousands of the largest counts ends at once, where
// taking the values one by one would take hours. The read runs in a child
// process ended after kHangSeconds, so that such a slip fails, not hangs.
TEST(RecioListRead, RepeatCountsOfValuesPassedOverArePassedAtOnce) {
  constexpr std::size_t kCounts = 4000;
  constexpr std::size_t kLargest = 2147483647;
  std::string text;
  for (std::size_t i = 0; i < kCounts; ++i) text += i % 2 == 0 ? "2147483647*5\n" : "2147483647*\n";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(testing_zal::kHangSeconds);
    // One value more than the counts hold: the read meets the end of the text.
    auto src = LineSource::from_text(text);
    ListReader reader(src);
    const ReadResult r = reader.pass_values(kCounts * kLargest + 1);
    EXPECT_EQ(r.status, Status::end);
    EXPECT_EQ(r.line, kCounts);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
              ? "the values were still being passed after " + std::to_string(testing_zal::kHangSeconds) + " seconds"
              : "wait status " + std::to_string(status));
}

TEST(RecioListRead, BulkReadersAgreeWithGeneralReader) {
  const char* inputs[] = {
      "1 2 3 4\n",        "1,,3\n4\n",         "2*5 7\n8 9\n",       "1.5d2 -0 .5e1\n1+2\n", "3*\n9\n",
      "1 2 /\n3 4\n",     "1 x 3 4\n5 6 7 8\n", "1e40 2 3 4\n",      "1,2,\n3\n\n4\n",       "1 2\n",
      "7 8 9 10 11 12\n", "+7,-0 , 007\n1\n",   "2147483648 1 1 1\n", "0*1 2 3 4\n",          "'1' 2 3 4\n",
      // Plain numbers beside the forms the quick path leaves to the general
      // reader: nulls after blanks, a tab, a comma at the line's end, a slash
      // right after a number, a second point, 9 digits, a repeat after plain
      // numbers, a quote right after one, a word, an integer too large.
      "1 ,2 , ,4\n",      "1\t2,3 ,\n4\n",     "5/ 6\n7 8\n",        "1.5.2 3 4 5\n",         "12345678.9 1 2 3\n",
      "-1.25 3*0.5\n",    "1 2 3'x' 4\n",       "1 2 abc 4\n",        "99999999999 1 2 3\n",   "1. -.5 0.000001 7\n",
      "1 2\n3 4,,\n",     "- 1 2 3 4\n",        ". 1 2 3\n",          ",5 6 7 8\n",            " , 5,6,,8\n",
  };
  for (const char* input : inputs) {
    for (int pass = 0; pass < 2; ++pass) {
      LineSource bulk_src = LineSource::from_text(input);
      LineSource general_src = LineSource::from_text(input);
      ListReader bulk(bulk_src), general(general_src);
      ReadResult rb, rg;
      std::vector<std::uint32_t> got, want;
      if (pass == 0) {
        float b[4] = {-9, -9, -9, -9}, g[4] = {-9, -9, -9, -9};
        rb = bulk.read_floats(b);
        rg = general.read({&g[0], &g[1], &g[2], &g[3]});
        for (int k = 0; k < 4; ++k) {
          got.push_back(std::bit_cast<std::uint32_t>(b[k]));
          want.push_back(std::bit_cast<std::uint32_t>(g[k]));
        }
        // The held-line forms as well, on the first line.
        const std::string first(input, std::string_view(input).find('\n'));
        float hb[4] = {-9, -9, -9, -9}, hg[4] = {-9, -9, -9, -9};
        const ReadResult hrb = recio::read_list_floats(first, hb);
        const ReadResult hrg = recio::read_list(first, {&hg[0], &hg[1], &hg[2], &hg[3]});
        EXPECT_EQ(hrb.status, hrg.status) << input;
        EXPECT_EQ(hrb.item, hrg.item) << input;
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(std::bit_cast<std::uint32_t>(hb[k]), std::bit_cast<std::uint32_t>(hg[k])) << input;
      } else {
        std::int32_t b[4] = {-9, -9, -9, -9}, g[4] = {-9, -9, -9, -9};
        rb = bulk.read_ints(b);
        rg = general.read({&g[0], &g[1], &g[2], &g[3]});
        got.assign(b, b + 4);
        want.assign(g, g + 4);
      }
      EXPECT_EQ(got, want) << input << " pass " << pass;
      EXPECT_EQ(rb.status, rg.status) << input;
      EXPECT_EQ(rb.fault, rg.fault) << input;
      EXPECT_EQ(rb.item, rg.item) << input;
      EXPECT_EQ(rb.line, rg.line) << input;
      EXPECT_EQ(rb.token, rg.token) << input;
      EXPECT_EQ(rb.slash, rg.slash) << input;
      EXPECT_EQ(bulk_src.next(), general_src.next()) << input;  // the next read starts at the same place
    }
  }
}

TEST(RecioFixedRead, FieldParsers) {
  EXPECT_EQ(recio::parse_int_field(" - 5"), -5);
  EXPECT_EQ(recio::parse_int_field("     "), 0);
  EXPECT_EQ(recio::parse_int_field(""), 0);
  EXPECT_EQ(recio::parse_int_field("-"), std::nullopt);
  EXPECT_EQ(recio::parse_int_field("1.5"), std::nullopt);
  EXPECT_EQ(recio::parse_int_field("99999999999"), std::nullopt);
  EXPECT_EQ(recio::parse_real_field("  1 000  ", 3), 1.0f);
  EXPECT_EQ(recio::parse_real_field("15E2", 3), 1.5f);
  EXPECT_EQ(recio::parse_real_field("-5", 3), -0.005f);
  EXPECT_EQ(recio::parse_real_field("1000.", 3), 1000.0f);
  EXPECT_EQ(recio::parse_real_field("1d2", 0), 100.0f);
  EXPECT_EQ(recio::parse_real_field("", 3), 0.0f);
  EXPECT_EQ(recio::parse_real_field("1e39", 0), std::nullopt);
  EXPECT_EQ(recio::parse_real_field("inf", 0), std::nullopt);
  EXPECT_EQ(recio::parse_real_field("0.5,", 0), std::nullopt);
}

TEST(RecioFixedRead, RowReadersAgreeWithLayouts) {
  const char* lines[] = {"  12    12.51234", "-1.51e2  1 2", "1E+21+2 -1-1", "", "  5.  abc  1", "1.5E"};
  for (const char* line : lines) {
    float fast[4] = {-9, -9, -9, -9}, slow[4] = {-9, -9, -9, -9};
    const ReadResult a = recio::read_fixed_floats(line, 4, 0, fast);
    const ReadResult b = recio::read_fixed(line, Layout("(999f4.0)"), {&slow[0], &slow[1], &slow[2], &slow[3]});
    EXPECT_EQ(a.status, b.status) << line;
    EXPECT_EQ(a.item, b.item) << line;
    EXPECT_EQ(a.token, b.token) << line;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fast[k], slow[k]) << line << " field " << k + 1;
  }
  std::int32_t v[5] = {};
  EXPECT_TRUE(recio::read_fixed_ints("12345\r", 2, v));
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 5), (std::vector<std::int32_t>{12, 34, 5, 0, 0}));
  const ReadResult bad = recio::read_fixed_ints(" 1 a 3", 2, v);
  EXPECT_EQ(bad.status, Status::error);
  EXPECT_EQ(bad.item, 2);
  EXPECT_EQ(bad.token, " a");
}

TEST(RecioFixedRead, TextsAndSkips) {
  std::string name, rest;
  std::int32_t n = 0;
  ASSERT_TRUE(recio::read_fixed("abcXY12tail", Layout("(A3,2X,I2,A)"), {Text{&name, 0}, &n, Text{&rest, 0}}));
  EXPECT_EQ(name, "abc");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(rest, "tail");  // A without a width into a text of no fixed width: the rest of the line
  // A into a shorter declared text: the rightmost characters of the field.
  ASSERT_TRUE(recio::read_fixed("abcdef", Layout("(A6)"), {Text{&name, 2}}));
  EXPECT_EQ(name, "ef");
}

// From a LineSource a layout goes on to the next line at '/' and when its
// end is reached with targets left; from a single line that is the end.
TEST(RecioFixedRead, RecordsContinueOnFollowingLines) {
  std::int32_t v[5] = {};
  const std::vector<Target> t = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  LineSource src = LineSource::from_text(" 1 2 3\n 4 5\n 6\n 7\n");
  ASSERT_TRUE(recio::read_fixed(src, Layout("(3i2)"), t));
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  ASSERT_TRUE(recio::read_fixed(src, Layout("(i2/i2)"), {&v[0], &v[1]}));
  EXPECT_EQ(v[0], 6);
  EXPECT_EQ(v[1], 7);
  const ReadResult end = recio::read_fixed(src, Layout("(i2)"), {&v[0]});
  EXPECT_EQ(end.status, Status::end);

  const ReadResult one = recio::read_fixed(" 1 2 3 4 5", Layout("(3i2)"), t);
  EXPECT_EQ(one.status, Status::end);
  EXPECT_EQ(one.item, 4);
}

TEST(RecioFixedRead, MisuseIsALogicError) {
  std::int32_t i = 0;
  float f = 0;
  std::string s;
  EXPECT_THROW(recio::read_fixed("1", Layout("('x',I5)"), {&i}), std::logic_error);
  EXPECT_THROW(recio::read_fixed("1", Layout("(I5)"), {&f}), std::logic_error);
  EXPECT_THROW(recio::read_fixed("1", Layout("(F5.1)"), {&i}), std::logic_error);
  EXPECT_THROW(recio::read_fixed("1", Layout("(A5)"), {&i}), std::logic_error);
  EXPECT_THROW(recio::read_fixed("1", Layout("(I5)"), {Text{&s, 5}}), std::logic_error);
}

}  // namespace
