// The closing checks of a run and the reach outlet locations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "extracted_basin.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/reach_locations.hpp"

namespace zal {
namespace {

using testing_zal::fill_basin;
using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

constexpr float kKm2 = 1.0e6f;

// A valley of 6 x 3 cells of 100 m from (1000, 2000), draining south down
// column 2 to the receiving cell (1,2); no outlet chosen, so every cell is
// kept and keeps its number. Reach 1 is a lake of four cells that all drain
// to (4,2); reach 3 holds (3,2) and (2,2), the last basin cell; reach 5 lies
// on a cell outside the ranking.
void whole_valley(Harness& h) {
  fill_basin(h.s, 6, 3, 8,
             {{5, 2, 50, kKm2, 1, 4, 1},
              {5, 3, 48, kKm2, 2, 4, 1},
              {5, 1, 45, kKm2, 3, 4, 1},
              {4, 2, 40, kKm2, 4, 7, 1},
              {3, 1, 33, kKm2, 5, 7},
              {3, 3, 31, kKm2, 6, 7},
              {3, 2, 30, kKm2, 7, 8, 3},
              {2, 2, 20, kKm2, 8, 9, 3},
              {1, 2, 10, 0.0f, 9, 0}});
  h.s.ireach_2d(6, 3) = 5;
  h.s.xorigin = 1000.0f;
  h.s.yorigin = 2000.0f;
  h.s.xdelta = h.s.ydelta = 100.0f;
  h.s.lastgrid(1) = 9;
  h.v.no_outlets = 1;
}

// Free-format record of a reach outlet: x, y, reach.
std::string location(const std::string& x, const std::string& y, int reach) {
  auto real = [](const std::string& v) { return " " + std::string(12 - v.size(), ' ') + v + "    "; };
  const std::string r = std::to_string(reach);
  return real(x) + real(y) + " " + std::string(11 - r.size(), ' ') + r + "\n";
}

std::string closing_steps(Harness& h) {
  return stop_text([&] {
    run_closing_checks(h.run);
    write_reach_locations(h.run);
  });
}

TEST(ReachLocations, LakeOutletsInReachOrderWithTheLastBasinCell) {
  InTempDir dir;
  Harness h;
  whole_valley(h);
  EXPECT_EQ(closing_steps(h), "");
  EXPECT_EQ(h.s.maxreach, 5);
  // Closed once written, so a stop in the river profiles keeps the list.
  EXPECT_FALSE(h.ch.is_open(channel::reach_locations));
  // The lake drains out through (4,2); reach 3 through (2,2) into the receiving cell.
  EXPECT_EQ(read_file("1D_reach_locations.xyz"),
            location("1150.00000", "2350.00000", 1) + location("1150.00000", "2150.00000", 3));
  EXPECT_EQ(h.out.str(),
            "\n\n If you have gotten this far, you probably will have\n"
            " a good shd file - i.e. there will be a shd file\n\n"
            " The rest of the program tends to work only if you have\n a single watershed outlet\n\n\n");
}

TEST(ReachLocations, RenumberedSubWatershedNamesTheTrueDownstreamCells) {
  InTempDir dir;
  Harness h;
  // Two branches drain to the receiving cell (1,3). The outlet chosen at
  // (3,2) keeps the west branch, whose cells are renumbered 1..4; reach 1
  // holds (5,2) and (4,2), reach 2 holds (3,2).
  fill_basin(h.s, 6, 5, 8,
             {{5, 2, 60, kKm2, 1, 2, 1},
              {5, 4, 0, 0.0f, 0, 0},
              {4, 2, 50, kKm2, 2, 3, 1},
              {4, 4, 0, 0.0f, 0, 0},
              {3, 2, 40, kKm2, 3, 4, 2},
              {3, 4, 0, 0.0f, 0, 0},
              {2, 2, 30, 0.0f, 4, 0},
              {2, 4, 0, 0.0f, 0, 0},
              {1, 3, 0, 0.0f, 0, 0}});
  h.s.xorigin = 1000.0f;
  h.s.yorigin = 2000.0f;
  h.s.xdelta = h.s.ydelta = 100.0f;
  h.s.lastgrid(1) = 7;
  h.v.no_outlets = 1;
  h.v.new_grid_count = 4;
  EXPECT_EQ(closing_steps(h), "");
  h.ch.close_all();
  // (4,2) drains to new rank 3, the cell (3,2) of reach 2; (5,2) drains into
  // its own lake; (3,2) drains to (2,2), outside any reach.
  EXPECT_EQ(read_file("1D_reach_locations.xyz"),
            location("1150.00000", "2350.00000", 1) + location("1150.00000", "2250.00000", 2));
}

TEST(ReachLocations, NoReachGivesAnEmptyFile) {
  InTempDir dir;
  Harness h;
  whole_valley(h);
  h.s.ireach_2d.fill(0);
  EXPECT_EQ(closing_steps(h), "");
  EXPECT_EQ(h.s.maxreach, 0);
  h.ch.close_all();
  EXPECT_EQ(read_file("1D_reach_locations.xyz"), "");
}

TEST(ReachLocations, SplitNoteShowsTheShareInWholePercent) {
  struct Case {
    float split;
    const char* shown;  // "" when no note
  };
  for (const Case& c : {Case{0.0f, ""}, Case{0.25f, "25"}, Case{0.333f, "33"}}) {
    InTempDir dir;
    Harness h;
    whole_valley(h);
    h.v.split = c.split;
    run_closing_checks(h.run);
    const std::string out = h.out.str();
    if (*c.shown == '\0') {
      EXPECT_EQ(out.find("split"), std::string::npos);
      continue;
    }
    const std::string value = std::string(11 - std::string(c.shown).size(), ' ') + c.shown;
    EXPECT_EQ(out.substr(0, out.find("\n\n\n If you")),
              "\n The value entered for \"split\" = " + value +
                  "\n Another land cover class was be added to the\n new_shd.r2c file\n"
                  " Please ensure that the par & sdc files are modified\n to accomodate the extra wetland class\n")
        << c.split;
  }
}

TEST(ReachLocations, CellsWithoutFractionThatDrainOnwardStopTheRun) {
  InTempDir dir;
  Harness h;
  whole_valley(h);
  h.s.frac_2d(3, 1) = 0.0f;  // old rank 5
  h.s.frac_2d(3, 3) = 0.0f;  // old rank 6
  EXPECT_EQ(stop_text([&] { run_closing_checks(h.run); }), "Program aborted in ZAL @ 3836");
  // Free format: a blank before each item, except a text after a text; integers in 11 columns.
  auto i11 = [](int v) {
    const std::string d = std::to_string(v);
    return " " + std::string(11 - d.size(), ' ') + d;
  };
  auto cell = [&](int row, int col, int n) {
    return " ERROR:\n A grid with frac = 0.0 and with a downstream grid\n with frac > 0 is found in row " + i11(row) +
           "  and col " + i11(col) + "\n in grid # " + i11(n) + "\n";
  };
  EXPECT_EQ(h.out.str(), cell(3, 1, 5) + cell(3, 3, 6) +
                             "\n Please correct by either setting frac to a proper\n"
                             " value if this(these) grid(s) is(are) in a watershed\n OR \n"
                             " set its(their) elevation to 0.0 if not in the watershed\n");
  EXPECT_FALSE(std::filesystem::exists("1D_reach_locations.xyz"));
}

TEST(ReachLocations, MoreReceivingCellsThanOutletsEndTheRunEarly) {
  InTempDir dir;
  Harness h;
  whole_valley(h);
  h.s.naa = 7;  // (2,2) becomes a second receiving cell
  h.s.frac_2d(2, 2) = 0.0f;
  h.s.next_2d(2, 2) = 0;
  try {
    write_reach_locations(h.run);
    FAIL() << "no stop";
  } catch (const recio::StopRun& stop) {
    EXPECT_EQ(stop.text, "Normal ending @ 3807");
    EXPECT_EQ(stop.status, 0);
  }
  EXPECT_EQ(h.out.str(), "\n There is more than one outlet\n so river profiles are not computed\n\n\n\n");
  h.ch.close_all();
  EXPECT_EQ(read_file("1D_reach_locations.xyz"), "");
}

TEST(ReachLocations, FileThatCannotBeOpenedStopsWithItsName) {
  InTempDir dir;
  std::filesystem::create_directory("1D_reach_locations.xyz");
  Harness h;
  whole_valley(h);
  const std::string text = stop_text([&] { write_reach_locations(h.run); });
  EXPECT_NE(text.find("1D_reach_locations.xyz"), std::string::npos) << text;
  EXPECT_NE(text, "Normal ending @ 3807");
}

}  // namespace
}  // namespace zal
