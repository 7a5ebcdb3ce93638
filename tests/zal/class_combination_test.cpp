// The class combination table: both versions applied to a small grid, the
// run without a table, and the stops of bad tables.
#include <gtest/gtest.h>

#include <map>

#include "support/small_basin.hpp"
#include "zal/class_combination.hpp"
#include "zal/land_cover.hpp"
#include "zal/more_grids.hpp"

namespace zal {
namespace {

using testing_zal::SmallBasin;
using testing_zal::small_header;
using testing_zal::stop_text;
using testing_zal::uniform_class;
using testing_zal::write_text;
using testing_zal::kSmallFirstBlocks;
using testing_zal::kSmallOtherGrids;
using testing_zal::kSmallRiverClasses;

// Four classes; the receiving cell (1,3) holds 1, 2, 3 and 4 percent.
const std::string kMap = small_header(4) + kSmallFirstBlocks + kSmallRiverClasses + kSmallOtherGrids +
                         uniform_class("forest", 40, 1) + uniform_class("crops", 30, 2) +
                         uniform_class("water", 20, 3) + uniform_class("impervious", 10, 4);

using Tables = std::map<std::string, std::string>;

// Holds a small basin taken through the steps that come before the class combination, so a test
// supplies just its tables, keyed by file name. The basin gets one empty line of console input,
// matching the single " waiting....." pause the tests see.
struct Combined {
  SmallBasin b{kMap, "\n"};
  // The land cover has to be read before run(), because combine_classes works on the percentages
  // in aclass_read. The member b is built before this body, so the tables land in the folder it
  // works in.
  explicit Combined(const Tables& tables) {
    for (const auto& [name, text] : tables) write_text(name, text);
    b.up_to_outlets();
    read_more_grids(b.h.run);
    read_land_cover(b.h.run);
  }
  // Gives back the text of the stop, or an empty string when the combination came to its end.
  // Tests that check results assert the empty string first.
  std::string run() {
    return stop_text([&] { combine_classes(b.h.run); });
  }
};

// Old classes 1 and 2 both go into new class 1, so an inner cell gets 40 + 30 = 70 percent there,
// while old classes 3 and 4 become 2 and 3. The receiving cell gives 1 + 2 = 3, then 3 and 4.
TEST(ClassCombination, Version2TableAddsOldClassesIntoNewOnes) {
  Combined c(Tables{{"class_combine.csv",
               "legend,2\n"
               "a,b,old,new,name\n"
               "x,y,1,1,trees\n"
               "x,y,2,1,trees_and_crops\n"
               "x,y,3,2,lake\n"
               "x,y,4,3,urban\n"}});
  ASSERT_EQ(c.run(), "");
  const Store& s = c.b.h.s;
  // ntype is one less than the number of classes, so three new classes give 2.
  EXPECT_EQ(s.ntype, 2);
  EXPECT_EQ(s.aclass_comb.planes(), 4);  // new classes + 1, not data lines + 1
  // The sums replace the percentages in aclass_read itself. Whole percentages add without rounding
  // in single precision, so exact comparison holds.
  EXPECT_EQ(s.aclass_read(3, 3, 1), 70.0f);
  EXPECT_EQ(s.aclass_read(3, 3, 2), 20.0f);
  EXPECT_EQ(s.aclass_read(3, 3, 3), 10.0f);
  EXPECT_EQ(s.aclass_read(1, 3, 1), 3.0f);
  EXPECT_EQ(s.aclass_read(1, 3, 2), 3.0f);
  EXPECT_EQ(s.aclass_read(1, 3, 3), 4.0f);
  EXPECT_EQ(s.class_name[1].view(), "trees_and_crops     ");  // the later line names the class
  EXPECT_EQ(s.class_name[2].view(), "lake                ");
  EXPECT_EQ(s.class_name[3].view(), "urban               ");

  // Console lines are checked by their distance from the version line, so a line added or dropped
  // in between fails the test. v2 is indexed after the assertion, because the end iterator must
  // not be read.
  const auto lines = c.b.h.lines();
  const auto v2 = std::find(lines.begin(), lines.end(), " Version 2 of the class_combine file found");
  ASSERT_NE(v2, lines.end());
  EXPECT_EQ(v2[1], "           1           1");
  EXPECT_EQ(v2[4], "           4           3");
  EXPECT_EQ(v2[6], " In class_combine.csv:");
  EXPECT_EQ(v2[7], " classes found =           4 new_class_count=           3");
  EXPECT_EQ(c.b.count(" waiting....."), 1);
  EXPECT_TRUE(c.b.h.said("           2           1 trees_and_crops     "));
  EXPECT_TRUE(c.b.h.said(" End of map file reached and classes combined"));

  const std::string log = c.b.file("zal_info.txt");
  EXPECT_NE(log.find(" old_class  new_class (assigned)\n           1           1\n"), std::string::npos);
  // Map classes south row first, new classes north row first, in (999F5.0).
  EXPECT_NE(log.find("                             class no           4\n   0.   0.   4.   0.   0.\n"),
            std::string::npos);
  EXPECT_NE(log.find(" There will be           3  classes in the shd file\n"), std::string::npos);
  // The first row printed is the north border, all zero, and the row below it has 70 in its three
  // inner cells.
  EXPECT_NE(log.find("\n New class count classes\n                          newclass no           1\n"
                     "   0.   0.   0.   0.   0.\n   0.  70.  70.  70.   0.\n"),
            std::string::npos);
}

// Five of the six lines can be read, which gives classes found = 5. Old class 0 in "0 2
// named_only" adds no percentages but does name new class 2, until the next line renames it water.
TEST(ClassCombination, Version1TablePassesOverLinesThatCannotBeRead) {
  Combined c(Tables{{"class_combine.txt",
               "1 1 forest\n"
               "2 1 forest\n"
               "bad line here\n"
               "0 2 named_only\n"
               "3 2 water\n"
               "4 3 urban\n"}});
  ASSERT_EQ(c.run(), "");
  const Store& s = c.b.h.s;
  EXPECT_EQ(s.ntype, 2);
  EXPECT_EQ(s.aclass_comb.planes(), 4);
  // 40 + 30 = 70. The unreadable line still holds 2 and 1 from the line before it, so applying it
  // would add the crops again and give 100.
  EXPECT_EQ(s.aclass_read(2, 2, 1), 70.0f);
  EXPECT_EQ(s.aclass_read(2, 2, 2), 20.0f);  // the name-only line adds nothing
  EXPECT_EQ(s.aclass_read(2, 2, 3), 10.0f);
  EXPECT_EQ(s.class_name[2].view(), "water               ");
  EXPECT_TRUE(c.b.h.said(" Version 1 of the class_combine file found"));
  EXPECT_TRUE(c.b.h.said(" classes found =           5 new_class_count=           3"));
  // The failed line is logged with the values it left.
  const std::string log = c.b.file("zal_info.txt");
  EXPECT_NE(log.find("           2           1\n           2           1\n           0           2\n"),
            std::string::npos);
}

TEST(ClassCombination, WithoutATableOnlyTheWarningAndItsPause) {
  Combined c(Tables{});
  ASSERT_EQ(c.run(), "");
  EXPECT_EQ(c.b.h.s.ntype, 3);
  // Four classes have four planes here, whereas a table makes one plane more than its new classes.
  // The land cover itself stays as read: crops keep their 30 percent.
  EXPECT_EQ(c.b.h.s.aclass_comb.planes(), 4);
  EXPECT_EQ(c.b.h.s.aclass_read(2, 2, 2), 30.0f);
  const auto lines = c.b.h.lines();
  const auto warn = std::find(lines.begin(), lines.end(), " please check this table carefully");
  ASSERT_NE(warn, lines.end());
  // Comparing everything from the warning to the end of the console also catches an extra message
  // or a second pause, which a search for single lines would miss.
  const std::vector<std::string> rest(warn, lines.end());
  const std::vector<std::string> expected = {" please check this table carefully",
                                             " Make sure the numbers march up with the table in the ",
                                             " class_combine.csv file",
                                             " Warning: / are read as commas so change to _",
                                             " ********************************************",
                                             " waiting.....",
                                             "",
                                             " End of map file reached and classes combined",
                                             ""};
  EXPECT_EQ(rest, expected);
}

// The csv table puts old classes 1, 2 and 3 into new class 1, 40 + 30 + 20 = 90 percent, and its
// two new classes make ntype 1. The txt table lists old class 1 alone, so the results tell which
// table was used. Spaces separate the csv values here as well as commas do.
TEST(ClassCombination, TheCsvTableWinsOverTheTxtTable) {
  Combined c(Tables{{"class_combine.csv", "legend 2\nheadings\nx y 1 1 all\nx y 2 1 all\nx y 3 1 all\nx y 4 2 none\n"},
              {"class_combine.txt", "1 1 a\n"}});
  ASSERT_EQ(c.run(), "");
  EXPECT_EQ(c.b.h.s.ntype, 1);
  EXPECT_EQ(c.b.h.s.aclass_read(3, 2, 1), 90.0f);
  EXPECT_FALSE(c.b.h.said(" Version 1 of the class_combine file found"));
}

TEST(ClassCombination, BadTablesStopNamingFileAndLine) {
  struct Case {
    // stop is the whole stop text, compared exactly. said is a console line that must also appear,
    // left empty where the stop text itself gives the reason.
    std::string file, text, stop, said;
  };
  const Case cases[] = {
      {"class_combine.csv", "legend,two\n", "Progran aborted in zal @ 1410",
       " Error on first line of the class_combine.csv file"},
      {"class_combine.csv", "legend,2\n", "Progran aborted in zal @ 1416",
       " class_combine.csv line 2: the line ends before the column headings; line 2 holds the column headings"},
      // Lines 1 and 2 are records of their own lines: line 1 without its
      // version never takes it from the data line below.
      {"class_combine.csv", "class_combine_table\n2,forest,1,1,forest\n2,crops,2,1,forest\n2,lake,3,2,water\n",
       "Progran aborted in zal @ 1410",
       " class_combine.csv line 1: the line ends before the version; line 1 holds the label, the version"},
      {"class_combine.csv", "legend /\n2,x,1,1,a\n", "Progran aborted in zal @ 1410",
       " class_combine.csv line 1: a \"/\" ends the values before the version; line 1 holds the label, the version"},
      {"class_combine.csv", "legend,3\nheadings\nx,y,1,1,a\n",
       "class_combine.csv line 1: version 2 expected after the label, found 3", ""},
      {"class_combine.csv", "legend,2\nheadings\nx,y,1,1,a\nmy name,y,2,1,b\n", "ZAL.exe aborted at 1169",
       " Last looked at data line #           2"},
      {"class_combine.csv", "legend,2\nheadings\nx,y,1,1,a\nx,y,5,2,b\n",
       "class_combine.csv line 4: old class 5 is above the map file's class count 4", ""},
      {"class_combine.txt", "1 1 a\n2 0 b\n",
       "class_combine.txt line 2: new class 0 is outside 1..4, the map file's class count", ""},
      {"class_combine.txt", "1 3 a\n",
       "class_combine.txt line 1: new class 3 is above the number of data lines plus one (2)", ""},
      {"class_combine.txt", "one 1 a\n", "class_combine.txt holds no data line that could be read: no classes to combine",
       ""},
      // A data line is one record: a missing class name never takes the next line's.
      {"class_combine.txt", "1 1 a\n2 1\n3 2 water\n4 3 urban\n",
       "class_combine.txt line 2: the line ends before the class name; each data line holds the old class, the new "
       "class, the class name",
       ""},
      {"class_combine.txt", "1 1 a\n2 1 a\n3 2 water\n4 3\n",
       "class_combine.txt line 4: the line ends before the class name; each data line holds the old class, the new "
       "class, the class name",
       ""},
      {"class_combine.csv", "legend,2\nheadings\n\nx,y,1,1\nx,y,2,1,a\n",
       "class_combine.csv line 4: the line ends before the class name; each data line holds the first text, the "
       "second text, the old class, the new class, the class name",
       ""},
      // A "/" before the last item is a missing item, not a blank name or the
      // class of the line before.
      {"class_combine.csv", "legend,2\nheadings\nc1,x,1,1,a\nc2,x,2,1 /\n",
       "class_combine.csv line 4: a \"/\" ends the values before the class name; each data line holds the first "
       "text, the second text, the old class, the new class, the class name",
       ""},
      {"class_combine.txt", "1 1 a\n2 1 /\n",
       "class_combine.txt line 2: a \"/\" ends the values before the class name; each data line holds the old class, "
       "the new class, the class name",
       ""},
      {"class_combine.txt", "1 1 a\n2 /\n",
       "class_combine.txt line 2: a \"/\" ends the values before the new class; each data line holds the old class, "
       "the new class, the class name",
       ""},
      // A quote closes on its line: a name whose quote is not closed stops
      // both versions there, never taking the lines after it.
      {"class_combine.txt", "1 1 a\n2 1 'forest cover\n3 2 water'\n4 3 urban\n",
       "class_combine.txt line 2: the quote is not closed, found \"'forest cover\"", ""},
      {"class_combine.csv", "legend,2\nheadings\nx,y,1,1,'forest\nx,y,2,1,b'\n", "ZAL.exe aborted at 1169",
       " class_combine.csv line 3: the quote is not closed, found \"'forest\""},
      // Numbers that are not finite stop both versions, naming the line and the text.
      {"class_combine.txt", "1 1 a\n2 inf b\n", "class_combine.txt line 2: expected a whole number, found \"inf\"", ""},
      {"class_combine.txt", "1 1 a\n1e39 1 b\n", "class_combine.txt line 2: expected a whole number, found \"1e39\"",
       ""},
      {"class_combine.csv", "legend,2\nheadings\nx,y,1,1,a\nx,y,NaN,1,b\n", "ZAL.exe aborted at 1169",
       " class_combine.csv line 4: expected a whole number, found \"NaN\""},
      {"class_combine.csv", "legend,inf\n", "Progran aborted in zal @ 1410",
       " class_combine.csv line 1: expected a whole number, found \"inf\""},
  };
  // Each case needs a basin of its own, because a class_combine.csv kept from an earlier case
  // would win over the txt table of a later one. The table text is printed on failure to tell the
  // cases apart.
  for (const Case& k : cases) {
    Combined c(Tables{{k.file, k.text}});
    EXPECT_EQ(c.run(), k.stop) << k.text;
    if (!k.said.empty()) {
      EXPECT_TRUE(c.b.h.said(k.said)) << k.text;
    }
  }
}

}  // namespace
}  // namespace zal
