// Non-contributing areas: the share of each cell from nca.r2s in its three
// header layouts, cells and pixels that are not square, the missing raster,
// and the stops of bad rasters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drainage/non_ca.hpp"
#include "support/harness.hpp"
#include "support/non_square_grids.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

using testing_zal::write_text;

// A 2 x 2 basin grid of 100 m cells at (1000, 2000).
void set_geometry(Store& s) {
  s.xcount = 2;
  s.ycount = 2;
  s.xorigin = 1000.0f;
  s.yorigin = 2000.0f;
  s.xdelta = 100.0f;
  s.ydelta = 100.0f;
}

const std::string kTwelveLines = "#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n";
const std::string kGeometry =
    ":xOrigin 1000.0\n:yOrigin 2000.0\n#\n:xCount 4\n:yCount 2\n:xDelta 50.0\n:yDelta 100.0\n#\n";
// Rows from the south; 50 m pixels, two to a basin cell from west to east.
const std::string kValues =
    ":endheader\n"
    "1 1 0 1\n"
    "7 -9999 1 1\n";

std::string raster(const std::string& projection_lines) { return kTwelveLines + projection_lines + kGeometry + kValues; }

TEST(NonCa, SharesOfPixelsByCentreInEveryHeaderLayout) {
  const std::string layouts[] = {
      ":Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n#\n",
      ":Projection LATLONG\n:Ellipsoid WGS84\n#\n",
      ":Projection CARTESIAN\n#\n",
      ":Projection UTM83\n:Ellipsoid GRS80\n:Zone 17\n#\n",  // the leading characters decide
  };
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    InTempDir tmp;
    write_text("nca.r2s", raster(layout));
    Harness h;
    set_geometry(h.s);
    h.s.nca_use_frac = true;
    non_ca(h.s, h.con, h.ch);
    EXPECT_TRUE(h.s.nca_use_frac);
    EXPECT_EQ(h.s.fln_at(200), "nca.r2s");
    // The raster coincides with the grid: each cell holds its own two pixels.
    EXPECT_EQ(h.s.nca(1, 1), 0.0f);  // 1 1
    EXPECT_EQ(h.s.nca(1, 2), 0.5f);  // 0 1
    EXPECT_EQ(h.s.nca(2, 1), 1.0f);  // 7 -9999: any value but 1 counts
    EXPECT_EQ(h.s.nca(2, 2), 0.0f);
    h.ch.close_all();
    EXPECT_EQ(read_file("nca.xyz"),
              "   1050.00000       2050.00000       0.00000000    \n"
              "   1150.00000       2050.00000      0.500000000    \n"
              "   1050.00000       2150.00000       1.00000000    \n"
              "   1150.00000       2150.00000       0.00000000    \n");
    EXPECT_EQ(read_file("fort.51"), "   class   col  row   total   # in class\n");
  }
}

TEST(NonCa, PixelsOutsideTheGridAreIgnoredAndUnreachedCellsKeepZero) {
  InTempDir tmp;
  // Shifted one pixel west and half a cell north: the first column and the
  // northern row fall outside; basin row 1 gets no pixel.
  std::string text = raster(":Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n#\n");
  text.replace(text.find(":xOrigin 1000.0"), 15, ":xOrigin 950.0");
  text.replace(text.find(":yOrigin 2000.0"), 15, ":yOrigin 2050.0");
  write_text("nca.r2s", text);
  Harness h;
  set_geometry(h.s);
  non_ca(h.s, h.con, h.ch);
  // Pixel centres of raster row 1 at y 2100 (basin row 2), row 2 at 2200 (outside);
  // columns at x 975 (outside), 1025, 1075 (column 1), 1125 (column 2).
  EXPECT_EQ(h.s.nca(1, 1), 0.0f);
  EXPECT_EQ(h.s.nca(1, 2), 0.0f);
  EXPECT_EQ(h.s.nca(2, 1), 0.5f);  // 1 0
  EXPECT_EQ(h.s.nca(2, 2), 0.0f);  // 1
}

// The south-west pixel of each cell (row and column odd) is 0, and so is
// every pixel past the grid: each cell holds one 0 among its four pixels, a
// share of 0.25. Pixels counted in the wrong row or column bring a share of
// 0.5 (one row of a cell's pixels) or take in 0s from past the grid.
TEST(NonCa, CellsAndPixelsThatAreNotSquareOnGridsWiderThanTallAndTallerThanWide) {
  for (const testing_zal::NonSquareGrid& g : testing_zal::kNonSquareGrids) {
    SCOPED_TRACE(g.what);
    InTempDir tmp;
    write_text("nca.r2s", testing_zal::non_square_raster(g, [&](int l, int k) {
                 const bool south_west = l % 2 == 1 && k % 2 == 1, past = l > 2 * g.rows || k > 2 * g.cols;
                 return std::string(south_west || past ? "0" : "1");
               }));
    Harness h;
    testing_zal::set_non_square_geometry(h.s, g);
    non_ca(h.s, h.con, h.ch);
    for (int i = 1; i <= g.rows; ++i)
      for (int j = 1; j <= g.cols; ++j) EXPECT_EQ(h.s.nca(i, j), 0.25f) << "row " << i << ", column " << j;
  }
}

TEST(NonCa, WithoutTheRasterOnlyTheBannerIsShown) {
  InTempDir tmp;
  Harness h;
  set_geometry(h.s);
  h.s.nca_use_frac = true;
  non_ca(h.s, h.con, h.ch);
  EXPECT_FALSE(h.s.nca_use_frac);
  EXPECT_FALSE(h.s.nca.allocated());
  EXPECT_EQ(h.s.fln_at(200), "nca.r2s");
  const auto lines = h.lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4], " *           Subroutine non_ca   June 9, 2011           *");
  EXPECT_EQ(lines[9], "");
  EXPECT_FALSE(std::filesystem::exists("nca.xyz"));
}

TEST(NonCa, BadRastersStopNamingTheFileAndLine) {
  const std::string utm = ":Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n#\n";
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string t = raster(utm);
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string text;
    std::string stop;
    std::string said;
  };
  const Case cases[] = {
      {raster(":Projection LatLong\n:Ellipsoid WGS84\n#\n"), "Program aborted in non_da@ 89",
       " in nca.r2s, line 13"},
      {with(":Zone 17", ":Zone 17T"), "nca.r2s, line 15: expected a whole number for the zone, found \"17T\"", ""},
      {with(":xCount 4", ":xCount four"),
       "nca.r2s, line 20: expected a whole number for the column count, found \"four\"", ""},
      {(kTwelveLines + utm).substr(0, (kTwelveLines + utm).size() - 2), "nca.r2s ends after line 15: expected a header line",
       ""},
      // Pixels are placed by the cell size: one of 0 or below applies no share.
      {with(":xDelta 50.0", ":xDelta 0"), "nca.r2s, line 22: the x cell size must be above 0; found 0", ""},
      {with(":yDelta 100.0", ":yDelta -100"), "nca.r2s, line 23: the y cell size must be above 0; found -100", ""},
      {with(":endheader\n", "#\n"), "nca.r2s ends after line 27 without the line :EndHeader that starts its values", ""},
      // A line passed over on the way to :EndHeader still closes its quote.
      {"'a title\n" + raster(utm).substr(2), "nca.r2s, line 1: the quote is not closed, found \"'a title\"", ""},
      {with("7 -9999 1 1", "7 -9999 1.0 1"),
       "nca.r2s, line 27: expected a whole number, found \"1.0\" (row 2 of 2, 4 values a row)", ""},
      {with("7 -9999 1 1\n", "7 -9999\n"),
       "nca.r2s ends after line 27 before all its rows are read (row 2 of 2, 4 values a row)", ""},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    write_text("nca.r2s", c.text);
    Harness h;
    set_geometry(h.s);
    EXPECT_EQ(stop_text([&] { non_ca(h.s, h.con, h.ch); }), c.stop);
    if (!c.said.empty()) {
      EXPECT_TRUE(h.said(c.said)) << c.stop;
    }
  }
}

}  // namespace
}  // namespace zal
