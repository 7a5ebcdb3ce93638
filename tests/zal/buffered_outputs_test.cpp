// The outputs whose text is built in memory and written out in pieces: the
// watershed file and its listings, the elevation grids, nca.xyz and the grid
// echoes of the run log. Each is read back record by record against what the
// input put in: every record there once, in order, none repeated and none
// missing. The sanitizer build writes these pieces every 256 bytes (the build
// option ZAL_FLUSH_BYTES), so there the demo watershed with both rasters
// (demo_with_rasters.hpp), a wetland split and a class table crosses many
// piece ends in each output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zal/demo_with_rasters.hpp"

namespace {

using testing_zal::answer;
using testing_zal::Grid;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

constexpr int kRows = testing_zal::kDemoRows, kCols = testing_zal::kDemoCols;
using Cells = std::set<std::pair<int, int>>;  // (row, column)

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

std::vector<float> numbers_in(const std::string& line) {
  std::vector<float> v;
  std::istringstream in(line);
  for (float x; in >> x;) v.push_back(x);
  return v;
}

// A number standing alone in `text` (blanks aside), or NaN.
float number(const std::string& text) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  const auto rest = static_cast<std::size_t>(end - text.c_str());
  const bool alone = rest > 0 && text.find_first_not_of(' ', rest) == std::string::npos;
  return alone ? v : std::numeric_limits<float>::quiet_NaN();
}

// Fields of `width` columns from column `from` (0-based) on.
std::vector<float> fields_of(const std::string& line, std::size_t from, std::size_t width) {
  std::vector<float> v;
  for (std::size_t at = from; at + width <= line.size(); at += width) v.push_back(number(line.substr(at, width)));
  return v;
}

// The index of the first line from `from` on that ends in `text`, trailing
// blanks aside.
std::size_t find_line(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.substr(0, l.find_last_not_of(' ') + 1).ends_with(text)) return k;
  }
  ADD_FAILURE() << "no line \"" << text << "\"";
  return lines.size();
}

// The rank grid holds each ranked cell's rank, 1 to their count once each,
// and 0 at every other cell.
void expect_ranks(const Grid& ranks, const Cells& ranked, const std::string& where) {
  for (const auto& r : ranks)
    if (r.size() != static_cast<std::size_t>(kCols)) {
      ADD_FAILURE() << where << ": a row of " << r.size() << " ranks";
      return;
    }
  std::vector<int> found;
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) {
      const float rank = ranks[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      EXPECT_EQ(rank > 0.0f, ranked.count({i, j}) == 1) << where << " row " << i << " column " << j;
      if (rank > 0.0f) found.push_back(static_cast<int>(rank));
    }
  std::sort(found.begin(), found.end());
  for (std::size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k], static_cast<int>(k) + 1) << where;
}

class BufferedOutputs : public testing::Test {
 protected:
  // One run serves every test of the suite.
  static void SetUpTestSuite() {
    RunSpec spec = testing_zal::demo_with_rasters();
    answer(spec, "wetland_split_%                  0.0000000", "wetland_split_%                 50.0000000");
    // Every class into the class of its own number: the combined planes are
    // the planes as read.
    spec.files["class_combine.csv"] =
        "legend,2\nname,value,old,new,class\nx,1,1,1,trees\nx,2,2,2,fields\nx,3,3,3,marsh\nx,4,4,4,lake\n"
        "x,5,5,5,paved\n";
    run_ = new RunResult(run_zal(spec));
  }
  static void TearDownTestSuite() { delete run_; }
  void SetUp() override { ASSERT_EQ(run_->status, 0) << run_->out << run_->err; }

  static std::vector<std::string> file(const std::string& name) { return lines_of(run_->file(name)); }

  static Grid block(const std::string& title) { return testing_zal::demo_block(title); }
  static const std::vector<float>& row(const Grid& g, int i) { return g[static_cast<std::size_t>(i - 1)]; }

  // The cells the map gives an elevation above 0: the ranked cells.
  static Cells ranked_cells() {
    const Grid z = block("elevations");
    Cells cells;
    for (int i = 1; i <= kRows; ++i)
      for (int j = 1; j <= kCols; ++j)
        if (row(z, i)[static_cast<std::size_t>(j - 1)] > 0.0f) cells.insert({i, j});
    return cells;
  }

  static RunResult* run_;
};

RunResult* BufferedOutputs::run_ = nullptr;

TEST_F(BufferedOutputs, WatershedFileHoldsEveryFrameOnceWithEveryRow) {
  const auto l = file("new_shd.r2c");
  const std::size_t end = find_line(l, ":EndHeader");
  ASSERT_LT(end, l.size());
  // The 20 attributes of every watershed file and 6 classes: the map's 5 and
  // the wetland's part coupled to the channel.
  const auto attributes = std::count_if(l.begin(), l.begin() + static_cast<long>(end),
                                        [](const std::string& s) { return s.starts_with(":AttributeName"); });
  EXPECT_EQ(attributes, 26);
  ASSERT_EQ(l.size() - end - 1, 26u * kRows);
  const auto frame_row = [&](int frame, int i) {
    return numbers_in(l[end + static_cast<std::size_t>((frame - 1) * kRows + i)]);
  };

  Grid ranks;
  for (int i = 1; i <= kRows; ++i) ranks.push_back(frame_row(1, i));
  expect_ranks(ranks, ranked_cells(), "new_shd.r2c");
  const Grid z = block("elevations");
  for (int i = 1; i <= kRows; ++i) EXPECT_EQ(frame_row(6, i), row(z, i)) << "elevation row " << i;
}

TEST_F(BufferedOutputs, ListingsHoldEveryRankedCellOnceInRankOrder) {
  const Cells cells = ranked_cells();
  struct Listing {
    const char* name;
    std::string last_heading;  // the line before the cells
    std::size_t row_field;     // of the cell's row (i5 fields); its column follows
  };
  for (const Listing& f : {Listing{"new_format.shd", "    n, next, row, col,", 2},
                           Listing{"old_format.shd", "   18   20             # rows & columns resp.", 1}}) {
    SCOPED_TRACE(f.name);
    const auto l = file(f.name);
    std::size_t at = 0;
    while (at < l.size() && !l[at].starts_with(f.last_heading)) ++at;
    ASSERT_LT(at, l.size());
    ASSERT_EQ(l.size() - at - 1, cells.size());
    Cells listed;
    for (std::size_t n = 1; n <= cells.size(); ++n) {
      const std::string& line = l[at + n];
      EXPECT_EQ(number(line.substr(0, 5)), static_cast<float>(n)) << line;
      listed.insert({static_cast<int>(number(line.substr(5 * f.row_field, 5))),
                     static_cast<int>(number(line.substr(5 * f.row_field + 5, 5)))});
    }
    EXPECT_EQ(listed, cells);
  }
}

TEST_F(BufferedOutputs, ElevationGridsAndPointsHoldEveryCellOnce) {
  // dem.r2s gives each basin cell one pixel, the map's elevation: mean and
  // maximum are that elevation, south row first. A cell without a pixel has
  // the mean 0 and the maximum's start, -1000.
  const Grid z = block("elevations");
  for (const bool max : {false, true}) {
    const char* name = max ? "elv_max.r2c" : "elv_means.r2c";
    const auto l = file(name);
    const std::size_t end = find_line(l, ":endHeader");
    ASSERT_EQ(l.size() - end - 1, static_cast<std::size_t>(kRows)) << name;
    for (int i = 1; i <= kRows; ++i) {
      std::vector<float> expected = row(z, i);
      if (max) std::replace(expected.begin(), expected.end(), 0.0f, -1000.0f);
      EXPECT_EQ(numbers_in(l[end + static_cast<std::size_t>(i)]), expected) << name << " row " << i;
    }
  }

  // One point per cell at its centre, rows south first, columns within rows.
  const auto points = file("nca.xyz");
  ASSERT_EQ(points.size(), static_cast<std::size_t>(kRows * kCols));
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) {
      const std::vector<float> p = numbers_in(points[static_cast<std::size_t>((i - 1) * kCols + j - 1)]);
      ASSERT_EQ(p.size(), 3u);
      EXPECT_EQ(p[0], 480000.0f + 1000.0f * static_cast<float>(j) - 500.0f) << "row " << i << " column " << j;
      EXPECT_EQ(p[1], 5430000.0f + 1000.0f * static_cast<float>(i) - 500.0f) << "row " << i << " column " << j;
    }
}

TEST_F(BufferedOutputs, RunLogEchoesEveryGridRowOnce) {
  const auto log = file("zal_info.txt");

  // The fraction block: two rulers, then the rows north first, each led by
  // its coordinate and row number (2i4), values in f5.0.
  const Grid fractions = block("fraction of the cell in the basin (%)");
  std::size_t at = find_line(log, " fraction of the elemement within the basin") + 2;
  for (int i = kRows; i >= 1; --i) {
    const std::string& line = log.at(++at);
    EXPECT_EQ(number(line.substr(4, 4)), static_cast<float>(i)) << line;
    EXPECT_EQ(fields_of(line, 8, 5), row(fractions, i)) << line;
  }
  EXPECT_EQ(log.at(at + 1), "");

  // The class planes as read (south row first) and as combined (north row
  // first), each under its label: the same values, as every class keeps its
  // number. Values in (999F5.0).
  const char* classes[] = {"forest", "crops", "wetland", "water", "impervious"};
  struct Echo {
    std::string label;
    bool north_first;
    std::string after;  // the line after the last plane
  };
  for (const Echo& e : {Echo{"   class no", false, " There will be           5  classes in the shd file"},
                        Echo{"newclass no", true, " Wetland stuff:"}}) {
    const auto label = [&](int k) { return e.label + "           " + std::to_string(k); };
    at = find_line(log, label(1), at) - 1;
    for (int k = 1; k <= 5; ++k) {
      EXPECT_TRUE(log.at(++at).ends_with(label(k))) << log.at(at);
      const Grid plane = block(classes[k - 1]);
      for (int step = 0; step < kRows; ++step) {
        const int i = e.north_first ? kRows - step : step + 1;
        EXPECT_EQ(fields_of(log.at(++at), 0, 5), row(plane, i)) << e.label << " " << k << " row " << i;
      }
    }
    EXPECT_EQ(log.at(at + 1), e.after);
  }

  // The wetland split: one record per cell, rows outer, columns inner.
  ++at;
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) {
      const std::vector<float> rec = numbers_in(log.at(++at));
      ASSERT_EQ(rec.size(), 6u) << log.at(at);
      EXPECT_EQ(rec[1], static_cast<float>(i));
      EXPECT_EQ(rec[2], static_cast<float>(j));
    }
  EXPECT_EQ(log.at(++at), " Wetland split now incorporated");

  // The six class planes after the split: each label, then 18 rows of 20 values.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(log.at(++at), " frame           " + std::to_string(k));
    for (int i = 1; i <= kRows; ++i) EXPECT_EQ(numbers_in(log.at(++at)).size(), static_cast<std::size_t>(kCols));
  }
  EXPECT_EQ(log.at(++at), " passed line 1375");

  // The ranking: code rulers, then the ranks north row first in (999i5).
  at = find_line(log, " Grid ranking - highest =1", at) + 2;
  Grid ranks(kRows);
  for (int i = kRows; i >= 1; --i) ranks[static_cast<std::size_t>(i - 1)] = fields_of(log.at(++at), 0, 5);
  expect_ranks(ranks, ranked_cells(), "ranking echo");
  EXPECT_EQ(log.at(++at), " passed line 1479");
}

}  // namespace
