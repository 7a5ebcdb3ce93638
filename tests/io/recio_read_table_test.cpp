// Free-format and fixed-column input, case by case. The expected results are
// those of an independent Fortran run time, except on the rows marked where
// this module deliberately departs from it.
//
// Inputs use this notation: '@' a line break, '^' a TAB, '}' a
// carriage return; the text ends with a line feed unless it ends with '$'.
// Signature letters name one target each: i int32, r float, and texts c (20
// characters), k (10), j (60), l (80), a (1); for fixed columns a (1), b (40),
// n (256). ';' separates successive reads on the same input. Targets start as
// -99, -99.0, "UNSET" ("?" for a), so a sentinel in a result means the
// target was left unchanged. Results: ios=0 / ios=EOF / ios=ERR@item, then
// each target (reals as their bit patterns), and the line a further read
// would start on ("<EOF>" when none is left).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "io/recio.hpp"

namespace {

using recio::Layout;
using recio::LineSource;
using recio::ListReader;
using recio::ReadResult;
using recio::Status;
using recio::Target;
using recio::Text;

// Expands a row's input text in one pass, one character for one. The file flag decides whether the
// result ends in a line feed: file rows get one added, held lines do not. With file set, "1 2}@3
// 4}" becomes two lines that both end in CR LF, and an empty input becomes a single empty line.
std::string decode(std::string_view in, bool file) {
  std::string s;
  bool final_lf = file;
  for (std::size_t k = 0; k < in.size(); ++k) {
    const char c = in[k];
    // The mark counts at the last position alone, so a '$' elsewhere in an input is copied as an
    // ordinary character. At the end it is dropped and cancels the added line feed: "3 4$" gives
    // "3 4" with nothing after it.
    if (c == '$' && k + 1 == in.size()) {
      final_lf = false;
    } else {
      s.push_back(c == '@' ? '\n' : c == '^' ? '\t' : c == '}' ? '\r' : c);
    }
  }
  if (final_lf) s.push_back('\n');
  return s;
}

// Reals are compared by their bits, so a result one unit off in the last place fails, and -0
// (80000000) differs from 0 (00000000), as case 53 of the list table needs. 0.5 shows as 3F000000
// and the untouched value -99.0 as C2C60000.
std::string hex(float v) {
  // Eight hexadecimal digits and the terminating null take nine bytes, so sixteen are enough for
  // any float.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<std::uint32_t>(v));
  return buf;
}

// The variables of a case: each read uses the first variables of
// each letter, so values persist from one read to the next.
struct Vars {
  // Eight variables per letter is the limit for one read: a signature that repeats a letter more
  // than eight times would index past the array. The longest run in the tables is five.
  std::int32_t i[8];
  float r[8];
  // The first index is the letter's character code and the second the occurrence, so text['c'][1]
  // is the second c of a read. Letters must therefore be plain ASCII, below 128.
  std::string text[128][8];

  Vars() {
    for (auto& v : i) v = -99;
    for (auto& v : r) v = -99.0f;
    for (auto& t : text)
      for (auto& v : t) v = "UNSET";
    // This has to follow the loop that fills each row with "UNSET", because it overwrites the row
    // for 'a' with a sentinel that fits a one-character target. Case 112 reads "/" and expects
    // this "?" back.
    for (auto& v : text['a']) v = "?";
  }

  // Gives the length a text target is declared with, which is where a longer value is cut: the 26
  // letters of case 80 come back as the first 10 in a k. The letters i and r never get here, and a
  // letter without a case would yield a target of width 0.
  static std::size_t width(char letter) {
    switch (letter) {
      case 'c': return 20;
      case 'k': return 10;
      case 'j': return 60;
      case 'l': return 80;
      case 'a': return 1;
      case 'b': return 40;
      case 'n': return 256;
    }
    return 0;
  }

  // Builds the target list for one read by walking the signature from left to right. The targets
  // hold pointers into this object, so it must stay alive and in place until the read is done. An
  // empty signature gives an empty list, which is how a read without items is made.
  std::vector<Target> targets(std::string_view sig) {
    std::vector<Target> t;
    // The counters start at zero in each call, so a later read reuses the first variables of a
    // letter. In case 36, "i;i" reads i[0] twice, and the second read, which meets the end of
    // input, still shows the 7 stored by the first.
    int used[128] = {};
    for (const char c : sig) {
      // The count before the increment is the index of this occurrence: "ccii" maps to c[0], c[1],
      // i[0] and i[1]. The cast keeps the index from going negative where char is signed.
      const int k = used[static_cast<unsigned char>(c)]++;
      if (c == 'i')
        t.emplace_back(&i[k]);
      else if (c == 'r')
        t.emplace_back(&r[k]);
      else
        t.emplace_back(Text{&text[static_cast<unsigned char>(c)][k], width(c)});
    }
    return t;
  }

  // Formats the outcome of one read in the notation of the expect column. It must be given the
  // same signature as targets(), since it repeats the same counting to find the variables that
  // read was aimed at. Call it after the read, because it prints the current contents of the
  // variables.
  std::string show(std::string_view sig, const ReadResult& res) {
    // The item number is shown for errors alone and counts from 1 in signature order. In
    // "ios=ERR@2 i=1 i=-99 i=-99" the first value was stored, the second failed and the third was
    // not reached.
    std::string s = res.status == Status::ok    ? "ios=0"
                    : res.status == Status::end ? "ios=EOF"
                                                : "ios=ERR@" + std::to_string(res.item);
    int used[128] = {};
    for (const char c : sig) {
      const int k = used[static_cast<unsigned char>(c)]++;
      s += ' ';
      s += c;
      s += '=';
      if (c == 'i') {
        s += std::to_string(i[k]);
      } else if (c == 'r') {
        s += hex(r[k]);
      } else {
        const std::string& v = text[static_cast<unsigned char>(c)][k];
        if (c == 'n') {  // a long text: shown trimmed, with its trimmed length
          // If the text is empty or all blanks, find_last_not_of returns npos, and adding 1 wraps
          // round to 0, so the result is "[] len_trim=0". Leading blanks count: " zalm_shd.r2c"
          // has length 13.
          const std::size_t n = v.find_last_not_of(' ') + 1;
          s += "[" + v.substr(0, n) + "] len_trim=" + std::to_string(n);
        } else {
          // Other texts are shown with their trailing blanks, so padding is part of the check.
          // List reads are expected to store the bare value, as in c=[ab], while fixed-column
          // reads are expected to fill the target to its full width with blanks.
          s += "[" + v + "]";
        }
      }
    }
    return s;
  }
};

// Cuts a signature at each ';' and keeps empty parts, because an empty part is a read without
// items that still uses up a line. "i;;i" gives "i", "" and "i", and an empty signature gives one
// empty part. The parts are views, so the signature text must outlive them.
std::vector<std::string_view> split_reads(std::string_view sig) {
  std::vector<std::string_view> reads;
  for (std::size_t start = 0;;) {
    const std::size_t semi = sig.find(';', start);
    // When no ';' is left, semi is npos and the length is huge, but substr cuts it at the end of
    // the text, so the last part needs no case of its own.
    reads.push_back(sig.substr(start, semi - start));
    if (semi == std::string_view::npos) return reads;
    // If the ';' was the last character, start now equals the size of the text. substr allows that
    // position and returns an empty view, so a trailing ';' adds one more empty read.
    start = semi + 1;
  }
}

// One row of the list-read table. The id appears in the failure message, to find the row again. A
// row with file set may hold several lines and several reads; a held line is given to one
// read_list call, so its signature must not contain ';'.
struct ListCase {
  int id;
  bool file;  // false: one held line
  const char* input;
  const char* sig;
  const char* expect;
  // Written as the rest of the line between bars, such as "|3|", or "<EOF>". Rows whose last read
  // meets the end of input use "n/a", and held lines leave it empty because they have no source to
  // read on from.
  const char* next;  // "n/a": not checked
};

// Neighbouring rows pin down rules that are easily confused. A comma at the end of a line does not
// make a null item by itself: "1,2,@3" takes the 3 from the next line, while "1,2,,@3" leaves the
// third target unchanged and the 3 unread. What is left of a line is dropped when a read ends: in
// case 19 the first read takes 1, 2 and 3, and the next starts at 5, not 4. A leftover repeat
// count is dropped too, as case 36 shows.
const ListCase kListCases[] = {
    {1, true, "1 2 3", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {2, true, "1,2,3", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {3, true, "  1 ,  2 ,3  ", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {4, true, "1^2^^3", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {5, true, "1;2;3", "iii", "ios=ERR@1 i=-99 i=-99 i=-99", "<EOF>"},  // ';' is not a separator (departs from the run time)
    {6, true, "1,,3", "iii", "ios=0 i=1 i=-99 i=3", "<EOF>"},
    {7, true, ",2,3", "iii", "ios=0 i=-99 i=2 i=3", "<EOF>"},
    {8, true, "1,2,", "iii", "ios=EOF i=1 i=2 i=-99", "n/a"},
    {9, true, "1,2,@3", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {10, true, "1,2,,@3", "iii", "ios=0 i=1 i=2 i=-99", "|3|"},
    {11, true, "1, ,3", "iii", "ios=0 i=1 i=-99 i=3", "<EOF>"},
    {12, true, "1,2/", "iii", "ios=0 i=1 i=2 i=-99", "<EOF>"},
    {13, true, "1 2 / 3", "iii", "ios=0 i=1 i=2 i=-99", "<EOF>"},
    {14, true, "1 2 /3@4 5 6", "iii;iii", "ios=0 i=1 i=2 i=-99 ; ios=0 i=4 i=5 i=6", "<EOF>"},
    {15, true, "/", "iii", "ios=0 i=-99 i=-99 i=-99", "<EOF>"},
    {16, true, ",/", "iii", "ios=0 i=-99 i=-99 i=-99", "<EOF>"},
    {17, true, "1@/@7 8 9", "iii;iii", "ios=0 i=1 i=-99 i=-99 ; ios=0 i=7 i=8 i=9", "<EOF>"},
    {18, true, "1 2@3 4", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {19, true, "1 2@3 4@5 6", "iii;ii", "ios=0 i=1 i=2 i=3 ; ios=0 i=5 i=6", "<EOF>"},
    {20, true, "1 2 3 4@5 6", "ii;ii", "ios=0 i=1 i=2 ; ios=0 i=5 i=6", "<EOF>"},
    {21, true, "1 2@@3", "iii", "ios=0 i=1 i=2 i=3", "<EOF>"},
    {22, true, "@@1 2", "ii", "ios=0 i=1 i=2", "<EOF>"},
    {23, true, "   @1 2", "ii", "ios=0 i=1 i=2", "<EOF>"},
    {24, true, "1", "ii", "ios=EOF i=1 i=-99", "n/a"},
    {25, true, "", "i", "ios=EOF i=-99", "n/a"},
    {26, true, "1 2@3 4", ";ii", "ios=0 ; ios=0 i=3 i=4", "<EOF>"},
    {27, true, "@3 4", ";ii", "ios=0 ; ios=0 i=3 i=4", "<EOF>"},
    {28, true, "1 2 3@4 5 6", "i;;i", "ios=0 i=1 ; ios=0 ; ios=EOF i=1", "n/a"},
    {29, true, "3*7", "iii", "ios=0 i=7 i=7 i=7", "<EOF>"},
    {30, true, "2*7 8", "iii", "ios=0 i=7 i=7 i=8", "<EOF>"},
    {31, true, "2*,5", "iii", "ios=0 i=-99 i=-99 i=5", "<EOF>"},
    {32, true, "2* 5", "iii", "ios=0 i=-99 i=-99 i=5", "<EOF>"},
    {33, true, "2*", "ii", "ios=0 i=-99 i=-99", "<EOF>"},
    {34, true, "3*0.5", "rrr", "ios=0 r=3F000000 r=3F000000 r=3F000000", "<EOF>"},
    {35, true, "2*'ab' x", "ccc", "ios=0 c=[ab] c=[ab] c=[x]", "<EOF>"},
    {36, true, "2*7 8", "i;i", "ios=0 i=7 ; ios=EOF i=7", "n/a"},
    {37, true, "0*7 8", "ii", "ios=ERR@1 i=-99 i=-99", "<EOF>"},  // after a failed read the next one starts on the next line (departs from the run time)
    {38, true, "*7", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {39, true, "+7 -0 007", "iii", "ios=0 i=7 i=0 i=7", "<EOF>"},
    {40, true, "2.0", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {41, true, "2.", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {42, true, "1e3", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {43, true, "12abc 5", "ii", "ios=ERR@1 i=-99 i=-99", "<EOF>"},
    {44, true, "abc 5", "ii", "ios=ERR@1 i=-99 i=-99", "<EOF>"},
    {45, true, "2147483647 -2147483648", "ii", "ios=0 i=2147483647 i=-2147483648", "<EOF>"},
    {46, true, "2147483648", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {47, true, "99999999999", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {48, true, "- 5", "i", "ios=ERR@1 i=-99", "<EOF>"},
    {49, true, "1 x 3@4 5 6", "iii;iii", "ios=ERR@2 i=1 i=-99 i=-99 ; ios=0 i=4 i=5 i=6", "<EOF>"},
    {50, true, "1 x 3@4 5 6", "iii;i", "ios=ERR@2 i=1 i=-99 i=-99 ; ios=0 i=4", "<EOF>"},
    {51, true, "1.5 2 -3e2 .5", "rrrr", "ios=0 r=3FC00000 r=40000000 r=C3960000 r=3F000000", "<EOF>"},
    {52, true, "5. 1.5d2 1.5E+02 1.5e-2", "rrrr", "ios=0 r=40A00000 r=43160000 r=43160000 r=3C75C28F", "<EOF>"},
    {53, true, "1.5+2 1.5-2 +.5e1 -0", "rrrr", "ios=0 r=43160000 r=3C75C28F r=40A00000 r=80000000", "<EOF>"},
    {54, true, "0.1 1E5 1.e5 -.5", "rrrr", "ios=0 r=3DCCCCCD r=47C35000 r=47C35000 r=BF000000", "<EOF>"},
    {55, true, "1,5", "rr", "ios=0 r=3F800000 r=40A00000", "<EOF>"},
    {56, true, "1.5.2", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {57, true, "abc", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {58, true, "1.5abc", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {59, true, "0.5#comment", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {60, true, "0.5 # comment", "r", "ios=0 r=3F000000", "<EOF>"},
    {61, true, "# comment", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {62, true, "1e40 1", "rr", "ios=ERR@1 r=C2C60000 r=C2C60000", "<EOF>"},  // beyond single precision: an error, not +Inf (departs from the run time)
    {63, true, "1e-50 1", "rr", "ios=0 r=00000000 r=3F800000", "<EOF>"},
    {64, true, "Infinity -inf NaN", "rrr", "ios=ERR@1 r=C2C60000 r=C2C60000 r=C2C60000", "<EOF>"},  // no input may carry a number that is not finite (departs from the run time)
    {65, true, "0.100E-03,   0.500    ,# lower zone", "rr", "ios=0 r=38D1B717 r=3F000000", "<EOF>"},
    {66, true, "0.100E-03,   0.500    ,# lower zone", "rrr", "ios=ERR@3 r=38D1B717 r=3F000000 r=C2C60000", "<EOF>"},
    {67, true, "1.5d", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {68, true, "e5", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {69, true, ".", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},  // '.' alone is not a number (departs from the run time)
    {70, true, "T", "r", "ios=ERR@1 r=C2C60000", "<EOF>"},
    {71, true, "forest cover", "c", "ios=0 c=[forest]", "<EOF>"},
    {72, true, "forest,cover", "cc", "ios=0 c=[forest] c=[cover]", "<EOF>"},
    {73, true, "'forest cover' x", "cc", "ios=0 c=[forest cover] c=[x]", "<EOF>"},
    {74, true, "\"a,b/c\" x", "cc", "ios=0 c=[a,b/c] c=[x]", "<EOF>"},
    {75, true, "'it''s' x", "cc", "ios=0 c=[it's] c=[x]", "<EOF>"},
    {76, true, "abc/def x", "cc", "ios=0 c=[abc] c=[UNSET]", "<EOF>"},
    {77, true, "abc/def", "c;c", "ios=0 c=[abc] ; ios=EOF c=[abc]", "n/a"},
    {78, true, "maps/basin.map", "c", "ios=0 c=[maps]", "<EOF>"},
    {79, true, "c:\\maps\\basin.map", "c", "ios=0 c=[c:\\maps\\basin.map]", "<EOF>"},
    {80, true, "abcdefghijklmnopqrstuvwxyz", "k", "ios=0 k=[abcdefghij]", "<EOF>"},
    {81, true, "abcdefghijklmnopqrstuvwxyz", "c", "ios=0 c=[abcdefghijklmnopqrst]", "<EOF>"},
    {82, true, "@@   @forest", "c", "ios=0 c=[forest]", "<EOF>"},
    {83, true, "3*abc", "c", "ios=0 c=[abc]", "<EOF>"},
    {84, true, "3*abc x", "cc", "ios=0 c=[abc] c=[abc]", "<EOF>"},
    {85, true, "12 forest", "cc", "ios=0 c=[12] c=[forest]", "<EOF>"},
    {86, true, "'unclosed x@y' z", "cc", "ios=ERR@1 c=[UNSET] c=[UNSET]", "|y' z|"},  // a quote closes on its own line, so a read never runs on into the next (departs from the run time)
    {87, true, "'ab'cd x", "cc", "ios=ERR@1 c=[UNSET] c=[UNSET]", "<EOF>"},  // after a failed read the next one starts on the next line (departs from the run time)
    {88, true, "ab'cd x", "cc", "ios=0 c=[ab'cd] c=[x]", "<EOF>"},
    {89, true, "a^b", "cc", "ios=0 c=[a] c=[b]", "<EOF>"},
    {90, true, "5", "c", "ios=0 c=[5]", "<EOF>"},
    {91, true, ",x", "cc", "ios=0 c=[UNSET] c=[x]", "<EOF>"},
    {92, true, "forest cover@20 30", "cii", "ios=ERR@2 c=[forest] i=-99 i=-99", "|20 30|"},
    {93, true, "version_#                     4", "li", "ios=0 l=[version_#] i=4", "<EOF>"},
    {94, true, "map_file_name                 zalm.map", "lc", "ios=0 l=[map_file_name] c=[zalm.map]", "<EOF>"},
    {95, true, "no_outlets_&_locations        2    1482    1043", "li", "ios=0 l=[no_outlets_&_locations] i=2", "<EOF>"},
    {96, true, "no_outlets_&_locations        2    1482    1043", "liii", "ios=0 l=[no_outlets_&_locations] i=2 i=1482 i=1043", "<EOF>"},
    {97, true, "wetland_split_%                  0.0000000", "lr", "ios=0 l=[wetland_split_%] r=00000000", "<EOF>"},
    {98, true, "split_type_1~2                2", "lk", "ios=0 l=[split_type_1~2] k=[2]", "<EOF>"},
    {99, true, "split_type_1~2                 ", "lk", "ios=EOF l=[split_type_1~2] k=[UNSET]", "n/a"},
    {100, true, "version_#@x", "l", "ios=0 l=[version_#]", "|x|"},
    {101, true, "", "l", "ios=EOF l=[UNSET]", "n/a"},
    {102, true, "Label,2@Heads,old,new@a,b,1,2,forest@c,d,3,2,grass", "li;c;ccii;ccii", "ios=0 l=[Label] i=2 ; ios=0 c=[Heads] ; ios=0 c=[a] c=[b] i=1 i=2 ; ios=0 c=[c] c=[d] i=3 i=2", "<EOF>"},
    {103, true, "a b,1,2,forest", "ccii", "ios=0 c=[a] c=[b] i=1 i=2", "<EOF>"},
    {104, true, "1 1 forest@2 1@3 2 water", "ii;ii;ii", "ios=0 i=1 i=1 ; ios=0 i=2 i=1 ; ios=0 i=3 i=2", "<EOF>"},
    {105, true, "1 1 forest@2 1@3 2 water", "iik;iik;iik", "ios=0 i=1 i=1 k=[forest] ; ios=0 i=2 i=1 k=[3] ; ios=EOF i=2 i=1 k=[3]", "n/a"},
    {106, true, "  1  2  3@  4  5  6", "iii;iii", "ios=0 i=1 i=2 i=3 ; ios=0 i=4 i=5 i=6", "<EOF>"},
    {107, true, "  1  2@  3@  4  5  6", "iii;iii", "ios=0 i=1 i=2 i=3 ; ios=0 i=4 i=5 i=6", "<EOF>"},
    {108, true, ":Projection   UTM", "jc", "ios=0 j=[:Projection] c=[UTM]", "<EOF>"},
    {109, true, "forest@ 50 50@ 100 0", "c;ii;ii", "ios=0 c=[forest] ; ios=0 i=50 i=50 ; ios=0 i=100 i=0", "<EOF>"},
    {110, true, "yes", "a", "ios=0 a=[y]", "<EOF>"},
    {111, true, "Y", "a", "ios=0 a=[Y]", "<EOF>"},
    {112, true, "/", "a", "ios=0 a=[?]", "<EOF>"},
    {113, true, "@@y", "a", "ios=0 a=[y]", "<EOF>"},
    {114, true, "1 2}@3 4}", "ii;ii", "ios=0 i=1 i=2 ; ios=0 i=3 i=4", "<EOF>"},
    {115, true, "forest}@x", "c;c", "ios=0 c=[forest] ; ios=0 c=[x]", "<EOF>"},
    {116, true, "1 2@3 4$", "ii;ii", "ios=0 i=1 i=2 ; ios=0 i=3 i=4", "<EOF>"},
    {117, true, "3 4$", "ii", "ios=0 i=3 i=4", "<EOF>"},
    {118, true, "^ 1^2", "ii", "ios=0 i=1 i=2", "<EOF>"},
    {119, false, ":flz,  0.1, 0.5 # c", "jrr", "ios=0 j=[:flz] r=3DCCCCCD r=3F000000", ""},
    {120, false, ":flz,   0.100E-03,   0.500    ,# lower zone oefficient", "jrr", "ios=0 j=[:flz] r=38D1B717 r=3F000000", ""},
    {121, false, ":flz,   0.100E-03,   0.500    ,# lower zone oefficient", "jrrr", "ios=ERR@4 j=[:flz] r=38D1B717 r=3F000000 r=C2C60000", ""},
    {122, false, ":flz 0.1", "jrr", "ios=EOF j=[:flz] r=3DCCCCCD r=C2C60000", ""},
    {123, false, ":flz,,0.5", "jrr", "ios=0 j=[:flz] r=C2C60000 r=3F000000", ""},
    {124, false, ":flz, ,0.5", "jrr", "ios=0 j=[:flz] r=C2C60000 r=3F000000", ""},
    {125, false, ":flz,0.1/ 0.7", "jrr", "ios=0 j=[:flz] r=3DCCCCCD r=C2C60000", ""},
    {126, false, ":flz,/", "jrr", "ios=0 j=[:flz] r=C2C60000 r=C2C60000", ""},
    {127, false, ":flz, 0.1, abc", "jrr", "ios=ERR@3 j=[:flz] r=3DCCCCCD r=C2C60000", ""},
    {128, false, ":flz, abc, 0.1", "jrr", "ios=ERR@2 j=[:flz] r=C2C60000 r=C2C60000", ""},
    {129, false, ":iopt, 2.0", "ji", "ios=ERR@2 j=[:iopt] i=-99", ""},
    {130, false, ":iopt,            2,# debug level", "ji", "ios=0 j=[:iopt] i=2", ""},
    {131, false, ":iopt,            2,# debug level", "jii", "ios=ERR@3 j=[:iopt] i=2 i=-99", ""},
    {132, false, ":iopt", "ji", "ios=EOF j=[:iopt] i=-99", ""},
    {133, false, "", "j", "ios=EOF j=[UNSET]", ""},
    {134, false, ":ClassName, forest, \"wet land\", water/x", "jkkk", "ios=0 j=[:ClassName] k=[forest] k=[wet land] k=[water]", ""},
    {135, false, ":ClassName,forest,crops,", "jkkk", "ios=EOF j=[:ClassName] k=[forest] k=[crops] k=[UNSET]", ""},
    {136, false, ":ClassName,forest,crops,,", "jkkk", "ios=0 j=[:ClassName] k=[forest] k=[crops] k=[UNSET]", ""},
    {137, false, ":sublim_rate,   0.1", "jr", "ios=0 j=[:sublim_rate] r=3DCCCCCD", ""},
    {138, false, ":xOrigin  482000.0", "jr", "ios=0 j=[:xOrigin] r=48EB5A00", ""},
    {139, false, ":Zone 17T", "ji", "ios=ERR@2 j=[:Zone] i=-99", ""},
    {140, false, ":Zone 17", "ji", "ios=0 j=[:Zone] i=17", ""},
    {141, false, ":xCount", "ji", "ios=EOF j=[:xCount] i=-99", ""},
    {142, false, "3*0.5", "rrr", "ios=0 r=3F000000 r=3F000000 r=3F000000", ""},
    {143, false, "1 2", "iii", "ios=EOF i=1 i=2 i=-99", ""},
    {144, false, "1 2,", "iii", "ios=EOF i=1 i=2 i=-99", ""},
    {145, false, "1 2 ,", "iii", "ios=EOF i=1 i=2 i=-99", ""},
};

// Runs the reads of a file case over `src` and returns the results and the next line.
std::string run_file_case(const ListCase& c, LineSource& src) {
  // One set of variables serves the whole case, so values carry over from read to read, and a new
  // set for each call keeps the in-memory run and the stream run apart.
  Vars v;
  ListReader reader(src);
  std::string got;
  for (const std::string_view sig : split_reads(c.sig)) {
    const auto t = v.targets(sig);
    // Each result starts with "ios=", so got is empty before the first read alone, even when that
    // read has no targets.
    if (!got.empty()) got += " ; ";
    // The read is an argument of show(), so it has finished and stored its values before show()
    // looks at the variables.
    got += v.show(sig, reader.read(t));
  }
  // The comparison goes through string_view because comparing two char pointers would compare
  // addresses, not text.
  if (std::string_view(c.next) != "n/a") {
    // The reader takes its lines from src, so asking src itself for a line after the last read
    // tells how far the reads got. In case 86 the failed read used up the first line, and "y' z"
    // comes next.
    const auto line = src.next();
    got += line ? " next=|" + std::string(*line) + "|" : " next=<EOF>";
  }
  return got;
}

// File rows run twice against the same expected text, so both kinds of source must agree on
// values, errors and the position afterwards. Held lines skip the reader and go straight to
// read_list, where no further line can supply missing items: "1 2" for three integers is the end
// of input.
TEST(RecioListRead, CasesMatchReference) {
  for (const ListCase& c : kListCases) {
    if (c.file) {
      std::string want = c.expect;
      // Appended in the form run_file_case uses, so the next line is checked by the same string
      // comparison as the results. Both sides leave it out for "n/a".
      if (std::string_view(c.next) != "n/a") want += std::string(" next=") + c.next;
      // The same reads from a text in memory (the file path) and from a stream (the console).
      LineSource text = LineSource::from_text(decode(c.input, true));
      EXPECT_EQ(run_file_case(c, text), want) << "case " << c.id;
      // The stream is a named variable declared before its LineSource, so it is still alive while
      // lines are drawn from it.
      std::istringstream in(decode(c.input, true));
      LineSource console(in);
      EXPECT_EQ(run_file_case(c, console), want) << "case " << c.id << " (stream)";
    } else {
      Vars v;
      // The targets point into v, which is why each held-line case has its own named Vars that
      // lasts through the read and the formatting.
      const auto t = v.targets(c.sig);
      EXPECT_EQ(v.show(c.sig, recio::read_list(decode(c.input, false), t)), c.expect) << "case " << c.id;
    }
  }
}

// One row of the fixed-column table: a single record read once with a Fortran-style layout. There
// is no file flag or next line, since read_fixed gets the record as text and has no source to
// advance.
struct FixedCase {
  int id;
  const char* layout;
  const char* input;
  const char* sig;
  const char* expect;
};

const FixedCase kFixedCases[] = {
    {1, "(i5)", "1482", "i", "ios=0 i=1482"},
    {2, "(i5)", "  12 ", "i", "ios=0 i=12"},
    {3, "(i5)", "12   ", "i", "ios=0 i=12"},
    {4, "(i5)", "1 2", "i", "ios=0 i=12"},
    {5, "(i5)", "", "i", "ios=0 i=0"},
    {6, "(i5)", "     ", "i", "ios=0 i=0"},
    {7, "(i5)", "123456", "i", "ios=0 i=12345"},
    {8, "(i5)", "-5", "i", "ios=0 i=-5"},
    {9, "(i5)", " - 5", "i", "ios=0 i=-5"},
    {10, "(i5)", "+3", "i", "ios=0 i=3"},
    {11, "(i5)", "abc", "i", "ios=ERR@1 i=-99"},
    {12, "(i5)", "1.5", "i", "ios=ERR@1 i=-99"},
    {13, "(i5)", "1e2", "i", "ios=ERR@1 i=-99"},
    {14, "(i5)", "12,3", "i", "ios=ERR@1 i=-99"},  // a comma does not end a field early (departs from the run time)
    {15, "(i5)", "^12", "i", "ios=ERR@1 i=-99"},
    {16, "(i5)", "99999999999", "i", "ios=0 i=99999"},
    {17, "(999i2)", " 1 2 3 4 5", "iiiii", "ios=0 i=1 i=2 i=3 i=4 i=5"},
    {18, "(999i2)", "1 2 3", "iiiii", "ios=0 i=1 i=2 i=3 i=0 i=0"},
    {19, "(999i2)", "12345", "iiiii", "ios=0 i=12 i=34 i=5 i=0 i=0"},
    {20, "(999i2)", "-1 0 8", "iiiii", "ios=0 i=-1 i=0 i=8 i=0 i=0"},
    {21, "(999i2)", " 1 a 3", "iiiii", "ios=ERR@2 i=1 i=-99 i=-99 i=-99 i=-99"},
    {22, "(999i2)", "", "iiiii", "ios=0 i=0 i=0 i=0 i=0 i=0"},
    {23, "(999i2)", " 1 2 3 4 5 6 7", "iiiii", "ios=0 i=1 i=2 i=3 i=4 i=5"},
    {24, "(999I4)", "  50 100  20", "iiii", "ios=0 i=50 i=100 i=20 i=0"},
    {25, "(999I4)", " 1 0  1 0", "iii", "ios=0 i=10 i=1 i=0"},
    {26, "(999I4)", "100100", "iii", "ios=0 i=1001 i=0 i=0"},
    {27, "(999I4)", "  -5   0", "iii", "ios=0 i=-5 i=0 i=0"},
    {28, "(999I4)", "  5.", "i", "ios=ERR@1 i=-99"},
    {29, "(999f4.0)", "  12    12.51234", "rrrr", "ios=0 r=41400000 r=00000000 r=41480000 r=449A4000"},
    {30, "(999f4.0)", "-1.51e2  1 2", "rrrr", "ios=0 r=BFC00000 r=42C80000 r=41400000 r=00000000"},
    {31, "(999f4.0)", "1234567812", "rrrr", "ios=0 r=449A4000 r=45B17000 r=41400000 r=00000000"},
    {32, "(999f4.0)", ".5  1.    1.", "rrrr", "ios=0 r=3F000000 r=3F800000 r=3F800000 r=00000000"},
    {33, "(999f4.0)", "1E+21+2 -1-1", "rrrr", "ios=0 r=42C80000 r=42C80000 r=BDCCCCCD r=00000000"},
    {34, "(999f4.0)", "1.5E", "r", "ios=ERR@1 r=C2C60000"},
    {35, "(999f4.0)", "abc ", "r", "ios=ERR@1 r=C2C60000"},
    {36, "(999f4.0)", " 99.6", "rr", "ios=0 r=42C60000 r=40C00000"},
    {37, "(999f4.0)", "1d2 ", "r", "ios=0 r=42C80000"},
    {38, "(2I5,F10.0)", "    3    2     100.0", "iir", "ios=0 i=3 i=2 r=42C80000"},
    {39, "(2I5,F10.0)", "    3", "iir", "ios=0 i=3 i=0 r=00000000"},
    {40, "(2I5,F10.0)", "3", "iir", "ios=0 i=3 i=0 r=00000000"},
    {41, "(2I5,F10.0)", "    3    2       100", "iir", "ios=0 i=3 i=2 r=42C80000"},
    {42, "(2I5,F10.0)", "    3    2    1.5E2", "iir", "ios=0 i=3 i=2 r=43160000"},
    {43, "(2I5,F10.0)", "  3  2  100", "iir", "ios=0 i=3 i=210 r=00000000"},
    {44, "(2I5,F10.0)", "    3    2   99999.5   extra columns", "iir", "ios=0 i=3 i=2 r=47C34FC0"},
    {45, "(2F10.3)", "       0.0       0.0", "rr", "ios=0 r=00000000 r=00000000"},
    {46, "(2F10.3)", "      1000      1000", "rr", "ios=0 r=3F800000 r=3F800000"},
    {47, "(2F10.3)", "     1000.       500", "rr", "ios=0 r=447A0000 r=3F000000"},
    {48, "(2F10.3)", "       500", "rr", "ios=0 r=3F000000 r=00000000"},
    {49, "(2F10.3)", "     1.5E2      15E2", "rr", "ios=0 r=43160000 r=3FC00000"},
    {50, "(2F10.3)", "        -5   1 000  ", "rr", "ios=0 r=BBA3D70A r=3F800000"},
    {51, "(2F10.3)", "1000      1.5       ", "rr", "ios=0 r=3F800000 r=3FC00000"},
    {52, "(2F10.3)", "   1.5+2        1-2", "rr", "ios=0 r=43160000 r=3727C5AC"},
    {53, "(2F10.3)", "       abc", "rr", "ios=ERR@1 r=C2C60000 r=C2C60000"},
    {54, "(2F10.3)", "     0.5,      0.5", "rr", "ios=ERR@1 r=C2C60000 r=C2C60000"},  // a comma does not end a field early (departs from the run time)
    {55, "(2F10.3)", "  -0.1   ", "rr", "ios=0 r=BDCCCCCD r=00000000"},
    {56, "(a80)", "short title", "l", "ios=0 l=[short title                                                                     ]"},
    {57, "(a80)", "a title line that is longer than eighty characters ........................... cut here", "l", "ios=0 l=[a title line that is longer than eighty characters ........................... c]"},
    {58, "(a1,a79)", "#  short comment", "ab", "ios=0 a=[#] b=[                                        ]"},  // columns 41-80 of the record padded to 80 (departs from the run time)
    {59, "(a1,a79)", "# 2345678901234567890123456789012345678901234567890123456789012345678901234567890XYZ", "ab", "ios=0 a=[#] b=[0123456789012345678901234567890123456789]"},
    {60, "(a1,a79)", "#", "ab", "ios=0 a=[#] b=[                                        ]"},
    {61, "(a1,a79)", ":Projection         UTM", "ab", "ios=0 a=[:] b=[                                        ]"},  // columns 41-80 of the record padded to 80 (departs from the run time)
    {62, "(A30)", "zalm_shd.r2c", "n", "ios=0 n=[zalm_shd.r2c] len_trim=12"},
    {63, "(A30)", " zalm_shd.r2c", "n", "ios=0 n=[ zalm_shd.r2c] len_trim=13"},
    {64, "(A30)", "a-name-longer-than-thirty-characters.r2c", "n", "ios=0 n=[a-name-longer-than-thirty-char] len_trim=30"},
    {65, "(i5)", "  12}", "i", "ios=0 i=12"},
    {66, "(i5)", "12}", "i", "ios=0 i=12"},
    {67, "(999i2)", " 1 2}", "iii", "ios=0 i=1 i=2 i=0"},
    {68, "(a80)", "title}", "l", "ios=0 l=[title                                                                           ]"},
    {69, "(2F10.3)", "       0.5}", "rr", "ios=0 r=3F000000 r=00000000"},
};

// Each row gets new variables, so a sentinel in the result shows that this very read left the
// target alone, as after the failed second field of case 21. A repeated layout such as (999i2) is
// used just as far as there are targets: case 23 holds seven numbers and five are read.
TEST(RecioFixedRead, CasesMatchReference) {
  for (const FixedCase& c : kFixedCases) {
    Vars v;
    const auto t = v.targets(c.sig);
    // The record is decoded without an added line feed, so what the row shows is what the columns
    // are counted on. A trailing carriage return, as in case 65, must not disturb the last field.
    const ReadResult res = recio::read_fixed(decode(c.input, false), Layout(c.layout), t);
    EXPECT_EQ(v.show(c.sig, res), c.expect) << "case " << c.id;
  }
}

}  // namespace
