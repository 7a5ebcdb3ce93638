// From class percentages to class fractions: the impervious share, both
// wetland split options with the lake fold, normalisation, and ranked cells of
// all water without a reach number.
#include <gtest/gtest.h>

#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/class_shares.hpp"

namespace zal {
namespace {

using recio::FreeLine;
using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

// One row of cells with `classes` land-cover classes, percentages set per cell.
struct Shares {
  // Members are built in this order and destroyed in reverse, so the temporary folder outlives the
  // harness that writes zal_info.txt into it.
  InTempDir tmp;
  Harness h;
  // The counts and ntype are set before the allocations that depend on them. ntype is one less
  // than the number of classes, so four classes give 3.
  Shares(int cols, int classes, std::string input = "") : h(std::move(input)) {
    h.s.ycount = 1;
    h.s.xcount = cols;
    allocate_area17(h.s);
    h.s.ntype = classes - 1;
    allocate_class_arrays(h.s);
    h.ch.open_write(channel::run_log, "zal_info.txt");
    h.v.aimpr = 100.0f;  // no impervious share moves
  }
  // Writes percentages for classes 1, 2 and so on into aclass_read, the input of
  // adjust_class_shares. Reach 0 means the cell has no reach number.
  void cell(int col, std::initializer_list<float> percent, std::int32_t reach = 0) {
    int k = 1;
    for (float p : percent) h.s.aclass_read(1, col, k++) = p;
    h.s.ireach_2d(1, col) = reach;
  }
  // Reads the result, which is in fractions of 1 where cell() takes percent.
  float at(int col, int k) const { return h.s.aclass_3d(1, col, k); }
  // Closes the channels first so that buffered lines are in the file when it is read. Call it
  // after the run has written its log.
  std::string log() {
    h.ch.close_all();
    return read_file("zal_info.txt");
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : h.lines()) n += l == line;
    return n;
  }
};

// The header's 30 percent becomes 0.3 in place. Class 3 keeps 0.3 of its 50, which is 15, and the
// other 35 join the 10 of class 1 to make 45.
TEST(ClassShares, ImperviousShareGoesToClassOne) {
  Shares t(2, 3);
  t.h.v.aimpr = 30.0f;
  t.cell(1, {10, 40, 50});
  t.cell(2, {0, 0, 0});  // no cover at all: stays 0
  adjust_class_shares(t.h.run);
  EXPECT_FLOAT_EQ(t.h.v.aimpr, 0.3f);
  EXPECT_FLOAT_EQ(t.at(1, 1), 0.45f);  // (10 + 50 x 0.7) / 100
  EXPECT_FLOAT_EQ(t.at(1, 2), 0.40f);
  EXPECT_FLOAT_EQ(t.at(1, 3), 0.15f);  // 50 x 0.3 / 100
  // A cell whose percentages add up to 0 has no total to divide by, so it must come out as zeros
  // and not as NaN.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.at(2, k), 0.0f);
  EXPECT_TRUE(t.h.said(" Note:    impervious area > 0 in the header"));
  EXPECT_TRUE(t.h.said("          70 % of the impervious class (urban)"));
  EXPECT_TRUE(t.h.said(" has been subtracted from class           3"));
  EXPECT_FALSE(t.h.said(" Wetland split options:"));
  const std::string log = t.log();
  // Frames in percent, south row first, then the normalisation mark.
  EXPECT_NE(log.find(" Wetland split now incorporated\n frame           1\n   45.000    0.000 \n frame           2\n"),
            std::string::npos);
  EXPECT_NE(log.find(" frame           3\n   15.000    0.000 \n passed line 1375\n"), std::string::npos);
}

// The part moved is 50 x (1 - 1) = 0, yet the note is still printed, with 0 %.
TEST(ClassShares, AFullImperviousShareMovesNothing) {
  Shares t(1, 3);
  t.h.v.aimpr = 100.0f;
  t.cell(1, {10, 40, 50});
  adjust_class_shares(t.h.run);
  EXPECT_EQ(t.at(1, 1), 0.1f);  // 10 of 100
  EXPECT_EQ(t.at(1, 3), 0.5f);  // 50 of 100
  EXPECT_TRUE(t.h.said("           0 % of the impervious class (urban)"));
}

// Classes grass, fen (wetland), lake (water), urban; split share 30 %.
TEST(ClassShares, WetlandSplitBothOptionsWithTheLakeFold) {
  // Expected values are in percent. Under option 2 a wetland of 50 gives up 30 and keeps 20, while
  // one of 20 lies below the limit and is coupled whole. Option 1 couples 0.3 x 50 = 15 and leaves
  // 35.
  struct Case {
    char type;
    float wetland;         // column 1 and 3 wetland percent
    float uncoupled, coupled;
  };
  // Option 2: coupled = min(30, w); option 1: coupled = 0.3 w.
  const Case cases[] = {{'2', 50, 20, 30}, {'2', 20, 0, 20}, {'1', 50, 35, 15}};
  for (const Case& c : cases) {
    Shares t(3, 4);
    t.h.v.split = 0.3f;
    t.h.s.split_type = c.type;
    // Grass fills the cell up to 100 beside 5 of water and 5 of urban, so normalising just divides
    // each percentage by 100.
    const float grass = 90.0f - c.wetland;
    t.cell(1, {grass, c.wetland, 5, 5});
    t.cell(2, {grass, c.wetland, 5, 5}, 1);  // a lake cell: the coupled part joins the water
    t.cell(3, {0, 0, 0, 0});
    for (int k = 1; k <= 4; ++k) t.h.s.class_name[static_cast<std::size_t>(k)] = std::string(1, "gflu"[k - 1]);
    adjust_class_shares(t.h.run);
    const Store& s = t.h.s;
    // The split adds one class, taking ntype from 3 to 4. The order is then grass, uncoupled fen,
    // coupled fen, water, urban.
    ASSERT_EQ(s.ntype, 4) << c.type << c.wetland;
    EXPECT_FLOAT_EQ(t.at(1, 1), grass / 100.0f);
    EXPECT_FLOAT_EQ(t.at(1, 2), c.uncoupled / 100.0f) << c.type << c.wetland;
    EXPECT_FLOAT_EQ(t.at(1, 3), c.coupled / 100.0f) << c.type << c.wetland;
    EXPECT_FLOAT_EQ(t.at(1, 4), 0.05f);
    EXPECT_FLOAT_EQ(t.at(1, 5), 0.05f);
    // In the lake cell the coupled class is emptied into the water: the first case gives 5 + 30 =
    // 35 percent.
    EXPECT_FLOAT_EQ(t.at(2, 2), c.uncoupled / 100.0f);
    EXPECT_EQ(t.at(2, 3), 0.0f);
    EXPECT_FLOAT_EQ(t.at(2, 4), (5.0f + c.coupled) / 100.0f);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(t.at(3, k), 0.0f);
    EXPECT_EQ(s.class_name[1].view().substr(0, 1), "g");
    EXPECT_EQ(s.class_name[2].view().substr(0, 1), "f");
    // The coupled class takes the wetland's name, and water and urban move up one place with
    // theirs.
    EXPECT_EQ(s.class_name[3].view().substr(0, 1), "f");
    EXPECT_EQ(s.class_name[4].view().substr(0, 1), "l");
    EXPECT_EQ(s.class_name[5].view().substr(0, 1), "u");
    EXPECT_TRUE(t.h.said(std::string(" You have entered ") + c.type));
    EXPECT_TRUE(t.h.said(" The value entered for \"split\" =          30"));
    EXPECT_EQ(t.count(" invaled answer"), 0);
    // One record per cell, before the lake fold; 100 x 0.3 is 30.000002 in single precision.
    const float coupled = c.type == '2' ? std::min(100.0f * 0.3f, c.wetland) : c.wetland * 0.3f;
    // The record is compared as text, so this repeats each option's own arithmetic: a subtraction
    // for option 2, a product for option 1. Another order of operations could change the last
    // digits.
    const float uncoupled = c.type == '2' ? c.wetland - coupled : c.wetland * (1.0f - 0.3f);
    const std::string rec = (FreeLine() << 0 << 1 << 2 << 0.3f << uncoupled << coupled).str();
    const std::string log = t.log();
    EXPECT_NE(log.find(" Wetland stuff:\n"), std::string::npos);
    EXPECT_NE(log.find(rec + "\n"), std::string::npos) << rec;
  }
}

// The coupled part would be 0.006 percent, so no split is made: class 2 keeps the whole 0.02 and
// the coupled class is exactly 0.
TEST(ClassShares, OptionOneKeepsASmallWetlandWhole) {
  Shares t(1, 4);
  t.h.v.split = 0.3f;
  t.h.s.split_type = '1';
  t.cell(1, {89.98f, 0.02f, 5, 5});  // 0.02 x 0.3 is below 0.01
  adjust_class_shares(t.h.run);
  EXPECT_FLOAT_EQ(t.at(1, 2), 0.0002f);
  EXPECT_EQ(t.at(1, 3), 0.0f);
}

// The empty input line answers the pause after the warning. A wetland of 50 tells the options
// apart, since option 2 couples 30 and option 1 would couple 15.
TEST(ClassShares, AnUnknownSplitOptionWarnsAndUsesOptionTwo) {
  Shares t(1, 4, "\n");
  t.h.v.split = 0.3f;
  t.h.s.split_type = '3';
  t.cell(1, {40, 50, 5, 5});
  adjust_class_shares(t.h.run);
  const auto lines = t.h.lines();
  const auto at = std::find(lines.begin(), lines.end(), " invaled answer");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(at[-1], " You have entered 3");
  EXPECT_EQ(at[1], " default =2 assumed");
  EXPECT_EQ(at[2], "");
  EXPECT_EQ(at[3], " Hit enter to continue with this entry");
  EXPECT_FLOAT_EQ(t.at(1, 3), 0.3f);
}

// With three classes, class 2 is the water. The two empty input lines answer the two pauses, one
// at the first cell found and one after the count.
TEST(ClassShares, RankedCellsOfAllWaterWithoutAReachKeepOnePercentOfClassOne) {
  Shares t(4, 3, "\n\n");
  Store& s = t.h.s;
  s.na = 3;
  const int cols[] = {1, 2, 4};  // rank n lies in column cols[n-1]
  for (std::size_t n = 1; n <= 3; ++n) {
    s.yyy(n) = 1;
    s.xxx(n) = cols[n - 1];
  }
  t.cell(1, {0, 100, 0});     // rank 1: corrected
  t.cell(2, {0, 100, 0}, 2);  // rank 2: a lake, left alone
  t.cell(3, {0, 100, 0});     // not ranked
  t.cell(4, {0, 100, 0});     // rank 3: corrected
  adjust_class_shares(t.h.run);
  // One percent moves from water to class 1, so the fractions still add up to 1. A reach number or
  // a missing rank leaves the cell at full water.
  EXPECT_FLOAT_EQ(t.at(1, 1), 0.01f);
  EXPECT_FLOAT_EQ(t.at(1, 2), 0.99f);
  EXPECT_EQ(t.at(2, 2), 1.0f);
  EXPECT_EQ(t.at(3, 2), 1.0f);
  EXPECT_FLOAT_EQ(t.at(4, 2), 0.99f);

  const auto lines = t.h.lines();
  const auto first = std::find(lines.begin(), lines.end(), " A grid with 100% water has not been assigned ");
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> rest(first, lines.end());
  // The long warning comes once although two cells are corrected. Each of them then gets its own
  // line with rank, row and column, and the count follows.
  const std::vector<std::string> expected = {
      " A grid with 100% water has not been assigned ",
      " a reach number. Program will crash if you try",
      " to use a resume file",
      " Hit enter to continue but you have been warned",
      " grid,row,col           1           1           1",
      " grid,row,col           3           1           4",
      "           2  grid(s) with 100% water has(ve)",
      "  not been assigned ",
      " a reach number(s). The water class has been changed",
      " 99% and class 1 has been changed to 1%",
      " Hit enter to continue but you have been warned AGAIN!"};
  EXPECT_EQ(rest, expected);
  const std::string log = t.log();
  // The warning stands after the normalisation mark, so the correction is made on fractions that
  // are already normalised.
  EXPECT_NE(log.find(" passed line 1375\n A grid with 100% water has not been assigned\n (a) reach number. Program will "
                     "crash \n if you try to use a resume file\n grid,row,col           1           1           1\n"),
            std::string::npos);
}

TEST(ClassShares, TooFewClassesStop) {
  {
    Shares t(1, 1);
    EXPECT_EQ(stop_text([&] { adjust_class_shares(t.h.run); }),
              "land cover: the classes must include a water and an impervious class (at least 2); found 1");
  }
  {
    // Two classes are enough without a split. Setting a split share raises the minimum to three,
    // so the same count now stops.
    Shares t(1, 2);
    t.h.v.split = 0.3f;
    t.h.s.split_type = '2';
    EXPECT_EQ(stop_text([&] { adjust_class_shares(t.h.run); }),
              "land cover: a wetland split needs a wetland, a water and an impervious class (at least 3); found 2");
  }
}

}  // namespace
}  // namespace zal
