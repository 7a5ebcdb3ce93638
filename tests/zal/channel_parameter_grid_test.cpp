// new_ch_par.r2c in a whole run of the demo watershed with a parameter file
// (tests/fixtures/params/demo.csv: river class 1 flz 1.0E-06, pwr 2.5,
// widep 20; river class 2 flz -0.2 as read, pwr 3.0, widep 30). The demo's
// river class 2 is column 10 of every interior row; its receiving cell is at
// row 1, column 10. The border is one cell wide, so nothing is trimmed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/channel_parameter_grid.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

RunSpec demo_with_parameters() {
  RunSpec spec{.fixture = kDemo};
  std::string responses = testing_zal::read_file(kDemo + "/zal_responses.txt");
  const std::string na = "par_file_name                 na      ";
  const auto at = responses.find(na);
  EXPECT_NE(at, std::string::npos);
  responses.replace(at, na.size(), "par_file_name                 demo.csv");
  spec.files["zal_responses.txt"] = responses;
  spec.files["demo.csv"] = testing_zal::read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv");
  return spec;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream ss(text);
  for (std::string l; std::getline(ss, l);) r.push_back(l);
  return r;
}

// A row of 20 fields as the layout writes them, a blank before each: border,
// 8 cells of river class 1, the class-2 cell, 9 of class 1, border. The
// blank before the descriptor that finds no value ends the record.
std::string row(const std::string& zero, const std::string& one, const std::string& two) {
  std::string r = " " + zero;
  for (int c = 2; c <= 9; ++c) r += " " + one;
  r += " " + two;
  for (int c = 11; c <= 19; ++c) r += " " + one;
  return r + " " + zero + " ";
}

TEST(ChannelParameterGrid, ARunWithAParameterFileWritesTheGrid) {
  const auto r = run_zal(demo_with_parameters());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n parameter file read\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  frame=           11  written\n\n new_ch_par.r2c written\n\n"), std::string::npos);
  ASSERT_TRUE(r.has("new_ch_par.r2c"));
  const auto l = lines_of(r.file("new_ch_par.r2c"));
  ASSERT_EQ(l.size(), 48u + 11u * 18u);

  const std::vector<std::string> header = {
      "########################################",
      ":FileType r2c  ASCII  EnSim 1.0         ",
      "#                                       ",
      "# DataType               2D Rect Cell   ",
      "#                                       ",
      ":Application                    QUILDARN",
      ":Version                 2.1.23         ",
      ":WrittenBy          DEMO                                    ",
      "",  // the creation date
      "#                                       ",
      "#---------------------------------------",
      ":SourceFileName     demo.csv                                ",
      ":NominalGridSize_AL     1000.000",
      ":ContourInterval          10.000",
      ":ImperviousArea            0.500",
      ":ClassCount                    0",
      ":NumRiverClasses               2",
      ":ElevConversion            1.000",
      ":TotalNumOfGrids             289",
      ":numGridsInBasin             288",
      ":DebugGridNo                 144",
      "#                                       ",
      "#                                       ",
      ":Projection         UTM       ",
      ":Zone               17        ",
      ":Ellipsoid          GRS80     ",
      "#                                       ",
      ":xOrigin               480000.00000",
      ":yOrigin              5430000.00000",
      "#                                       ",
      " :AttributeName 1 Flz         ",
      " :AttributeName 2 Pwr         ",
      " :AttributeName 3 R1n         ",
      " :AttributeName 4 R2n         ",
      " :AttributeName 5 mndr        ",
      " :AttributeName 6 aa2         ",
      " :AttributeName 7 aa3         ",
      " :AttributeName 8 aa4         ",
      " :AttributeName 9 theta       ",
      " :AttributeName 10 widep      ",
      " :AttributeName 11 kcond      ",
      "#          5                            ",
      ":xCount                       20",
      ":yCount                       18",
      ":xDelta                  1000.00000",
      ":yDelta                  1000.00000",
      "#                                       ",
      ":EndHeader                              ",
  };
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (k == 8) {
      EXPECT_EQ(l[k].substr(0, 20), ":CreationDate       ");
      EXPECT_EQ(l[k].size(), 37u);
      continue;
    }
    EXPECT_EQ(l[k], header[k]) << "line " << k + 1;
  }

  // Block k, row i (south first) is line 48 + (k - 1) * 18 + i.
  const auto at = [&](int block, int i) { return l[static_cast<std::size_t>(48 + (block - 1) * 18 + i - 1)]; };
  // Row 1 holds only the receiving cell: 0 everywhere.
  EXPECT_EQ(at(1, 1), row(" 0.000E+00", " 0.000E+00", " 0.000E+00"));
  // flz as read: river class 2's -0.2 reaches its cells.
  EXPECT_EQ(at(1, 2), row(" 0.000E+00", " 0.100E-05", "-0.200E+00"));
  EXPECT_EQ(at(2, 17), row("0.000", "2.500", "3.000"));
  EXPECT_EQ(at(2, 18), row("0.000", "0.000", "0.000"));  // the northern border row
  EXPECT_EQ(at(5, 9), row("  0.0", "  1.2", "  1.1"));
  EXPECT_EQ(at(7, 3), row("   0.00000", "   0.04300", "   0.05000"));
  EXPECT_EQ(at(10, 2), row("   0.", "  20.", "  30."));
  EXPECT_EQ(at(11, 17), row("0.000", "0.100", "0.200"));
}

TEST(ChannelParameterGrid, NoParameterFileNoGrid) {
  const auto r = run_zal({.fixture = kDemo});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(r.has("new_ch_par.r2c"));
  EXPECT_EQ(r.out.find("new_ch_par.r2c written"), std::string::npos);
}

}  // namespace

namespace {

// In-process: a trimmed window on a CARTESIAN grid of 4 ranked cells in
// rows 3, 4, 2 and 1 of column 4, rank 4 receiving, after a sub-watershed
// extraction that kept the first `kept` ranks, rank 1 draining to new rank
// `next_of_1` and every other kept rank an outlet.
void write_kept_cells(testing_zal::Harness& h, std::int32_t kept, std::int32_t next_of_1) {
  zal::Store& s = h.s;
  s.xcount = 6;
  s.ycount = 5;
  s.xorigin = 1000.0f;
  s.yorigin = 2000.0f;
  s.xdelta = 100.0f;
  s.ydelta = 50.0f;
  s.coordsys = "CARTESIAN";
  s.datum = "unknown";
  s.zone = "unknown";
  zal::allocate_area17(s);
  s.na = 4;
  s.naa = 3;
  const int rows[] = {3, 4, 2, 1};
  for (std::size_t n = 1; n <= 4; ++n) {
    s.yyy(n) = rows[n - 1];
    s.xxx(n) = 4;
  }
  s.nrvr = 1;
  zal::allocate_area4(s);
  const float flz[] = {0.5f, 0.25f, 0.125f, 9.0f};
  for (std::size_t n = 1; n <= 4; ++n) s.flz(n) = flz[n - 1];
  s.kcond(1) = 0.3f;
  s.kcond(4) = 0.7f;  // the receiving cell's value is never shown
  s.par_wanted = 'y';
  s.fln_at(2) = "basin.csv";
  s.al = 70.7f;
  h.v.cintv = 5.0f;
  h.v.aimpr = 0.25f;
  h.v.elvconv = 1.0f;
  h.v.new_grid_count = kept;
  for (std::int32_t n = 1; n <= kept; ++n) s.newrank(static_cast<std::size_t>(n)) = n;
  s.newnext(1) = next_of_1;
  h.v.rows_removed_south = 1;
  h.v.rows_removed_north = 1;
  h.v.cols_removed_west = 2;
  h.v.cols_removed_east = 1;
  zal::write_channel_parameter_grid(h.run);
  h.ch.close_all();
}

// Ranks 1 and 2 kept, 1 draining to 2, the outlet; rank 3 was dropped.
TEST(ChannelParameterGrid, TheWindowIsTrimmedAndDroppedCellsShowTheirValues) {
  testing_zal::InTempDir tmp;
  testing_zal::Harness h;
  const zal::Store& s = h.s;
  write_kept_cells(h, 2, 2);
  const auto l = lines_of(testing_zal::read_file("new_ch_par.r2c"));
  ASSERT_EQ(l.size(), 47u + 11u * 3u);  // no ":Zone" line
  EXPECT_EQ(l[11], ":SourceFileName     basin.csv                               ");
  EXPECT_EQ(l[12], ":NominalGridSize_AL       70.700");
  EXPECT_EQ(l[18], ":TotalNumOfGrids               2");
  EXPECT_EQ(l[19], ":numGridsInBasin               1");
  EXPECT_EQ(l[20], ":DebugGridNo                   2");
  EXPECT_EQ(l[23], ":Projection         CARTESIAN ");
  EXPECT_EQ(l[24], ":Ellipsoid          unknown   ");
  EXPECT_EQ(l[26], ":xOrigin                 1200.00000");
  EXPECT_EQ(l[27], ":yOrigin                 2050.00000");
  EXPECT_EQ(l[41], ":xCount                        3");
  EXPECT_EQ(l[42], ":yCount                        3");
  EXPECT_EQ(l[43], ":xDelta                   100.00000");
  EXPECT_EQ(l[44], ":yDelta                    50.00000");
  EXPECT_EQ(l[46], ":EndHeader                              ");
  // Rows 2..4, columns 3..5; the receiving cell's row 1 is left out.
  EXPECT_EQ(l[47], "  0.000E+00  0.125E+00  0.000E+00 ");
  EXPECT_EQ(l[48], "  0.000E+00  0.500E+00  0.000E+00 ");
  EXPECT_EQ(l[49], "  0.000E+00  0.250E+00  0.000E+00 ");
  EXPECT_EQ(l[50], " 0.000 0.000 0.000 ");  // pwr: none set
  EXPECT_EQ(l.back(), " 0.000 0.000 0.000 ");  // kcond, row 4
  // dummy keeps the last attribute, kcond, at ranks 1..naa and 0 elsewhere.
  EXPECT_EQ(s.dummy(3, 4), 0.3f);
  EXPECT_EQ(s.dummy(1, 4), 0.0f);
}

// Ranks 1 to 3 kept with two outlets, 2 and 3 (1 drains to 3): only rank 1
// drains on to a kept cell.
TEST(ChannelParameterGrid, CellsInTheBasinLeaveOutEveryOutlet) {
  testing_zal::InTempDir tmp;
  testing_zal::Harness h;
  write_kept_cells(h, 3, 3);
  const auto l = lines_of(testing_zal::read_file("new_ch_par.r2c"));
  ASSERT_GE(l.size(), 20u);
  EXPECT_EQ(l[18], ":TotalNumOfGrids               3");
  EXPECT_EQ(l[19], ":numGridsInBasin               1");
}

}  // namespace
