// Free-format output records, as an independent Fortran run time writes them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "io/recio.hpp"

namespace {

using recio::FixedText;
using recio::FreeLine;

struct RealRow {
  std::uint32_t bits;
  const char* expect;
};

// One real per record: nine significant digits, F form for 0.1 <= N < 1e9
// (N the rounded value), else the exponent form in 16 columns.
const RealRow kReals[] = {
    {0x00000000u, "   0.00000000    "},  // 0.0
    {0x80000000u, "  -0.00000000    "},  // -0.0
    {0x3F800000u, "   1.00000000    "},  // 1.0
    {0xBF800000u, "  -1.00000000    "},  // -1.0
    {0x3DCCCCCDu, "  0.100000001    "},  // 0.1
    {0x3F000000u, "  0.500000000    "},  // 0.5
    {0x40200000u, "   2.50000000    "},  // 2.5
    {0xC0200000u, "  -2.50000000    "},  // -2.5
    {0x377BA882u, "   1.49999996E-05"},  // 1.5e-5
    {0x3A83126Fu, "   1.00000005E-03"},  // 0.001
    {0x3DCC985Fu, "   9.98999998E-02"},  // 0.0999
    {0x3DCCCCCDu, "  0.100000001    "},  // 0.1
    {0x42F6E979u, "   123.456001    "},  // 123.456
    {0x43986666u, "   304.799988    "},  // 304.8
    {0x447A0000u, "   1000.00000    "},  // 1000.0
    {0x48EB9880u, "   482500.000    "},  // 482500.0
    {0x4AA5B9C8u, "   5430500.00    "},  // 5430500.0
    {0x4B18967Fu, "   9999999.00    "},  // 9999999.0
    {0x4CBEBC20u, "   100000000.    "},  // 1.0e8
    {0x4E6E6B28u, "   1.00000000E+09"},  // 1.0e9
    {0x4B800000u, "   16777216.0    "},  // 16777216.0
    {0x501502F9u, "   1.00000000E+10"},  // 1.0e10
    {0x7F7FC99Eu, "   3.39999995E+38"},  // 3.4e38
    {0x006CE3EEu, "   9.99999935E-39"},  // 1.0e-38
    {0x3E800000u, "  0.250000000    "},  // 0.25
    {0x3F400000u, "  0.750000000    "},  // 0.75
    {0xC2978000u, "  -75.7500000    "},  // -75.75
    {0x42350000u, "   45.2500000    "},  // 45.25
    {0xBF000000u, " -0.500000000    "},  // -0.5
    {0x3DCCCCCCu, "   9.99999940E-02"},  // 0.099999994
    {0x3F7FFFFEu, "  0.999999881    "},  // 0.9999999
    {0x4E6E6B27u, "   999999936.    "},  // 999999940.0
    {0x4A000001u, "   2097152.25    "},  // 2097152.25 (tie at 9 digits)
    {0x49000002u, "   524288.125    "},  // 524288.125
    {0xB77BA882u, "  -1.49999996E-05"},  // -1.5e-5
    {0x4CEB79A3u, "   123456792.    "},  // 123456789.0
    // Near ties nine digits into a value of order 1e-5, where the value
    // times 10^13 is not exact in a double: 4.50017505499999970.. rounds
    // down, 9.31019676500000006.. rounds up.
    {0x383CC043u, "   4.50017505E-05"},
    {0x38C33FBDu, "   9.31019677E-05"},
    {0x7F800000u, "         Infinity"},  // +Inf
    {0xFFC00000u, "              NaN"},  // NaN
};

TEST(RecioFreeLine, RealsMatchReference) {
  for (const RealRow& r : kReals) {
    FreeLine line;
    line << std::bit_cast<float>(r.bits);
    EXPECT_EQ(line.str(), r.expect) << std::hex << r.bits;
  }
}

TEST(RecioFreeLine, IntegersMatchReference) {
  const std::int32_t values[] = {0, 1, -1, 42, 99999, 100000, -1234567, 2147483647, -2147483647};
  const char* expect[] = {"           0", "           1", "          -1", "          42", "       99999",
                          "      100000", "    -1234567", "  2147483647", " -2147483647"};
  for (std::size_t k = 0; k < std::size(values); ++k) EXPECT_EQ((FreeLine() << values[k]).str(), expect[k]);
  EXPECT_EQ((FreeLine() << std::int16_t{3}).str(), "      3");

  FreeLine thirty;
  for (std::int32_t k = 1; k <= 30; ++k) thirty << k;
  EXPECT_EQ(thirty.str(),
            "           1           2           3           4           5           6           7           8"
            "           9          10          11          12          13          14          15          16"
            "          17          18          19          20          21          22          23          24"
            "          25          26          27          28          29          30");
}

// A blank before every item except a text right after a text.
TEST(RecioFreeLine, MixedRecordsMatchReference) {
  EXPECT_EQ(FreeLine().str(), "");
  EXPECT_EQ((FreeLine() << "Normal ending").str(), " Normal ending");
  EXPECT_EQ((FreeLine() << " Normal ending").str(), "  Normal ending");
  EXPECT_EQ((FreeLine() << "abc" << "def").str(), " abcdef");
  EXPECT_EQ((FreeLine() << FixedText<10>("ab") << "z").str(), " ab        z");
  EXPECT_EQ((FreeLine() << '#' << " " << FixedText<20>("forest")).str(), " # forest              ");
  EXPECT_EQ((FreeLine() << 1 << 1482 << " > " << 1490).str(), "           1        1482  >         1490");
  EXPECT_EQ((FreeLine() << "reachcount=" << 3 << " in ftch").str(), " reachcount=           3  in ftch");
  EXPECT_EQ((FreeLine() << 5 << std::string("x")).str(), "           5 x");
  EXPECT_EQ((FreeLine() << "margin" << std::int16_t{-32768}).str(), " margin -32768");
  EXPECT_EQ((FreeLine() << 482500.0f << 5430500.0f << 1 << 500.0f << 304.8f).str(),
            "   482500.000       5430500.00               1   500.000000       304.799988    ");
  EXPECT_EQ((FreeLine() << "xorigin=" << 482000.0f).str(), " xorigin=   482000.000    ");
  EXPECT_EQ((FreeLine() << 1.0f << "x" << 2).str(), "   1.00000000     x           2");
  EXPECT_EQ((FreeLine() << true << false).str(), " T F");

  FreeLine twelve;
  for (int k = 1; k <= 12; ++k) twelve << 1.5f * static_cast<float>(k);
  EXPECT_EQ(twelve.str(),
            "   1.50000000       3.00000000       4.50000000       6.00000000       7.50000000       9.00000000"
            "       10.5000000       12.0000000       13.5000000       15.0000000       16.5000000       18.0000000    ");

  FreeLine reused;
  reused << "a" << 1;
  reused.clear();
  reused << "b";
  EXPECT_EQ(reused.str(), " b");
}

// Records written one after another into a file's text: each follows the
// text before it, a text first in a record still gets its blank, and the
// text comes back whole.
TEST(RecioFreeLine, RecordsAppendedToText) {
  std::string text = "head\n";
  FreeLine first(std::move(text));
  first << 7 << 2.5f;
  text = first.take();
  text += '\n';
  FreeLine second(std::move(text));
  second << "ab" << "cd" << std::int16_t{-3};
  text = second.take();
  EXPECT_EQ(text, "head\n           7   2.50000000    \n abcd     -3");
  FreeLine after_text(std::string("x"));
  after_text << "a";
  std::string taken = after_text.take();
  EXPECT_EQ(taken, "x a");
}

}  // namespace
