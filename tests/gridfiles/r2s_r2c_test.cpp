// The r2c writer and the r2s reader: grids written and read back, the
// writer's frames and conditional header lines, and the reader's stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gridfiles/r2c_writer.hpp"
#include "gridfiles/r2s_reader.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

using testing_zal::write_text;

// Splits at newlines and keeps blank lines as empty strings. The newline that ends the text adds
// no empty last entry, so lines.back() is the last written line, which the tail checks below rely
// on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream ss(text);
  for (std::string l; std::getline(ss, l);) r.push_back(l);
  return r;
}

// A one-class grid through the writer: the header call, then the class block.
void write_grid(Harness& h, const std::string& file, int digits) {
  // The name must stand in slot 99 before the first call. The four numbers after the two units are
  // frame count, class count, frame and class: with frame and class both 0 the writer puts out the
  // header, with class 1 the values.
  h.s.fln_at(99) = file;
  write_r2c(h.s, h.con, h.ch, 99, 99, 0, 1, 0, 0, digits);
  write_r2c(h.s, h.con, h.ch, 99, 99, 0, 1, 0, 1, digits);
}

// Each case sends a header and a grid through the file and compares what comes back exactly, so
// the values must survive the written format: at most six significant digits for E12.6, two
// decimals for F8.2, none for digits 0.
TEST(R2cR2s, WrittenGridsReadBackToTheSameValues) {
  struct Case {
    const char* projection;
    int digits;
    int rows, cols;
    std::vector<float> values;  // repeated over the grid, row 1 first
    // False for LATLONG in capitals: the ellipsoid and zone are set in the writer's header there
    // too, but are expected back as an empty text and 0.
    bool ellipsoid_and_zone;    // read back from the header
  };
  const Case cases[] = {
      // E12.6 holds six significant digits of any magnitude.
      {"UTM", 7, 3, 4, {-1.5f, 0.0f, 123456.0f, 2.5e30f, -9.87654e-20f, 1.0e-5f, -0.125f, 42.0f, -3.0e15f}, true},
      // F8.2: elevations, negative values and zeros.
      {"LATLONG", 12, 4, 3, {-12.25f, 0.0f, 99999.99f, 1234.5f, -999.0f, 0.01f, 250.75f}, false},
      // A row of more than 9999 values goes on over a second line.
      {"UTM", 0, 2, 10001, {-500.0f, 0.0f, 1234.0f, 77.0f, -1.0f, 9999.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.projection) + " digits " + std::to_string(c.digits));
    InTempDir tmp;
    Harness w;
    GridHeader& g = w.s.grid_header;
    g.projection = c.projection;
    g.ellipsoid = "GRS80";
    g.zone = 17;
    // The origins and cell sizes are exact in binary (4000000.5 still fits a float), so the checks
    // after reading can use EXPECT_EQ.
    g.xorigin = -75.125f;
    g.yorigin = 4000000.5f;
    g.xcount = c.cols;
    g.ycount = c.rows;
    g.xdelta = 0.0625f;
    g.ydelta = 250.0f;
    w.s.outarray.allocate(c.rows, c.cols);
    std::size_t n = 0;
    // The list wraps without regard to rows, so neighbouring rows differ. With 10001 columns and 6
    // values, row 2 starts at index 10001 % 6 = 5, the value 9999, while row 1 starts with -500;
    // swapped or shifted rows would show.
    for (int i = 1; i <= c.rows; ++i)
      for (int j = 1; j <= c.cols; ++j) w.s.outarray(i, j) = c.values[n++ % c.values.size()];
    write_grid(w, "grid.r2c", c.digits);

    // A second harness starts from an empty store, so what it holds can come only from the file.
    // The writer's channels are still open here: the class block call must already have put the
    // whole grid on disk.
    Harness r;
    read_r2s_beta(r.s, r.con, r.ch, 99, "grid.r2c");
    const GridHeader& h = r.s.grid_header;
    EXPECT_EQ(h.projection, c.projection);
    EXPECT_EQ(h.ellipsoid, c.ellipsoid_and_zone ? "GRS80" : "");
    EXPECT_EQ(h.zone, c.ellipsoid_and_zone ? 17 : 0);
    EXPECT_EQ(h.xorigin, -75.125f);
    EXPECT_EQ(h.yorigin, 4000000.5f);
    EXPECT_EQ(h.xcount, c.cols);
    EXPECT_EQ(h.ycount, c.rows);
    EXPECT_EQ(h.xdelta, 0.0625f);
    EXPECT_EQ(h.ydelta, 250.0f);
    // Differences are counted and checked once, so that a fault in the grid of 20002 cells gives
    // one failure instead of thousands.
    int differ = 0;
    for (int i = 1; i <= c.rows; ++i)
      for (int j = 1; j <= c.cols; ++j) differ += r.s.inarray(i, j) != w.s.outarray(i, j);
    EXPECT_EQ(differ, 0);
  }
}

// One header call with frame 0, then one call for each of the two frames. The date is taken from
// the grid header at each frame call, so it is set anew before each.
TEST(R2cWriter, FramesCommentsAndProjectionLines) {
  InTempDir tmp;
  Harness h;
  allocate_hdrcomments(h.s);
  GridHeader& g = h.s.grid_header;
  g.projection = "LatLong";
  g.ellipsoid = "WGS84";
  // Set on purpose although no :Zone line may appear: the projection decides, not whether a zone
  // is known.
  g.zone = 17;
  g.xcount = 2;
  g.ycount = 1;
  // The factor is only stated in the header; the frames below still hold 1.00 and -2.00, not 2.50
  // and -5.00.
  g.unit_conversion = 2.5f;
  g.comment_count = 1;
  h.s.hdrcomment[1] = "#comment one";
  h.s.hdrcomment_value[1] = 1.5f;
  h.s.outarray.allocate(1, 2);
  h.s.outarray(1, 1) = 1.0f;
  h.s.outarray(1, 2) = -2.0f;
  h.s.fln_at(98) = "frames.r2c";
  write_r2c(h.s, h.con, h.ch, 98, 98, 2, 0, 0, 0, 2);
  g.frame_year = 2026;
  g.frame_month = 6;
  g.frame_day = 5;
  g.frame_hour = 5;
  write_r2c(h.s, h.con, h.ch, 98, 98, 2, 0, 1, 0, 2);
  g.frame_month = 12;
  g.frame_day = 25;
  g.frame_hour = 23;
  // Frame 2 of 2 is the last, and this call closes unit 98 itself, which leaves the record in the
  // run log checked at the end.
  write_r2c(h.s, h.con, h.ch, 98, 98, 2, 0, 2, 0, 2);
  h.ch.close_all();

  const auto lines = lines_of(read_file("frames.r2c"));
  const std::string hash = "#" + std::string(39, ' ');
  // Compares whole lines, trailing blanks included, so the padding is part of what is checked.
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(":Ellipsoid          WGS84     "));  // "LatLong" gets the ellipsoid only
  // A search from position 0 backwards can match only at the start of a line, so any result but 0
  // means the line does not begin with the keyword.
  for (const auto& l : lines) EXPECT_NE(l.rfind(":Zone", 0), 0u);
  for (const auto& l : lines) EXPECT_NE(l.rfind(":SampleTime", 0), 0u);  // more than one frame
  EXPECT_TRUE(has(":UnitConversion               2.5000"));
  // The comment text is filled to 40 characters (12 + 28) and its value follows in 16 with seven
  // decimals.
  const std::string comment = "#comment one" + std::string(28, ' ') + "       1.5000000";
  EXPECT_TRUE(has(comment));
  EXPECT_TRUE(h.said(comment));  // echoed on the console
  const std::vector<std::string> expected = {
      hash,
      comment,
      hash,
      ":endHeader" + std::string(30, ' '),
      ":Frame         1         1   \"2026/6/5  5:00:00.000\"",
      "  1.00 -2.00",
      ":EndFrame",
      ":Frame         2         2   \"2026/12/25 23:00:00.000\"",
      "  1.00 -2.00",
      ":EndFrame",
  };
  // Must stop the test when it fails: the next line steps back from the end by the expected count,
  // which would run before the start of a shorter list.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()), expected);
  // The run log was never opened by name here: its records go to fort.51.
  EXPECT_EQ(read_file("fort.51"),
            " Closed unit           98  Filename=  frames.r2c" + std::string(30, ' ') +
                "fr #           2           2\n");
}

TEST(R2cWriter, OneFrameHasNoFrameLineButEndsWithEndFrame) {
  InTempDir tmp;
  Harness h;
  GridHeader& g = h.s.grid_header;
  g.projection = "CARTESIAN";
  g.xcount = 1;
  g.ycount = 1;
  h.s.outarray.allocate(1, 1);
  h.s.outarray(1, 1) = 0.5f;
  h.s.fln_at(99) = "one.r2c";
  write_r2c(h.s, h.con, h.ch, 99, 99, 1, 0, 0, 0, 3);
  write_r2c(h.s, h.con, h.ch, 99, 99, 1, 0, 1, 0, 3);
  // Read without close_all: frame 1 of 1 is also the last, so the file must be complete after that
  // call.
  const auto lines = lines_of(read_file("one.r2c"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], ":endHeader" + std::string(30, ' '));
  EXPECT_EQ(lines[lines.size() - 2], "  0.500");
  EXPECT_EQ(lines.back(), ":EndFrame");
  for (const auto& l : lines) EXPECT_NE(l.rfind(":Ellipsoid", 0), 0u);  // CARTESIAN: neither line
  // Several frames and several classes in one file are refused, here 2 of each, already at the
  // header call.
  EXPECT_EQ(stop_text([&] { write_r2c(h.s, h.con, h.ch, 99, 99, 2, 2, 0, 0, 3); }),
            "Program aborted due to programming error");
}

// Base text for the reader tests, which change it by exact search. The blanks between keyword and
// value therefore matter: a search that finds nothing makes replace throw. The expected stops use
// the line numbers noted here, so a line added or removed shifts them.
const std::string kR2s =
    "########################################\n"  // 1
    ":FileType r2s  ASCII  EnSim 1.0\n"            // 2
    ":Projection         UTM\n"                    // 3
    ":Ellipsoid          GRS80\n"                  // 4
    ":Datum              NAD83\n"                  // 5
    ":Zone               17\n"                     // 6
    ":xOrigin            100.0\n"                  // 7
    ":yOrigin            200.0\n"                  // 8
    ":xCount             3\n"                      // 9
    ":yCount             2\n"                      // 10
    ":xDelta             10.0\n"                   // 11
    ":yDelta             20.0\n"                   // 12
    ":EndHeader\n"                                 // 13
    "1 2\n"                                        // 14: row 1 goes on over line 15
    "3 99\n"                                       // 15: 99 is past xcount
    "4,5,6\n";                                     // 16

TEST(R2sReader, ReadsTheHeaderAndRowsFromTheSouth) {
  InTempDir tmp;
  write_text("g.r2s", kR2s);
  Harness h;
  read_r2s_beta(h.s, h.con, h.ch, 99, "g.r2s");
  const GridHeader& g = h.s.grid_header;
  EXPECT_EQ(g.ellipsoid, "NAD83");  // the later of :Ellipsoid and :Datum
  EXPECT_EQ(g.zone, 17);
  EXPECT_EQ(h.s.inarray(1, 1), 1.0f);
  EXPECT_EQ(h.s.inarray(1, 3), 3.0f);
  EXPECT_EQ(h.s.inarray(2, 1), 4.0f);
  EXPECT_EQ(h.s.inarray(2, 3), 6.0f);
  EXPECT_TRUE(h.said(" :endHeader" + std::string(60, ' ')));  // ":EndHeader" echoed as ":endHeader"
  EXPECT_TRUE(h.said(" last value read in filename1(1:40)"));

  // A second, smaller file reuses the grid; "Cartesian" becomes "CARTESIAN".
  // Its name is read whole: the first file stands at its first 30 and 256 bytes.
  std::string second = kR2s;
  second.replace(second.find("UTM"), 3, "Cartesian");
  // With one row the line "4,5,6" is left over after the last row, and the reader accepts that.
  second.replace(second.find(":yCount             2"), 21, ":yCount             1");
  const std::string name = testing_zal::deep_name(300, "h.r2s", 'd');
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  write_text(name, second);
  // Decoys at the shortened names: a reader that cut the name would open one of these and find UTM
  // and two rows, failing the checks below.
  write_text(name.substr(0, 30), kR2s);
  write_text(name.substr(0, 256), kR2s);
  read_r2s_beta(h.s, h.con, h.ch, 99, name);
  EXPECT_EQ(h.s.grid_header.projection, "CARTESIAN");
  EXPECT_EQ(h.s.grid_header.ycount, 1);
  // The grid keeps the two rows of the first file, so ycount and not rows() tells how many rows
  // belong to the current raster.
  EXPECT_EQ(h.s.inarray.rows(), 2);
}

// Without rows no value is read: the grid gets no columns either, however
// many the header gives.
TEST(R2sReader, RasterWithoutRowsAllocatesNoColumns) {
  InTempDir tmp;
  std::string text = kR2s;
  text.replace(text.find(":xCount             3"), 21, ":xCount             10000000");
  text.replace(text.find(":yCount             2"), 21, ":yCount             0");
  write_text("g.r2s", text);
  Harness h;
  read_r2s_beta(h.s, h.con, h.ch, 99, "g.r2s");
  // The header keeps the count as given, so xcount can exceed the columns of the grid; loops over
  // columns must not run when there are no rows.
  EXPECT_EQ(h.s.grid_header.xcount, 10000000);
  EXPECT_EQ(h.s.inarray.rows(), 0);
  EXPECT_EQ(h.s.inarray.cols(), 0);
}

// A raster of more values than its file has bytes: each row needs a line
// that is not blank, and the first row must be complete. The header ends on
// line 13.
TEST(R2sReader, CountsOfMoreValuesThanBytesMustStandInTheFile) {
  const auto raster = [](int y, const std::string& rows) {
    std::string t = kR2s.substr(0, kR2s.find("1 2\n"));
    t.replace(t.find(":xCount             3"), 21, ":xCount             1000");
    t.replace(t.find(":yCount             2"), 21, ":yCount             " + std::to_string(y));
    return t + rows;
  };
  {
    InTempDir tmp;
    // A repeat count lets 7 bytes stand for 1000 values, so a file smaller than its cell count can
    // still be complete and must be read.
    write_text("g.r2s", raster(1, "1000*7\n"));
    Harness h;
    read_r2s_beta(h.s, h.con, h.ch, 99, "g.r2s");
    EXPECT_EQ(h.s.inarray(1, 1000), 7.0f);
  }
  const std::string cannot = "g.r2s, line 10: the grid of 1000 x ";
  // The first raster is one value short on its only row. The second has a full first row, but the
  // lines after it hold nothing, a blank or a tab, so only 1 of the 3 needed lines counts.
  const std::pair<std::string, std::string> refused[] = {
      {raster(1, "999*7\n"),
       cannot + "1 cells cannot stand in the file: it ends after line 14, before the first row of 1000 values is "
                "complete"},
      {raster(3, "1000*7\n\n \n\t\n\n"),
       cannot + "3 cells cannot stand in the file: its 3 rows each take a line that is not blank: the file has 1 "
                "such lines after line 13"},
  };
  for (const auto& [text, stop] : refused) {
    InTempDir tmp;
    write_text("g.r2s", text);
    Harness h;
    EXPECT_EQ(stop_text([&] { read_r2s_beta(h.s, h.con, h.ch, 99, "g.r2s"); }), stop);
  }
}

TEST(R2sReader, BadRastersStopNamingTheFileAndLine) {
  const auto with = [](const std::string& from, const std::string& to) {
    std::string t = kR2s;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string text;
    std::string stop;
    std::string said;  // a console line, "" for none
  };
  const Case cases[] = {
      {with("UTM", "utm"), "Program aborted in read_r2s_beta@ 407", " in bad.r2s, line 3"},
      {with(":Projection         UTM\n", ""), "Program aborted in read_r2s_beta@ 407",
       " bad.r2s has no :Projection line in its header"},
      {kR2s.substr(0, kR2s.find(":EndHeader")),
       "bad.r2s ends after line 12 before its header is complete: expected a line starting with :endHeader", ""},
      {with(":xCount             3", ":xCount             3.5"),
       "bad.r2s, line 9: :xCount expected a whole number, found \"3.5\"", ""},
      {with(":Zone               17", ":Zone               17T"),
       "bad.r2s, line 6: :Zone expected a whole number, found \"17T\"", ""},
      {with(":xDelta             10.0", ":xDelta"), "bad.r2s, line 11: :xDelta has no value", ""},
      {with("4,5,6", "4,x5,6"), "bad.r2s, line 16: expected a number, found \"x5\" (row 2 of 2, 3 values a row)", ""},
      {with("4,5,6\n", ""), "bad.r2s ends after line 15 before all its rows are read (row 2 of 2, 3 values a row)",
       ""},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    write_text("bad.r2s", c.text);
    Harness h;
    EXPECT_EQ(stop_text([&] { read_r2s_beta(h.s, h.con, h.ch, 99, "bad.r2s"); }), c.stop);
    // The console line is given before the stop, so it can be looked up once the stop has been
    // caught.
    if (!c.said.empty()) {
      EXPECT_TRUE(h.said(c.said)) << c.stop;
    }
  }
}

}  // namespace
}  // namespace zal
