// River profiles river01.xyz ... river10.xyz.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "extracted_basin.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/river_profiles.hpp"

namespace zal {
namespace {

using testing_zal::fill_basin;
using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::run_zal;
using testing_zal::stop_text;

constexpr float kKm2 = 1.0e6f;

// A valley of 6 x 3 cells of 1 km from (0, 0) draining south down column 2.
// The outlet chosen at (3,2) drains into (2,2), the last basin cell (rank 8),
// so lastgrid(1) = naa: every basin cell is kept with its number, (2,2) is
// the outlet and the receiving cell (1,2) is dropped.
void valley(Harness& h, float al) {
  fill_basin(h.s, 6, 3, 8,
             {{5, 2, 50, kKm2, 1, 4},
              {5, 3, 48, kKm2, 2, 4},
              {5, 1, 45, kKm2, 3, 4},
              {4, 2, 40, kKm2, 4, 7},
              {3, 1, 33, kKm2, 5, 7},
              {3, 3, 31, kKm2, 6, 7},
              {3, 2, 30, kKm2, 7, 8},
              {2, 2, 20, 0.0f, 8, 0},
              {1, 2, 0, 0.0f, 0, 0}});
  h.s.xdelta = h.s.ydelta = 1000.0f;
  h.s.al = al;
  h.s.lastgrid(1) = 8;
  h.v.no_outlets = 1;
  h.v.new_grid_count = 8;
}

// Free-format profile record: x, y, channel, chainage, elevation.
std::string profile(const std::string& x, const std::string& y, int c, const std::string& chainage,
                    const std::string& elv) {
  auto real = [](const std::string& v) { return " " + std::string(12 - v.size(), ' ') + v + "    "; };
  const std::string i = std::to_string(c);
  return real(x) + real(y) + " " + std::string(11 - i.size(), ' ') + i + real(chainage) + real(elv) + "\n";
}

std::string river(int c) {
  const std::string name = std::string("river") + (c < 10 ? "0" : "") + std::to_string(c) + ".xyz";
  return read_file(name);
}

TEST(RiverProfiles, LongestPathFirstThenTheLongestWalksToATracedChannel) {
  InTempDir dir;
  Harness h;
  ASSERT_TRUE(h.ch.open_write(channel::run_log, "zal_info.txt"));
  valley(h, 1000.0f);
  EXPECT_EQ(stop_text([&] { write_river_profiles(h.run); }), "");
  h.ch.close_all();

  // Chainage: 0 at the outlet (2,2), 1000 at (3,2), 2000 at (4,2), (3,1) and
  // (3,3), 3000 at the top row. Of the three cells at 3000 m the first visited,
  // rank 3 at (5,1), starts channel 1.
  const std::string river01 = profile("500.000000", "4500.00000", 1, "3000.00000", "45.0000000") +
                              profile("1500.00000", "3500.00000", 1, "2000.00000", "40.0000000") +
                              profile("1500.00000", "2500.00000", 1, "1000.00000", "30.0000000") +
                              profile("1500.00000", "1500.00000", 1, "0.00000000", "20.0000000");
  EXPECT_EQ(river(1), river01);
  // Walks of 2000 m (the cell and one more step) from ranks 1, 2, 5 and 6, in that order.
  const std::string river02 = profile("1500.00000", "4500.00000", 2, "3000.00000", "50.0000000");
  const std::string river03 = profile("2500.00000", "4500.00000", 3, "3000.00000", "48.0000000");
  const std::string river04 = profile("500.000000", "2500.00000", 4, "2000.00000", "33.0000000");
  const std::string river05 = profile("2500.00000", "2500.00000", 5, "2000.00000", "31.0000000");
  EXPECT_EQ(river(2), river02);
  EXPECT_EQ(river(3), river03);
  EXPECT_EQ(river(4), river04);
  EXPECT_EQ(river(5), river05);
  for (int c = 6; c <= 10; ++c) EXPECT_EQ(river(c), "") << c;  // every cell already traced

  EXPECT_EQ(read_file("zal_info.txt"), river01 + river02 + river03 + river04 + river05);
  EXPECT_EQ(h.lines().front(), " finished writing river01.xyz");
  EXPECT_EQ(h.lines().back(), " finished writing river10.xyz");
  EXPECT_EQ(h.lines().size(), 10u);
  EXPECT_EQ(h.s.channel(8), 1);
  EXPECT_EQ(h.s.chainage(1), 3000.0f);
}

TEST(RiverProfiles, FractionalCellSideChoosesTheLastVisitedOfTheFarthestCells) {
  InTempDir dir;
  Harness h;
  valley(h, 1000.5f);
  EXPECT_EQ(stop_text([&] { write_river_profiles(h.run); }), "");
  h.ch.close_all();
  // The top row is 3001.5 m away; the running maximum is kept in whole metres,
  // so each of ranks 3, 2 and 1 replaces the one before.
  EXPECT_EQ(river(1), profile("1500.00000", "4500.00000", 1, "3001.50000", "50.0000000") +
                          profile("1500.00000", "3500.00000", 1, "2001.00000", "40.0000000") +
                          profile("1500.00000", "2500.00000", 1, "1000.50000", "30.0000000") +
                          profile("1500.00000", "1500.00000", 1, "0.00000000", "20.0000000"));
  EXPECT_EQ(river(2), profile("2500.00000", "4500.00000", 2, "3001.50000", "48.0000000"));
}

TEST(RiverProfiles, OnlyWhenTheFirstOutletIsTheLastBasinCell) {
  InTempDir dir;
  Harness h;
  valley(h, 1000.0f);
  h.s.lastgrid(1) = 9;  // no outlet chosen: the receiving cell
  write_river_profiles(h.run);
  EXPECT_EQ(h.out.str(), "");
  EXPECT_FALSE(std::filesystem::exists("river01.xyz"));
}

TEST(RiverProfiles, TwoStemsJoiningAtTheOutlet) {
  InTempDir dir;
  Harness h;
  // A west stem down column 1 from (7,1) to (2,1), and an east stem down
  // column 3 from (7,3) to (3,3), both draining into the outlet (2,2); cells
  // of 100 m.
  fill_basin(h.s, 8, 3, 12,
             {{7, 1, 90, kKm2, 1, 3},
              {7, 3, 85, kKm2, 2, 4},
              {6, 1, 80, kKm2, 3, 5},
              {6, 3, 75, kKm2, 4, 6},
              {5, 1, 70, kKm2, 5, 7},
              {5, 3, 65, kKm2, 6, 8},
              {4, 1, 60, kKm2, 7, 9},
              {4, 3, 55, kKm2, 8, 10},
              {3, 1, 50, kKm2, 9, 11},
              {3, 3, 45, kKm2, 10, 12},
              {2, 1, 40, kKm2, 11, 12},
              {2, 2, 35, 0.0f, 12, 0},
              {1, 2, 0, 0.0f, 0, 0}});
  h.s.xdelta = h.s.ydelta = 100.0f;
  h.s.al = 100.0f;
  h.s.lastgrid(1) = 12;
  h.v.no_outlets = 1;
  write_river_profiles(h.run);
  h.ch.close_all();
  // The west stem's top cell is six steps (600 m) from the outlet, the east
  // stem's five (500 m): channel 1 is the west stem with the outlet. The east
  // stem's top cell then walks 100 m to start and 100 m for each of its five
  // untraced cells: 600 m, the longest walk.
  EXPECT_EQ(h.s.chainage(1), 600.0f);
  EXPECT_EQ(h.s.chainage(2), 500.0f);
  for (std::size_t n : {1u, 3u, 5u, 7u, 9u, 11u, 12u}) EXPECT_EQ(h.s.channel(n), 1) << n;
  for (std::size_t n : {2u, 4u, 6u, 8u, 10u}) EXPECT_EQ(h.s.channel(n), 2) << n;
  EXPECT_EQ(river(2), profile("250.000000", "650.000000", 2, "500.000000", "85.0000000") +
                          profile("250.000000", "550.000000", 2, "400.000000", "75.0000000") +
                          profile("250.000000", "450.000000", 2, "300.000000", "65.0000000") +
                          profile("250.000000", "350.000000", 2, "200.000000", "55.0000000") +
                          profile("250.000000", "250.000000", 2, "100.000000", "45.0000000"));
  EXPECT_EQ(river(3), "");
}

TEST(RiverProfiles, CellLeftOutStopsAfterTheFirstRiver) {
  InTempDir dir;
  Harness h;
  // The valley with one more cell, (2,3), draining straight to the receiving
  // cell: the extraction drops it and numbers the outlet (2,2) 8 in place of 9.
  fill_basin(h.s, 6, 3, 9,
             {{5, 2, 50, kKm2, 1, 4},
              {5, 3, 48, kKm2, 2, 4},
              {5, 1, 45, kKm2, 3, 4},
              {4, 2, 40, kKm2, 4, 7},
              {3, 1, 33, kKm2, 5, 7},
              {3, 3, 31, kKm2, 6, 7},
              {3, 2, 30, kKm2, 7, 8},
              {2, 3, 0, 0.0f, 0, 0},
              {2, 2, 20, 0.0f, 8, 0},
              {1, 2, 0, 0.0f, 0, 0}});
  h.s.xdelta = h.s.ydelta = 1000.0f;
  h.s.al = 1000.0f;
  h.s.lastgrid(1) = 9;
  h.v.no_outlets = 1;
  h.v.new_grid_count = 8;
  EXPECT_EQ(stop_text([&] { write_river_profiles(h.run); }), "Program ended in zal @ 2953");
  h.ch.close_all();
  // The first river reaches the outlet (2,2), new number 8.
  EXPECT_EQ(river(1), profile("500.000000", "4500.00000", 1, "3000.00000", "45.0000000") +
                          profile("1500.00000", "3500.00000", 1, "2000.00000", "40.0000000") +
                          profile("1500.00000", "2500.00000", 1, "1000.00000", "30.0000000") +
                          profile("1500.00000", "1500.00000", 1, "0.00000000", "20.0000000"));
  EXPECT_FALSE(std::filesystem::exists("river02.xyz"));
  const auto lines = h.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " finished writing river01.xyz");
  EXPECT_EQ(lines[1], " There seems to be a problem in");
  // The walk from the dropped cell (2,3), rank_2d 0, found no downstream cell.
  EXPECT_EQ(lines[2], " grid no           0  row           2  column            3");
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 2], " new_shd.r2c and new_format.shd have been written");
}

// A map of two stems on 15 x 5 square cells of `side` m from (0, 0); every
// other cell has elevation 0 and lies outside the basin:
//   west stem: column 2, rows 14 down to 3, elevation 10 x row + 6, draining
//     south, and (3,2) south-east into the outlet (2,3);
//   east stem: column 4, rows 14 down to 2, elevation 10 x row + 5, draining
//     south, and (2,4) west into the outlet;
//   the outlet (2,3), elevation 20, drains south into the receiving cell
//     (1,3), elevation 10.
// Ranks: (14,2) 1, (14,4) 2, ..., (3,2) 23, (3,4) 24, (2,4) 25, the outlet 26
// = naa, the receiving cell 27.
int stem_elevation(int row, int col) {
  if (col == 2 && row >= 3 && row <= 14) return 10 * row + 6;
  if (col == 4 && row >= 2 && row <= 14) return 10 * row + 5;
  if (col == 3 && row <= 2) return 10 * row;
  return 0;
}

std::string two_stems_map(const std::string& side) {
  const auto in_basin = [](int row, int col) { return row > 1 && stem_elevation(row, col) > 0; };
  const auto block = [](const char* title, auto value) {
    std::string text = std::string(title) + "\n";
    for (int row = 15; row >= 1; --row)
      for (int col = 1; col <= 5; ++col) text += std::to_string(value(row, col)) + (col < 5 ? " " : "\n");
    return text;
  };
  const auto direction = [&](int row, int col) {
    if (!in_basin(row, col)) return 0;
    if (row == 3 && col == 2) return 3;  // south-east
    if (row == 2 && col == 4) return 6;  // west
    return 4;                            // south
  };
  const auto basin_value = [&](int v) { return [=](int row, int col) { return in_basin(row, col) ? v : 0; }; };
  const auto zero = [](int, int) { return 0; };
  return "#\n:Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n:xOrigin 0.0\n:yOrigin 0.0\n:xCount 5\n:yCount 15\n"
         ":xDelta " + side + "\n:yDelta " + side +
         "\n:contourInterval 10.0\n:imperviousArea 0.0\n:classCount 4\n:elevConversion 1.0\n:endHeader\n" +
         block("elevations", stem_elevation) + block("fractions", basin_value(100)) + block("directions", direction) +
         block("river classes", [](int row, int col) { return stem_elevation(row, col) > 0 ? 1 : 0; }) +
         block("contour counts", basin_value(2)) + block("channel counts", basin_value(1)) +
         block("reach numbers", zero) + block("forest", basin_value(60)) + block("crops", basin_value(40)) +
         block("water", zero) + block("impervious", zero);
}

// The answers for the two stems: the outlet chosen, rank 25, drains into rank
// 26 = naa, so every basin cell is kept and profiles are written.
const std::string kTwoStemsResponses =
    "version_#                     4\nmap_file_name                 basin.map\npar_file_name                 na\n"
    "initial                       JQ\nno_outlets_&_locations        1 25\nno_inlets_&_locations         0\n"
    "wetland_split_%                  0.0000000\nsplit_type_1~2                2\n"
    "min_allowed_slope                0.0001000\nadjust_frac_y|n               n\n"
    "nca_choice_1|2                0\n%_to_use(choice_1)               0.0000000\n"
    "nca_classes(1-3)(choice_2)    0\ncreate_max|mean.r2c_y~n       n\n";

// A profile record read back: x, y, channel, chainage, elevation.
using Record = std::array<float, 5>;

std::vector<Record> records(const std::string& text) {
  std::vector<Record> r;
  std::istringstream in(text);
  for (Record rec; in >> rec[0] >> rec[1] >> rec[2] >> rec[3] >> rec[4];) r.push_back(rec);
  return r;
}

// Which cells a channel follows does not depend on the size of the cells: the
// whole-metre lengths are compared as reals, not as 64-bit integers, which
// cells of 10^18 m overflow after ten of them (and one of 1.5 x 10^19 m at once).
TEST(RiverProfiles, EqualCellsOfAnySizeGiveTheSameChannels) {
  for (const std::string side : {"1000.0", "1e18", "1.5e19"}) {
    const auto r = run_zal({.files = {{"basin.map", two_stems_map(side)}, {"zal_responses.txt", kTwoStemsResponses}},
                            .time_limit_seconds = testing_zal::kHangSeconds});
    ASSERT_EQ(r.status, 0) << side << r.out << r.err;
    // Square cells: al, the side of a cell, is xdelta. A record is the cell's
    // centre, the channel, al added once a step down to the outlet, and the
    // elevation.
    const float al = std::stof(side);
    const auto record = [&](int row, int col, int channel, int steps) {
      float chainage = 0.0f;
      for (int k = 0; k < steps; ++k) chainage += al;
      return Record{static_cast<float>(col) * al + 0.0f - 0.5f * al, static_cast<float>(row) * al + 0.0f - 0.5f * al,
                    static_cast<float>(channel), chainage, static_cast<float>(stem_elevation(row, col))};
    };
    // Channel 1 starts at the farthest cell, the east stem's top (14,4), 13
    // steps from the outlet, and follows it to the outlet. Channel 2 starts at
    // the first of the longest walks to it: (14,2), over the 12 untraced cells
    // of the west stem (the walk of 13 x al). Then every cell is traced and
    // channels 3 to 10 are empty.
    std::vector<Record> river01, river02;
    for (int row = 14; row >= 2; --row) river01.push_back(record(row, 4, 1, row - 1));
    river01.push_back(record(2, 3, 1, 0));
    for (int row = 14; row >= 3; --row) river02.push_back(record(row, 2, 2, row - 2));
    EXPECT_EQ(records(r.file("river01.xyz")), river01) << side;
    EXPECT_EQ(records(r.file("river02.xyz")), river02) << side;
    for (const char* name : {"river03.xyz", "river04.xyz", "river05.xyz", "river06.xyz", "river07.xyz",
                             "river08.xyz", "river09.xyz", "river10.xyz"})
      EXPECT_EQ(r.file(name), "") << side << " " << name;
  }
}

TEST(RiverProfiles, FileThatCannotBeOpenedStops) {
  InTempDir dir;
  std::filesystem::create_directory("river02.xyz");
  Harness h;
  valley(h, 1000.0f);
  EXPECT_EQ(stop_text([&] { write_river_profiles(h.run); }), "Program aborted @ 992, can`t open chainage.dat file");
  EXPECT_TRUE(h.said(" Unable to create river02.xyz in the working folder"));
  EXPECT_TRUE(std::filesystem::is_regular_file("river01.xyz"));
}

// In a whole run, a profile file that cannot be opened (a folder at its name)
// stops the run after the files before it, and standard error gives the
// system's reason before the stop text.
TEST(RiverProfiles, AFileThatCannotBeOpenedInAWholeRunGivesTheSystemsReason) {
  const auto r = run_zal({.files = {{"basin.map", two_stems_map("1000.0")},
                                    {"zal_responses.txt", kTwoStemsResponses},
                                    {"river02.xyz/a file", "in a folder at the profile's name\n"}},
                          .time_limit_seconds = testing_zal::kHangSeconds});
  const std::string stop = "Program aborted @ 992, can`t open chainage.dat file";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "river02.xyz could not be opened for writing: Is a directory\n" + stop + "\n");
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " Unable to create river02.xyz in the working folder");
  EXPECT_EQ(lines.back(), stop);
  // Channel 1: the east stem's 13 cells and the outlet.
  EXPECT_EQ(records(r.file("river01.xyz")).size(), 14u);
  EXPECT_EQ(r.file("river02.xyz/a file"), "in a folder at the profile's name\n");
}

}  // namespace
}  // namespace zal
