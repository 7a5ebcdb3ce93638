// Record layouts: whole records as a Fortran run time writes them (groups,
// reversion, early end, '/', literals, write-time counts), the grid-row
// writers, the format() convenience and the errors a layout reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/recio.hpp"

namespace {

using recio::FixedText;
using recio::Layout;
using recio::Value;

Value I(std::int32_t v) { return v; }
Value R(float v) { return v; }
Value T(std::string_view v) { return v; }

struct RecordCase {
  const char* layout;
  std::vector<Value> values;
  std::vector<int> counts;
  const char* expect;  // the records joined by '\n'
};

// Declared-length texts (FixedText) appear here already padded to their length.
const RecordCase kRecords[] = {
    {"('#',a80)", {}, {},
     "#"},
    {"(':endHeader          ')", {}, {},
     ":endHeader          "},
    {"(A40)", {T("#")}, {},
     "                                       #"},
    {"(A30)", {T(":AttributeName 1 Rank")}, {},
     "         :AttributeName 1 Rank"},
    {"(A30)", {T(":AttributeName 1 Flz         ")}, {},
     " :AttributeName 1 Flz         "},
    {"(a1,a79)", {T("#"), T("forty-character-value-0123456789abcdefgh")}, {},
     "#                                       forty-character-value-0123456789abcdefgh"},
    {"(a26,i5)", {T("version_#                     "), I(4)}, {},
     "version_#                     4"},
    {"(a30,a40)", {T("map_file_name                 "), T("zalm.map                                ")}, {},
     "map_file_name                 zalm.map                                "},
    {"(a30,f12.7)", {T("min_allowed_slope             "), R(0.0001f)}, {},
     "min_allowed_slope                0.0001000"},
    {"(a30,a1)", {T("split_type_1~2                "), T("2")}, {},
     "split_type_1~2                2"},
    {"(a23,<>i8)", {T("no_outlets_&_locations        "), I(2), I(1482), I(1043)}, {3},
     "no_outlets_&_locations        2    1482    1043"},
    {"(a23,<no_outlets+1>i8)", {T("no_outlets_&_locations        "), I(0)}, {1},
     "no_outlets_&_locations        0"},
    {"(A20,A40)", {T(":WrittenBy          "), T("JQ")}, {},
     ":WrittenBy                                                JQ"},
    {"(A20,A4,'-',A2,'-',A2,2X,A2,':',A2)", {T(":CreationDate       "), T("2024"), T("03"), T("09"), T("07"), T("05")}, {},
     ":CreationDate       2024-03-09  07:05"},
    {"(A20,F16.4)", {T(":xOrigin            "), R(482000.0f)}, {},
     ":xOrigin                 482000.0000"},
    {"(A40,F16.7)", {T("comment-line"), R(1.5f)}, {},
     "                            comment-line       1.5000000"},
    {"(A6,2I10,3X,'\"',I4,'/',I1,'/',I1,1X,I2,':00:00.000\"')", {T(":Frame"), I(3), I(3), I(2024), I(6), I(5), I(5)}, {},
     ":Frame         3         3   \"2024/6/5  5:00:00.000\""},
    {"(A6,2I10,3X,'\"',I4,'/',I2,'/',I2,1X,I2,':00:00.000\"')", {T(":Frame"), I(12), I(12), I(2024), I(12), I(25), I(18)}, {},
     ":Frame        12        12   \"2024/12/25 18:00:00.000\""},
    {"(A14,I3,1X,A4,A20)", {T(":AttributeName"), I(22), T("nca_"), T("forest              ")}, {},
     ":AttributeName 22 nca_forest              "},
    {"(':xDelta             ',f12.5)", {R(30.0f / 60.0f)}, {},
     ":xDelta                  0.50000"},
    {"('#            ',2a30)", {T("          File converted from "), T("zalm.map")}, {},
     "#                      File converted from                       zalm.map"},
    {"(':Created     :      ',2(a2,':'),a2,2x,a2,'-',a2,'-',a4)", {T("07"), T("05"), T("41"), T("09"), T("03"), T("2024")}, {},
     ":Created     :      07:05:41  09-03-2024"},
    {"(12i5,2f5.1)", {I(-1), I(-1), I(-1), I(-1), I(0), I(1), I(45), I(30), I(-80), I(0), I(-75), I(30), R(0.5f), R(0.5f)}, {},
     "   -1   -1   -1   -1    0    1   45   30  -80    0  -75   30  0.5  0.5"},
    {"(f10.0,f5.1,2i5,'     map file used =  ',a30)", {R(1000.0f), R(10.0f), I(3), I(6), T("zalm.map")}, {},
     "     1000. 10.0    3    6     map file used =                        zalm.map"},
    {"(2i5,'             # rows & columns resp.')", {I(7), I(10)}, {},
     "    7   10             # rows & columns resp."},
    {"(4i5,f10.0,f10.2,f10.7,f7.1,f7.0,i5,f10.5,2i5,3x,99f5.2)", {I(1), I(2), I(3), I(4), R(12.0f), R(3.4f), R(0.0012345f), R(304.8f), R(1000.0f), I(1), R(0.001f), I(1), I(0), R(1.0f), R(0.0f), R(0.25f), R(0.75f)}, {},
     "    1    2    3    4       12.      3.40 0.0012345  304.8  1000.    1   0.00100    1    0    1.00 0.00 0.25 0.75"},
    {"(/' frac_2d(',2i5,')=',f10.3,' - please check')", {I(3), I(4), R(0.0f)}, {},
     "\n frac_2d(    3    4)=     0.000 - please check"},
    {"(' set frac of the recieving element = 0'//)", {}, {},
     " set frac of the recieving element = 0\n\n"},
    {"('Errors OK if last receiving grid !!!!!!!!!!!!!'/)", {}, {},
     "Errors OK if last receiving grid !!!!!!!!!!!!!\n"},
    {"(' ERROR: grid does not drain to lower grid'/' next(i,j) set to n+1 <<<<<<FIX FIX FIX'/' please fix - location n,row,col,next(i,j)/',4I5)", {I(12), I(3), I(4), I(0)}, {},
     " ERROR: grid does not drain to lower grid\n next(i,j) set to n+1 <<<<<<FIX FIX FIX\n please fix - location n,row,col,next(i,j)/   12    3    4    0"},
    {"(' please fix - location n,row,col,next(i,j)/',4I5)", {I(123456), I(3), I(4), I(5)}, {},
     " please fix - location n,row,col,next(i,j)/*****    3    4    5"},
    {"('   Basin # not coded @ grid #',i6,' @ ',2i6,' elv=',f7.3)", {I(17), I(5), I(6), R(304.8f)}, {},
     "   Basin # not coded @ grid #    17 @      5     6 elv=304.800"},
    {"(I5,' AttributeCount')", {I(88)}, {},
     "   88 AttributeCount"},
    {"('0',I4,' Ground Water Discharge m^3/s ',I2)", {I(5)}, {},
     "0   5 Ground Water Discharge m^3/s "},
    {"('0',I4,' Depression Storage Class ',I2)", {I(14), I(100)}, {},
     "0  14 Depression Storage Class **"},
    {"(2F10.0,A13,A43)", {R(-75.5f), R(45.5f), T("centerville"), T(" 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0")}, {},
     "      -76.       46.  centerville 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0"},
    {"(A18,2(G12.3,','),A)", {T(":flz,"), R(0.0001f), R(0.5f), T("# lower zone oefficient")}, {},
     "             :flz,   0.100E-03,   0.500    ,# lower zone oefficient"},
    {"(A18,<>(G12.3,','),A)", {T(":flz,"), R(0.0001f), R(0.5f), T("# lower zone oefficient")}, {2},
     "             :flz,   0.100E-03,   0.500    ,# lower zone oefficient"},
    {"(A17,I7,A)", {T(":iopt,           "), I(2), T(",# debug level")}, {},
     ":iopt,                 2,# debug level"},
    {"(A5,I10,5X,A40)", {T("iopt "), I(2), T("debug level")}, {},
     "iopt          2                                  debug level"},
    {"(A5,I10,5X,A40)", {T("iopt "), I(2), T("debug level                             ")}, {},
     "iopt          2     debug level                             "},
    {"(A5,99E10.3)", {T("flz  "), R(0.0001f), R(2.5f), R(-0.00125f)}, {},
     "flz   0.100E-03 0.250E+01-0.125E-02"},
    {"(A5,99E10.3)", {T("flz  ")}, {},
     "flz  "},
    {"(5X,99A10)", {T("forest    "), T("water     ")}, {},
     "     forest    water     "},
    {"(5X,99A10)", {}, {},
     ""},
    {"(A5,12F5.2)", {T("h(  )"), R(1.5f), R(2.5f), R(3.5f), R(4.5f), R(5.5f), R(6.5f), R(7.5f), R(8.5f), R(9.5f), R(10.5f), R(11.5f), R(12.5f)}, {},
     "h(  ) 1.50 2.50 3.50 4.50 5.50 6.50 7.50 8.50 9.5010.5011.5012.50"},
    {"(A5,4E12.3)", {T("recl "), R(0.1f), R(0.0f), R(1.0f), R(-2.5f)}, {},
     "recl    0.100E+00   0.000E+00   0.100E+01  -0.250E+01"},
    {"(A5,F10.2,A60)", {T("flgev"), R(3.0f), T("1 = pan; 2 = Hargreaves; 3 = Priestley-Taylor")}, {},
     "flgev      3.00               1 = pan; 2 = Hargreaves; 3 = Priestley-Taylor"},
    {"(I5,5X)", {I(1)}, {},
     "    1"},
    {"(I5,5X,I2)", {I(1)}, {},
     "    1"},
    {"(I5,5X,'|')", {I(1)}, {},
     "    1     |"},
    {"(I5,5X,A)", {I(1), T("")}, {},
     "    1     "},
    {"(2I5)", {I(1), I(2), I(3), I(4), I(5)}, {},
     "    1    2\n    3    4\n    5"},
    {"(I3,2(I2,'x'),I4)", {I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9)}, {},
     "  1 2x 3x   4\n 5x 6x   7\n 8x 9x"},
    {"(A5,3(' ',F5.1))", {T("row  "), R(1.0f), R(2.0f), R(3.0f), R(4.0f), R(5.0f), R(6.0f), R(7.0f)}, {},
     "row     1.0   2.0   3.0\n   4.0   5.0   6.0\n   7.0 "},
    {"(999(' ',E12.7))", {R(2.5f), R(0.0f), R(1234.5f), R(-1.0f), R(1e-6f)}, {},
     " .2500000E+01 .0000000E+00 .1234500E+04 ************ .1000000E-05 "},
    {"(999(' ',i2))", {I(1), I(10), I(100)}, {},
     "  1 10 ** "},
    {"(9999(1X,E12.6))", {R(1234.5f), R(-1000.0f), R(0.0f)}, {},
     " 0.123450E+04 -.100000E+04 0.000000E+00"},
    // A count of zero skips its group.
    {"(A18,<>(G12.3,','),A)", {T(":flz,"), T("x")}, {0}, "             :flz,x"},
    // Literals with doubled quotes; blanks outside literals and letter case do not matter.
    {"('it''s',\"a\"\"b\")", {}, {}, "it'sa\"b"},
    {"( 2 i 5 , 'a b' , 1 x , a )", {I(1), I(2), T("z")}, {}, "    1    2a b z"},
};

TEST(RecioLayout, RecordsMatchReference) {
  for (const RecordCase& c : kRecords) {
    const Layout layout(c.layout);
    std::string out = "previous\n";
    layout.write(out, c.values, c.counts);
    EXPECT_EQ(out, "previous\n" + std::string(c.expect) + "\n") << c.layout;
  }
}

TEST(RecioLayout, LinesSplitsTheRecords) {
  const Layout layout("(/' frac_2d(',2i5,')=',f10.3,' - please check')");
  const Value v[] = {I(3), I(4), R(0.0f)};
  EXPECT_EQ(layout.lines(v), (std::vector<std::string>{"", " frac_2d(    3    4)=     0.000 - please check"}));
  EXPECT_EQ(Layout("(5X,99A10)").lines({}), std::vector<std::string>{""});
}

struct FloatRowCase {
  const char* layout;
  std::vector<Value> lead;
  std::vector<float> row;
  const char* expect;
};
struct IntRowCase {
  const char* layout;
  std::vector<Value> lead;
  std::vector<std::int32_t> row;
  const char* expect;
};

const FloatRowCase kFloatRows[] = {
    {"(3(' ',F8.3))", {}, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}, "    1.000    2.000    3.000\n    4.000    5.000    6.000\n    7.000 "},
    {"(999(' ',F8.3))", {}, {0.5f, 1.0f, 1.5f}, "    0.500    1.000    1.500 "},
    {"(999(' ',E10.3))", {}, {2.5f, 0.0f, -1.0f}, "  0.250E+01  0.000E+00 -0.100E+01 "},
    {"(999(' ',f5.0))", {}, {123.0f, 99.6f, -5.0f}, "  123.  100.   -5. "},
    {"(999F5.0)", {}, {100.0f, 0.0f, 45.5f}, " 100.   0.  46."},
    {"(999F10.0)", {}, {0.0f, 707.1f, 1500.0f}, "        0.      707.     1500."},
    {"(9999(1X,F8.2))", {}, {1234.5f, -1000.0f, 100000.0f}, "  1234.50 -1000.00 ********"},
    {"(2i4,999f5.0)", {I(0), I(7)}, {100.0f, 0.0f, 45.5f}, "   0   7 100.   0.  46."},
};

const IntRowCase kIntRows[] = {
    {"(999(i4))", {}, {99, 100, 0}, "  99 100   0"},
    {"(999i2)", {}, {1, 2, 3}, " 1 2 3"},
    {"(999I5)", {}, {1, 22, 333}, "    1   22  333"},
    {"(999I6)", {}, {10000, 22, 333}, " 10000    22   333"},
    {"(9995i5)", {}, {1, 0, 3}, "    1    0    3"},
    {"(2i4,999i5)", {I(4), I(4)}, {1, 2, 3}, "   4   4    1    2    3"},
};

TEST(RecioLayout, RowWritersMatchReference) {
  for (const FloatRowCase& c : kFloatRows) {
    const Layout layout(c.layout);
    std::string out;
    if (c.lead.empty())
      layout.write_row(out, std::span<const float>(c.row));
    else
      layout.write_row(out, c.lead, std::span<const float>(c.row));
    EXPECT_EQ(out, std::string(c.expect) + "\n") << c.layout;
  }
  for (const IntRowCase& c : kIntRows) {
    const Layout layout(c.layout);
    std::string out;
    if (c.lead.empty())
      layout.write_row(out, std::span<const std::int32_t>(c.row));
    else
      layout.write_row(out, c.lead, std::span<const std::int32_t>(c.row));
    EXPECT_EQ(out, std::string(c.expect) + "\n") << c.layout;
  }
}

// Rows through a layout of one repeated field, after the fields that take
// the leading values: a record that ends with its values keeps nothing after
// its last field; one whose values end inside it keeps the literals before
// the missing field but not the blanks of nX after them; an empty row is one
// such record. Leading values past the layout's own fields go to the
// repeated one.
TEST(RecioLayout, RowsThroughOneRepeatedField) {
  const FloatRowCase floats[] = {
      {"(3(' ',F8.3))", {}, {1.0f, 2.0f, 3.0f}, "    1.000    2.000    3.000"},
      {"(3(' ',F8.3))", {}, {}, " "},
      {"(999F5.0)", {}, {}, ""},
      {"(3(1X,G12.3))", {}, {0.5f, 1500.0f, 0.0f}, "    0.500        0.150E+04     0.00    "},
      {"(A2,I3,3('|',F4.1))", {std::string_view("ab"), I(-7)}, {1.0f, 2.5f}, "ab -7| 1.0| 2.5|"},
      {"(A2,I3,3('|',F4.1))", {std::string_view("ab"), I(-7), R(0.25f)}, {1.0f, 2.5f}, "ab -7| 0.2| 1.0| 2.5"},
      {"(I2,2X,'=',1X,3F4.1)", {I(5)}, {1.0f, 2.0f}, " 5  =  1.0 2.0"},
      // A cell record of the listings: the leading fields each in its own
      // columns (one too wide for its I5), the 3X blanks, then the classes.
      {"(3i5,f10.3,f10.5,f10.7,f7.1,2i5,3x,99f5.2)",
       {I(12), I(-3), I(100000), R(2.5f), R(0.125f), R(-0.5f), R(1234.56f), I(0), I(7)},
       {0.5f, 1.0f},
       "   12   -3*****     2.500   0.12500-0.5000000 1234.6    0    7    0.50 1.00"},
      // Texts cut or right-justified, literals, nX and G among the leading
      // fields; a text as it is (A without a width) before the row.
      {"(A4,' = ',A3,2X,G12.3,1X,3(' ',F4.1))",
       {std::string_view("abcdef"), std::string_view("x"), R(1500.0f)},
       {1.0f, 2.5f},
       "abcd =   x     0.150E+04   1.0  2.5 "},
      {"(A,I3,2(' ',F4.1))", {std::string_view("hello"), I(5)}, {1.0f}, "hello  5  1.0 "},
  };
  for (const FloatRowCase& c : floats) {
    std::string out = "x";
    Layout(c.layout).write_row(out, c.lead, std::span<const float>(c.row));
    EXPECT_EQ(out, "x" + std::string(c.expect) + "\n") << c.layout << " of " << c.row.size();
  }
  const IntRowCase ints[] = {
      {"(2('|',I3))", {}, {1, 2, 3}, "|  1|  2\n|  3|"},
      {"(2(' ',1X,I2))", {}, {5}, "   5 "},
      {"(2(1X,'x',I2))", {}, {5}, " x 5 x"},
      {"(2I3)", {}, {1, 2, 3, 4}, "  1  2\n  3  4"},
      {"(3I3)", {I(7)}, {1, 2}, "  7  1  2"},
      {"(2I3)", {I(1), I(2), I(3)}, {4}, "  1  2\n  3  4"},
  };
  for (const IntRowCase& c : ints) {
    std::string out;
    Layout(c.layout).write_row(out, c.lead, std::span<const std::int32_t>(c.row));
    EXPECT_EQ(out, std::string(c.expect) + "\n") << c.layout << " of " << c.row.size();
  }
  std::string out;
  const std::int32_t whole[] = {1};
  EXPECT_THROW(Layout("(999F5.1)").write_row(out, whole), std::logic_error);
}

// Leading values given one by one, each of its own kind, go straight into
// their fields of the record laid out at parse time; where the layout does
// not have one field before its repeated one for each of them, the records
// are those of write_row with the same values.
TEST(RecioLayout, RecordsOfTypedLeadingValues) {
  std::string out = "x";
  // A cell record of the listings: I5 fields (one too wide for its value),
  // F fields of several widths and decimals, the 3X blanks, then the classes.
  Layout("(3i5,f10.3,f10.5,f10.7,f7.1,2i5,3x,99f5.2)")
      .write_record(out, std::span<const float>(std::vector<float>{0.5f, 1.0f}), 12, -3, 100000, 2.5f, 0.125f,
                    -0.5f, 1234.56f, std::int16_t{0}, 7);
  EXPECT_EQ(out, "x   12   -3*****     2.500   0.12500-0.5000000 1234.6    0    7    0.50 1.00\n");

  // Texts cut and right-justified, literals, nX and G among the leading
  // fields, a group with a literal repeated after them.
  out.clear();
  Layout("(A4,' = ',A3,2X,G12.3,1X,3(' ',F4.1))")
      .write_record(out, std::span<const float>(std::vector<float>{1.0f, 2.5f}), "abcdef", std::string("x"),
                    1500.0f);
  EXPECT_EQ(out, "abcd =   x     0.150E+04   1.0  2.5 \n");

  // An integer row after one leading field; none.
  out.clear();
  Layout("(I2,'|',3I4)").write_record(out, std::span<const std::int32_t>(std::vector<std::int32_t>{-12, 345}), 9);
  EXPECT_EQ(out, " 9| -12 345\n");

  // More leading values than fields before the repeated one: the rest go to
  // it; a record end in the layout: the general writer.
  out.clear();
  Layout("(3I3)").write_record(out, std::span<const std::int32_t>(std::vector<std::int32_t>{1, 2}), 7);
  EXPECT_EQ(out, "  7  1  2\n");
  out.clear();
  Layout("(I3,/,2F4.1)").write_record(out, std::span<const float>(std::vector<float>{1.0f, 2.0f}), 5);
  EXPECT_EQ(out, "  5\n 1.0 2.0\n");

  // A value of the wrong kind for its field.
  EXPECT_THROW(Layout("(I3,3F4.1)").write_record(out, std::span<const float>(), 2.5f), std::logic_error);
  EXPECT_THROW(Layout("(F5.1,3F4.1)").write_record(out, std::span<const float>(), 2), std::logic_error);
}

struct Wrapped {
  std::size_t len;
  std::string head, tail;  // first and last 30 characters
};

std::vector<Wrapped> summary(const std::string& text) {
  std::vector<Wrapped> recs;
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    const std::string r = text.substr(start, nl - start);
    recs.push_back({r.size(), r.substr(0, 30), r.size() > 30 ? r.substr(r.size() - 30) : r});
    start = nl + 1;
  }
  return recs;
}

void expect_wrapped(const std::string& text, const std::vector<Wrapped>& want, const char* what) {
  const auto got = summary(text);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].len, want[k].len) << what << " record " << k + 1;
    EXPECT_EQ(got[k].head, want[k].head) << what << " record " << k + 1;
    EXPECT_EQ(got[k].tail, want[k].tail) << what << " record " << k + 1;
  }
}

// Rows longer than the repeat count go on in a new record: at the last
// top-level group, or at the start of a layout without one.
TEST(RecioLayout, LongRowsWrap) {
  std::vector<float> halves;
  for (int k = 1; k <= 1001; ++k) halves.push_back(0.5f * static_cast<float>(k));
  std::vector<std::int32_t> counting;
  for (int k = 1; k <= 1200; ++k) counting.push_back(k);

  std::string out;
  Layout("(999(' ',F8.3))").write_row(out, std::span<const float>(halves.data(), 999));
  expect_wrapped(out, {{8991, "    0.500    1.000    1.500   ", "000  498.500  499.000  499.500"}}, "999 of F8.3");

  out.clear();
  Layout("(999(' ',F8.3))").write_row(out, std::span<const float>(halves.data(), 1000));
  expect_wrapped(out,
                 {{8991, "    0.500    1.000    1.500   ", "000  498.500  499.000  499.500"},
                  {10, "  500.000 ", "  500.000 "}},
                 "1000 of F8.3");

  out.clear();
  Layout("(999(1X,F5.1))").write_row(out, std::span<const float>(halves));
  expect_wrapped(out,
                 {{5994, "   0.5   1.0   1.5   2.0   2.5", " 497.5 498.0 498.5 499.0 499.5"},
                  {12, " 500.0 500.5", " 500.0 500.5"}},
                 "1001 of F5.1");

  out.clear();
  Layout("(999I5)").write_row(out, std::span<const std::int32_t>(counting));
  expect_wrapped(out,
                 {{4995, "    1    2    3    4    5    6", "  994  995  996  997  998  999"},
                  {1005, " 1000 1001 1002 1003 1004 1005", " 1195 1196 1197 1198 1199 1200"}},
                 "1200 of I5");

  out.clear();
  const Value ruler[] = {I(1201), I(1201)};
  Layout("(2i4,999i5)").write_row(out, ruler, std::span<const std::int32_t>(counting));
  expect_wrapped(out,
                 {{5003, "12011201    1    2    3    4  ", "  994  995  996  997  998  999"},
                  {1003, "10001001 1002 1003 1004 1005 1", " 1195 1196 1197 1198 1199 1200"}},
                 "ruler and 1200 of I5");
}

TEST(RecioLayout, FormatTakesPlainArguments) {
  const FixedText<20> name("forest");
  const std::string key = ":AttributeName";
  EXPECT_EQ(Layout("(A14,I3,1X,A20)").format(key, 21, name), ":AttributeName 21 forest              ");
  EXPECT_EQ(Layout("(A5,I10,5X,A40)").format("iopt ", std::int16_t{2}, FixedText<40>("debug level")),
            "iopt          2     debug level                             ");
  EXPECT_EQ(Layout("(A,F5.1,A1)").format(std::string_view("t="), 2.25f, 'x'), "t=  2.2x");
  // Several records: joined by line feeds, none at the end.
  EXPECT_EQ(Layout("(2I5)").format(1, 2, 3), "    1    2\n    3");
  const int counts[] = {3};
  EXPECT_EQ(Layout("(a23,<>i8)").format_counted(counts, FixedText<30>("no_outlets_&_locations"), 2, 1482, 1043),
            "no_outlets_&_locations        2    1482    1043");
}

TEST(RecioLayout, MalformedLayoutsAreRejected) {
  const char* bad[] = {
      "I5",          "(I5",        "(I5))",     "(Q5)",      "(F8)",       "(F8.)",      "(E10)",
      "(I)",         "(I5.2)",     "(0I5)",     "(I5,,I6)",  "(,I5)",      "(I5,)",      "('abc)",
      "(2'ab')",     "(())",       "(A,T19,A)", "(E12.6E2)", "(<I5)",      "(A0)",       "(I5:I6)",
  };
  for (const char* spec : bad) EXPECT_THROW(Layout{spec}, std::invalid_argument) << spec;
}

TEST(RecioLayout, MisuseIsALogicError) {
  EXPECT_THROW(Layout("(I5)").format(1.5f), std::logic_error);
  EXPECT_THROW(Layout("(F5.1)").format(1), std::logic_error);
  EXPECT_THROW(Layout("(F5.1)").format("x"), std::logic_error);
  EXPECT_THROW(Layout("(A5)").format(1), std::logic_error);
  // More values than the layout can ever take: no data descriptor at all, or
  // none in the group a new record would start at.
  EXPECT_THROW(Layout("('x')").format(1), std::logic_error);
  EXPECT_THROW(Layout("(I5,2('x'))").format(1, 2), std::logic_error);
  // "<>" without its count, or a negative one.
  EXPECT_THROW(Layout("(a23,<>i8)").format("x", 1), std::logic_error);
  const int negative[] = {-1};
  EXPECT_THROW(Layout("(a23,<>i8)").format_counted(negative, "x", 1), std::logic_error);
  std::string out;
  const float row[] = {1.0f};
  EXPECT_THROW(Layout("(999I5)").write_row(out, row), std::logic_error);
}

}  // namespace
