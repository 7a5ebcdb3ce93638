// The output-selection template wfo_spec.new and the station-list template new.pdl.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/output_selection_template.hpp"
#include "zal/station_list_template.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

// Splits at each newline. The newline that ends the file adds no empty last element, so a file
// with or without it gives the same result; blank lines in between are kept, and an empty file
// gives an empty vector.
std::vector<std::string> file_lines(const std::string& name) {
  std::vector<std::string> r;
  const std::string text = read_file(name);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a newline, end is npos and the count is huge; substr cuts it to what
    // is left of the text.
    r.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return r;
}

// ---------------------------------------------------------------------------
// wfo_spec.new

std::vector<std::string> write_template(int ntype, int split_classes, Harness& h) {
  // The template has ntype + 1 classes plus the split classes: 4 and 0 give 5, 4 and 2 give 7. The
  // caller passes the harness in so that it can check the console output afterwards.
  h.s.ntype = ntype;
  h.v.nca_classcount = split_classes;
  write_output_selection_template(h.run);
  return file_lines("wfo_spec.new");
}

TEST(OutputSelectionTemplate, FiveClassesWithoutSplitClasses) {
  InTempDir dir;
  Harness h;
  const auto lines = write_template(4, 0, h);
  // The list runs one item into the second group, so it also pins where class numbering restarts
  // at 1.
  const std::vector<std::string> head = {
      "  4.0 Version Number",
      "   88 AttributeCount",
      "   24 ReportingTimeStep Hours",
      "    0 Start Reporting Time for viewer (hr)",
      "    0 End Reporting Time for viewer (hr)",
      "1   1 Temperature",
      "0   2 Precipitation",
      "1   3 Cumulative Precipitation ",
      "0   4 Lower Zone Storage Class ",
      "0   5 Ground Water Discharge m^3/s ",
      "0   6 Grid Runoff",
      "1   7 Grid Outflow",
      "1   8 Weighted SWE",
      "0   9 Wetland Depth",
      "0  10 Channel Depth",
      "0  11 Wetland Storage in m^3",
      "0  12 Wetland Outflow in m^3/s",
      "1  13 Cummullative ET",
      "0  14 Depression Storage Class  1",
      "0  15 Depression Storage Class  2",
      "0  16 Depression Storage Class  3",
      "0  17 Depression Storage Class  4",
      "0  18 Depression Storage Class  5",
      "0  19 Depression Storage (Snow) Class  1",
  };
  // Five header lines, then 13 single items and 15 groups with one item per class: 13 + 15 * 5 =
  // 88. ASSERT, because the indexing below needs these lines.
  ASSERT_EQ(lines.size(), 5u + 88u);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
  // Group g, class i is item 13 + (g - 1) * 5 + i.
  EXPECT_EQ(lines[5 + 13 + 9 * 5 + 2 - 1], "0  60 Interflow (snow) m^3/s Class 2");
  // Group 14, class 5: 13 + 13 * 5 + 5 = 83. The index adds the 5 header lines and takes off 1
  // because the vector counts from 0.
  EXPECT_EQ(lines[5 + 13 + 13 * 5 + 5 - 1], "0  83 ET (cummulative) mm Class  5");
  EXPECT_EQ(lines.back(), "0  88 Sublimation Cummulative) mm (snow) Class  5");
  // Item k stands at index 4 + k. Its number fills the four columns after the leading 0 or 1, and
  // stoi skips the padding blanks.
  for (int k = 1; k <= 88; ++k) EXPECT_EQ(std::stoi(lines[static_cast<std::size_t>(4 + k)].substr(1, 4)), k);

  // The class count of the split classes on its own line, then the pause.
  EXPECT_EQ(h.out.str(), " " + std::string(10, ' ') + "0\n kkkkkkk\n wfo_spec.new  written\n");
}

TEST(OutputSelectionTemplate, SplitClassesWidenEveryGroup) {
  InTempDir dir;
  Harness h;
  const auto lines = write_template(4, 2, h);
  ASSERT_EQ(lines.size(), 5u + 118u);
  EXPECT_EQ(lines[1], "  118 AttributeCount");
  // With 7 classes the first group ends at item 13 + 7 = 20, so the next group starts at 21 and
  // the total grows to 13 + 15 * 7 = 118.
  EXPECT_EQ(lines[5 + 13 + 6], "0  20 Depression Storage Class  7");
  EXPECT_EQ(lines[5 + 13 + 7], "0  21 Depression Storage (Snow) Class  1");
  EXPECT_EQ(lines.back(), "0 118 Sublimation Cummulative) mm (snow) Class  7");
  EXPECT_TRUE(h.said(std::string(11, ' ') + "2"));
}

TEST(OutputSelectionTemplate, ClassNumberAbove99FillsItsField) {
  InTempDir dir;
  Harness h;
  const auto lines = write_template(99, 0, h);  // 100 classes
  // 13 + 15 * 100 = 1513.
  EXPECT_EQ(lines[1], " 1513 AttributeCount");
  EXPECT_EQ(lines[5 + 13 + 98], "0 112 Depression Storage Class 99");
  // The class number has two columns, so 100 prints as asterisks, as in Fortran output, while the
  // item number goes on to 113.
  EXPECT_EQ(lines[5 + 13 + 99], "0 113 Depression Storage Class **");
}

TEST(OutputSelectionTemplate, FileThatCannotBeOpenedIsReportedWithItsReasonAndTheRunGoesOn) {
  InTempDir dir;
  // A directory of the same name makes the open fail whatever the user's permissions.
  std::filesystem::create_directory("wfo_spec.new");
  Harness h;
  h.s.ntype = 4;
  // Called directly, since write_template would go on to read the path back. The empty text means
  // that nothing stopped the run.
  EXPECT_EQ(stop_text([&] { write_output_selection_template(h.run); }), "");
  EXPECT_EQ(h.out.str(),
            "  unable to open a new wfo_spec.new file\n  program not aborted but file not written\n\n " +
                std::string(10, ' ') + "0\n kkkkkkk\n");
  EXPECT_EQ(h.err.str(), "wfo_spec.new could not be opened for writing: Is a directory\n");
  // By Fortran convention, output to an unconnected unit 99 lands in a file of this name; none may
  // appear after the failed open.
  EXPECT_FALSE(std::filesystem::exists("fort.99"));
  EXPECT_FALSE(h.ch.is_open(channel::short_lived));
}

// ---------------------------------------------------------------------------
// new.pdl

void set_grid(Store& s, const char* coordsys, float x0, float y0, float delta, int nx, int ny) {
  // Datum, zone and square cells are fixed here, so a test that needs another value must set it
  // after this call.
  s.coordsys = coordsys;
  s.datum = "GRS80";
  s.zone = "17";
  s.xorigin = x0;
  s.yorigin = y0;
  s.xdelta = s.ydelta = delta;
  s.xcount = nx;
  s.ycount = ny;
}

TEST(StationListTemplate, TrimmedUtmGrid) {
  InTempDir dir;
  Harness h;
  // 13 x 23 cells; 2 columns off the west, 1 off the east, 3 rows off the south.
  set_grid(h.s, "UTM", 100.0f, 200.0f, 10.0f, 13, 23);
  // The origin moves to 100 + 2 * 10 = 120 and 200 + 3 * 10 = 230, and 13 - 2 - 1 = 10 columns and
  // 23 - 3 = 20 rows stay. The station sits at the centre of what is left: 120 + 50 = 170, 230 +
  // 100 = 330.
  h.v.cols_removed_west = 2;
  h.v.cols_removed_east = 1;
  h.v.rows_removed_south = 3;
  write_station_list_template(h.run);
  const std::string station = "   170.000000       330.000000       centerville";
  const std::vector<std::string> expected = {
      "#",
      ":FileType             zalm.pdl",
      ":CoordSys           UTM       ",
      ":datum1              GRS80     ",
      ":Zone               17        ",
      "#",
      ":xOrigin                 120.000",
      ":yOrigin                 230.000",
      "#",
      ":xCount                       10",
      ":yCount                       20",
      ":xDelta                   10.000",
      ":yDelta                   10.000",
      "#",
      ":NoPrecipStations     1",
      "#",
      station,
      "#",
      ":NoSnowCourses        1",
      "#",
      station,
      "#",
      ":NoTempStations       1",
      "#",
      station,
      "#",
      ":NoFlowStations       1",
      "#",
      "      170.      330.  centerville 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0",
      "#",
      ":NoReservoirs         1",
      "#",
      "      170.      330.  centerville 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0.000E+00",
      "#",
      ":NoDamageSites        1",
      "#",
  };
  EXPECT_EQ(file_lines("new.pdl"), expected);
  EXPECT_EQ(h.out.str(), " new.pdl  written\n\n");
  EXPECT_FALSE(h.ch.is_open(channel::pdl));
}

TEST(StationListTemplate, LatLongGridWritesFiveDecimalsAndRoundsTheCentre) {
  InTempDir dir;
  Harness h;
  // Origin (-80.25, 45.5), 0.125 degree cells, 10 x 4: the centre is (-79.625, 45.75).
  set_grid(h.s, "LATLONG", -80.25f, 45.5f, 0.125f, 10, 4);
  h.s.zone = "unknown";  // no :Zone in the header
  write_station_list_template(h.run);
  const auto lines = file_lines("new.pdl");
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[2], ":CoordSys           LATLONG   ");
  EXPECT_EQ(lines[4], ":Zone               unknown   ");
  EXPECT_EQ(lines[6], ":xOrigin               -80.25000");
  EXPECT_EQ(lines[7], ":yOrigin                45.50000");
  EXPECT_EQ(lines[11], ":xDelta                  0.12500");
  EXPECT_EQ(lines[12], ":yDelta                  0.12500");
  // Nine significant digits, so a coordinate below 100 gets seven decimals where 170 gets six.
  EXPECT_EQ(lines[16], "  -79.6250000       45.7500000       centerville");
  // The flow station line has no decimals: -79.625 becomes -80 and 45.75 becomes 46.
  EXPECT_EQ(lines[28], "      -80.       46.  centerville 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0");
}

TEST(StationListTemplate, FileThatCannotBeOpenedStopsTheRun) {
  InTempDir dir;
  std::filesystem::create_directory("new.pdl");
  Harness h;
  set_grid(h.s, "UTM", 0.0f, 0.0f, 1.0f, 4, 4);
  // Unlike the output selection template, a station list that cannot be opened ends the run.
  EXPECT_EQ(stop_text([&] { write_station_list_template(h.run); }), "program aborted in inpgrd @ 44");
  ASSERT_EQ(h.lines().size(), 1u);
  // rfind from position 0 tests the prefix only, which leaves the ios value open.
  EXPECT_EQ(h.lines()[0].rfind("  problems opening file new.pdl   ios=", 0), 0u) << h.lines()[0];
}

}  // namespace
}  // namespace zal
