// Stops whose text only names the place in the run ("Program aborted", " Program
// ZAL aborted @ 1966") carry the reason: the file, line, cell or value and what
// was expected. A whole run writes the reason and then the stop text to standard
// error; the console keeps its lines, the stop text last, and shows the reason
// on a line of its own only where it said that line before (a parameter
// file's failed read).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/memory_reserve.hpp"
#include "io/recio.hpp"
#include "parameters/legacy_par.hpp"
#include "parameters/parameter_tables.hpp"
#include "parameters/snow_curves.hpp"
#include "store/param_store.hpp"
#include "support/failing_calls.h"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;

const std::string kNcaDem = std::string(ZAL_FIXTURES) + "/nca_dem";
const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

std::string nca_dem_file(const std::string& name) { return read_file(kNcaDem + "/" + name); }

// nca_dem's answers with another outlet record.
std::string nca_dem_outlets(const std::string& record) {
  return replaced(nca_dem_file("zal_responses.txt"), "no_outlets_&_locations        0", record);
}

// nca_dem with one text of one of its files changed.
std::map<std::string, std::string> nca_dem_with(const std::string& file, const std::string& from,
                                                const std::string& to) {
  return {{file, replaced(nca_dem_file(file), from, to)}};
}

// The demo run with the keyword parameter file demo.csv, one text of it changed.
std::map<std::string, std::string> demo_parameters(const std::string& from, const std::string& to) {
  const std::string responses = read_file(kDemo + "/zal_responses.txt");
  return {{"zal_responses.txt", replaced(responses, "par_file_name                 na      ",
                                         "par_file_name                 demo.csv")},
          {"demo.csv", replaced(read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv"), from, to)}};
}

TEST(StopReasons, WholeRunsWriteTheReasonThenTheStopTextToStandardError) {
  struct Case {
    const char* what;
    std::string fixture;
    std::map<std::string, std::string> files;
    std::string folder;  // a folder of this name in the working folder, where an output goes
    std::string reason;
    std::string stop;
    bool said = false;  // the reason is also a console line of its own
  };
  const Case cases[] = {
      {"a folder named new_shd.r2c", kNcaDem, {}, "new_shd.r2c",
       "new_shd.r2c could not be opened for writing: Is a directory",
       " Program ZAL aborted @ 1966"},
      {"a folder named elv_means.r2c", kNcaDem, {}, "elv_means.r2c",
       "r2c file elv_means.r2c could not be opened for writing: Is a directory", "in write_r2c @ L83"},
      {"a folder named new.pdl", kNcaDem, {}, "new.pdl", "new.pdl could not be opened for writing: Is a directory",
       "program aborted in inpgrd @ 44"},
      // Ranks 1 to 6 are the basin cells (130 down to 100), 7 the receiving cell.
      {"an outlet outside the watershed", kNcaDem,
       {{"zal_responses.txt", nca_dem_outlets("no_outlets_&_locations        1    7")}}, "",
       "outlet 1 is rank 7, which is not a cell of the watershed above its receiving cells (ranks 1 to 6)",
       "Program aborted"},
      // A second receiving cell (40) south of the 105 cell, rank 5, which now
      // drains to it; rank 1 drains to rank 6 = naa. The profiles trace the
      // first outlet's river; the walk from rank 5 ends at the second
      // receiving cell, in row 1, column 4, which drains nowhere.
      {"two outlets",
       kNcaDem,
       {{"basin.map",
         replaced(replaced(nca_dem_file("basin.map"), "0 0 50 0 0\n", "0 0 50 40 0\n"), "0 2 4 6 0\n", "0 2 4 4 0\n")},
        {"zal_responses.txt", nca_dem_outlets("no_outlets_&_locations        2    1    5")}},
       "",
       "river profiles: the cell in row 1, column 4 drains to no cell, so the cells that drain to it never reach the "
       "river traced to the first outlet; river profiles need one outlet that every kept cell drains to",
       "Program ended in zal @ 2953"},
      // The 130 cell in row 3, column 2 (rank 1; rows count from the south) drains on to the 100 cell.
      {"a cell without basin area that drains on",
       kNcaDem,
       {{"basin.map", replaced(nca_dem_file("basin.map"), "fractions\n0 0 0 0 0\n0 100 100 100 0\n",
                               "fractions\n0 0 0 0 0\n0 0 100 100 0\n")}},
       "",
       "map file basin.map: the cell in row 3, column 2 (rank 1) has a basin fraction of 0 but drains to another "
       "cell; give it a fraction or an elevation of 0",
       "Program aborted in ZAL @ 3836"},
      // Line 64 ends the second class block (crops); the header counts 4 classes.
      {"a map that ends before the third class", kNcaDem,
       {{"basin.map", nca_dem_file("basin.map").substr(0, nca_dem_file("basin.map").find("water\n"))}},
       "",
       "map file basin.map ends after line 64, where the name of land-cover class 3 of 4 (its :classCount) was "
       "expected",
       "Program aborted in zal @ 1293"},
      {"a positional parameter file", kNcaDem,
       {{"zal_responses.txt", replaced(nca_dem_file("zal_responses.txt"), "par_file_name                 na",
                                       "par_file_name                 basin.par")},
        {"basin.par", ""}},
       "",
       "parameter file basin.par: its type is \"par\", but only a keyword parameter file of type csv is read",
       "Program aborted in ZAL @ 1975"},
      {"a negative rec", kDemo, demo_parameters(":rec,              0.5,   0.4,", ":rec,              0.5,  -0.4,"),
       "", "parameter file demo.csv: rec of class 2 is -0.4; it must be 0 or more",
       "Program aborted in read_par_parser @ 1040"},
      // Class 4 is water (classcount 5).
      {"a water class without negative ak", kDemo,
       demo_parameters(":ak,              36.0,   3.6,  0.36,  -1.0,", ":ak,              36.0,   3.6,  0.36,   1.0,"),
       "", "parameter file demo.csv: the water class (class 4) needs ak and akfs below 0; found ak 1 and akfs -1",
       "Program aborted in read_par_parser @ 1514"},
      // Classes 2 and 3 both fail: the first names the stop.
      {"fratio out of range", kDemo,
       demo_parameters(":fratio,           1.0,   2.0,   1.0,", ":fratio,           1.0,  20.0,  30.0,"), "",
       "parameter file demo.csv: fratio of class 2 is 20; it must be 0.001 to 10",
       "Program aborted in read_par_parser @ 1204"},
      {"no latitude for flgevp2 = 2", kDemo, demo_parameters(":lat,             45.0", ":lat,              0.0"), "",
       "parameter file demo.csv: lat is 0, but flgevp2 = 2 needs lat, the mid north-south latitude of the watershed",
       "Program aborted in read_par_parser @ L1713"},
      // Line 46 holds the count of river classes, 48 the values of :flz, 64
      // the count of land-cover classes; the demo map has 2 river classes and 5
      // land-cover classes.
      {"more river classes than the map's", kDemo, demo_parameters(":RiverClasses,       2", ":RiverClasses,       3"),
       "", "parameter file demo.csv line 46: :RiverClasses is 3, but the watershed has 2 river classes",
       "Fatal error: program aborted in read_par_parser @ 173"},
      {"more land-cover classes than the map's", kDemo,
       demo_parameters(":LandCoverClasses,   5", ":LandCoverClasses,   6"), "",
       "parameter file demo.csv line 64: :LandCoverClasses is 6, but the watershed has 5 land-cover classes",
       "progran aborted in write_par_10 @ 348"},
      {"a routing value that is no number", kDemo, demo_parameters("1.0E-06,  -0.2,", "1.0E-06,  x,"), "",
       "parameter file demo.csv line 48 (:flz): value 2 (\"x\"): expected a number",
       "Program aborted in read_par_parser @ 356", true},
      // zal_responses.txt: line 12 holds the share of the nca, 13 the classes
      // to split; the wetland split is checked with the map header.
      {"an nca share above 100 percent", kNcaDem, nca_dem_with("zal_responses.txt", "50.0000000", "150.0000000"), "",
       "zal_responses.txt line 12: The percentage of the nca to use must be 0 to 100; found 150",
       "Program aborted @49"},
      {"four classes to split", kNcaDem,
       {{"zal_responses.txt",
         replaced(replaced(nca_dem_file("zal_responses.txt"), "nca_choice_1|2                1",
                           "nca_choice_1|2                2"),
                  "nca_classes(1-3)(choice_2)    0", "nca_classes(1-3)(choice_2)    4")}},
       "", "zal_responses.txt line 13: The number of classes to split must be 0 to 3; found 4",
       "Program aborted at 920"},
      {"a wetland split above 100 percent", kNcaDem,
       nca_dem_with("zal_responses.txt", "wetland_split_%                  0.0", "wetland_split_%                150.0"),
       "", "the wetland split (wetland_split_% in zal_responses.txt) is 150; it must be 0 to 100 percent",
       "Program aborted @ 483"},
      {"a map of comment lines only", kNcaDem, {{"basin.map", "#\n# no header\n"}}, "",
       "map file basin.map ends after line 2, in the comment lines at its start: the header keywords and :endHeader "
       "were expected",
       "Program aborted in ZAL @ 237"},
      {"a map projection the run does not know", kNcaDem,
       nca_dem_with("basin.map", ":Projection UTM", ":Projection Mercator"), "",
       "map file basin.map line 6: the projection is \"Mercator\"; expected UTM, CARTESIAN, LatLong or LATLONG",
       "Program aborted @ 407"},
      {"an nca.r2s projection the run does not know", kNcaDem,
       nca_dem_with("nca.r2s", ":Projection         UTM", ":Projection         LCC"), "",
       "nca.r2s, line 13: the projection is \"LCC\"; expected UTM, CARTESIAN or LATLONG",
       "Program aborted in non_da@ 89"},
      {"a dem.r2s projection the run does not know", kNcaDem,
       nca_dem_with("dem.r2s", ":Projection         UTM", ":Projection         LCC"), "",
       "dem.r2s, line 4: the projection is \"LCC\"; expected UTM, CARTESIAN, LatLong or LATLONG",
       "Program aborted in read_r2s_beta@ 407"},
  };

  testing_zal::InTempDir tmp;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_zal::RunSpec spec{.fixture = c.fixture, .files = c.files};
    if (!c.folder.empty()) {
      const fs::path copy = tmp.path() / std::to_string(++n);
      fs::copy(c.fixture, copy, fs::copy_options::recursive);
      fs::create_directory(copy / c.folder);
      spec.fixture = copy.string();
    }
    const auto r = run_zal(spec);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.reason + "\n" + c.stop + "\n") << r.out;
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ(r.lines().back(), c.stop);
    if (c.said)
      EXPECT_NE(r.out.find("\n " + c.reason + "\n"), std::string::npos) << r.out;
    else
      EXPECT_EQ(r.out.find(c.reason), std::string::npos) << "the reason is not a console line";
  }
}

// True when `text` holds a byte that a terminal takes as a command: a control
// byte other than the line feed and tab, or DEL.
bool has_raw_control_byte(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f) return true;
  }
  return false;
}

// Every text of an input that a stop or a console line quotes shows ESC, BEL
// and DEL as \x1b, \x07 and \x7f, so that no file or answer can clear the
// screen or recolour the terminal: values of each input file, a console
// answer, the map file's name and a parameter file's name.
TEST(StopReasons, ControlBytesOfTheInputsAreShownEscaped) {
  const std::string hostile = "\x1b[2J\x07\x7f";
  const std::string shown = "\\x1b[2J\\x07\\x7f";
  const std::string responses = nca_dem_file("zal_responses.txt");
  const std::string map = nca_dem_file("basin.map");
  const std::string map_record = "map_file_name                 basin.map";
  struct Case {
    const char* what;
    std::string fixture;  // "" for none
    std::map<std::string, std::string> files;
    std::string input;  // standard input
    std::string err;    // the whole of standard error; "" for a run that ends normally
    std::string said;   // the start of a console line that shows the text escaped; "" for none
    std::map<std::string, std::string> symlinks{};
  };
  const Case cases[] = {
      {"a value of zal_responses.txt", kNcaDem,
       nca_dem_with("zal_responses.txt", "no_outlets_&_locations        0",
                    "no_outlets_&_locations        \x1b[31mX\x07\x7f"),
       "",
       "zal_responses.txt line 5: expected the number of outlets after \"no_outlets_&_locations\", found "
       "\"\\x1b[31mX\\x07\\x7f\"\n",
       ""},
      // Line 1 of standard input answers the opening pause.
      {"a console answer", "",
       {{"basin.map", map}, {"nca.r2s", nca_dem_file("nca.r2s")}, {"dem.r2s", nca_dem_file("dem.r2s")}},
       "\nbasin.map\nna\nJQ\n" + hostile + "\n",
       "invalid answer for the number of sub-watersheds on standard input line 5: expected a whole number, found \"" +
           shown + "\"\n",
       ""},
      {"a number of the map header", kNcaDem, nca_dem_with("basin.map", ":xOrigin 500000.0", ":xOrigin 5" + hostile),
       "", "map file basin.map line 9: expected a number after :xOrigin, found \"5" + shown + "\"\n", ""},
      // The projection is echoed in its 10 columns: six bytes and four blanks.
      {"a word of the map header", kNcaDem,
       nca_dem_with("basin.map", ":Projection UTM", ":Projection U\x07T\x1bM\x7f"), "",
       "map file basin.map line 6: the projection is \"U\\x07T\\x1bM\\x7f\"; expected UTM, CARTESIAN, LatLong or "
       "LATLONG\nProgram aborted @ 407\n",
       " format found is ***U\\x07T\\x1bM\\x7f    ***"},
      {"a value of dem.r2s", kNcaDem, nca_dem_with("dem.r2s", "101.5", "1" + hostile), "",
       "dem.r2s, line 20: expected a number, found \"1" + shown + "\" (row 3 of 8, 11 values a row)\n", ""},
      {"a value of nca.r2s", kNcaDem,
       nca_dem_with("nca.r2s", "1 1 0 0 0 1 1 1 1 1", "1 1 0 0 0 1 \x1b\x07\x7f 1 1 1"), "",
       "nca.r2s, line 28: expected a whole number, found \"\\x1b\\x07\\x7f\" (row 3 of 8, 10 values a row)\n", ""},
      {"the name of a map file that is not there", kNcaDem,
       nca_dem_with("zal_responses.txt", map_record, "map_file_name                 no" + hostile + ".map"), "",
       "zal_responses.txt line 2: the map file no" + shown + ".map is not found\nProgram aborted @ 212\n",
       " file:no" + shown + ".map "},
      {"the name of a map file with a bad value", kNcaDem,
       {{"zal_responses.txt", replaced(responses, map_record, "map_file_name                 b" + hostile + ".map")},
        {"b" + hostile + ".map", replaced(map, "0 130 120 110 0", "0 130 12x 110 0")}},
       "",
       "map file b" + shown + ".map line 22: expected a number, found \"12x\" in the elevation block\n Program "
       "aborted\n",
       " map file b" + shown + ".map line 22: "},
      // An output that is the map under another name stops at its open, naming both.
      {"the name of a map file that an output leads to", kNcaDem,
       {{"zal_responses.txt", replaced(responses, map_record, "map_file_name                 b" + hostile + ".map")},
        {"b" + hostile + ".map", map}},
       "",
       "cannot write new_format.shd: it is the same file as b" + shown + ".map, an input of this run\n",
       "",
       {{"new_format.shd", "b" + hostile + ".map"}}},
      {"a value of a map block", kNcaDem, nca_dem_with("basin.map", "0 130 120 110 0", "0 130 1" + hostile + " 110 0"),
       "",
       "map file basin.map line 22: expected a number, found \"1" + shown + "\" in the elevation block\n Program "
       "aborted\n",
       ""},
      // A bankfull row that does not read leaves the default values; the run goes on.
      {"a value of the bankfull block", kNcaDem,
       {{"basin.map", map + "bankfull\n0 0 0 0 0\n0 " + hostile + " 1 1 0\n0 1 1 1 0\n0 0 0 0 0\n"}}, "", "",
       " map file basin.map line 77: expected a number, found \"" + shown + "\" in row 3 of the bankfull block"},
      {"a value and the name of a parameter file", kDemo,
       {{"zal_responses.txt",
         replaced(read_file(kDemo + "/zal_responses.txt"), "par_file_name                 na      ",
                  "par_file_name                 demo" + hostile + ".csv")},
        {"demo" + hostile + ".csv",
         replaced(read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv"), ":a7,               0.9",
                  ":a7,               " + hostile)}},
       "",
       "parameter file demo" + shown + ".csv line 16 (:a7): value 1 (\"" + shown +
           "\"): expected a number. Program aborted in read_par_parser\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = run_zal({.fixture = c.fixture, .files = c.files, .input = c.input, .symlinks = c.symlinks});
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.err) << r.out;
    if (!c.said.empty()) {
      EXPECT_NE(r.out.find("\n" + c.said), std::string::npos) << r.out;
    }
    EXPECT_FALSE(has_raw_control_byte(r.out)) << r.out;
    EXPECT_FALSE(has_raw_control_byte(r.err)) << r.err;
  }
}

template <class F>
recio::StopRun stop_of(F&& step) {
  try {
    step();
  } catch (const recio::StopRun& s) {
    return s;
  }
  ADD_FAILURE() << "no stop";
  return {};
}

TEST(StopReasons, AllocationFailuresSayMemoryRanOut) {
  const recio::StopRun memory = stop_of([] { zal::allocate_group("**Allocation failed for area12**", [] {
    throw std::bad_alloc();
  }); });
  EXPECT_EQ(memory.text, "**Allocation failed for area12**");
  EXPECT_EQ(memory.reason, "not enough memory for the tables of this run");
  const recio::StopRun size = stop_of([] { zal::allocate_group("**Allocation failed for area12**", [] {
    throw std::length_error("vector");
  }); });
  EXPECT_EQ(size.reason, "a table of this run would be larger than the largest that can be allocated");
}

// The parameter limit tables that memory cannot hold stop the run with their
// own console lines, and the reason names the input file being read and its
// line (in a run, the map file stays open while the parameter file is read).
TEST(StopReasons, ParameterLimitTablesThatDoNotFitNameTheFileBeingRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's operator new allocates out of the failing-calls library's sight";
#endif
  testing_zal::InTempDir dir;
  testing_zal::write_text("basin.map", "one\ntwo\nthree\nfour\n");
  testing_zal::Harness h;
  h.s.classcount = 3;
  h.s.nrvr = 2;
  // The groups made before the limit tables are there already, so the next
  // allocation is the limit tables' first.
  zal::allocate_par_rivtype(h.s);
  zal::allocate_area4a(h.s);
  zal::allocate_areaoptsa(h.s);
  zal::allocate_areamelta_base(h.s);
  zal::allocate_evap(h.s);
  std::optional<recio::LineSource> map = recio::LineSource::open("basin.map");
  ASSERT_TRUE(map);
  for (int line = 1; line <= 3; ++line) ASSERT_TRUE(map->next());

  ASSERT_TRUE(recio::keep_memory_reserve());
  zal_fault_arm("alloc", 1, ENOMEM, nullptr);
  const recio::StopRun stop = stop_of([&] { zal::allocate_parameter_groups(h.s, h.con); });
  zal_fault_disarm();
  std::set_new_handler(nullptr);
  // A failed allocation with no file open notes no place: later stops of this
  // test process find none left from here.
  map.reset();
  ASSERT_TRUE(recio::keep_memory_reserve());
  zal_fault_arm("alloc", 1, ENOMEM, nullptr);
  EXPECT_THROW(::operator delete(::operator new(64)), std::bad_alloc);
  zal_fault_disarm();
  std::set_new_handler(nullptr);
  EXPECT_EQ(recio::where_memory_ran_out(), "");

  EXPECT_EQ(stop.text, "program aborted in rdpar @ 626");
  EXPECT_EQ(stop.reason,
            "not enough memory for the parameter limit tables of 2 river classes while reading file basin.map, line 3");
  EXPECT_EQ(h.lines(), (std::vector<std::string>{" Error with allocation of area4 arrays in rdpar @ 524",
                                                 " Try setting numa = 0 in the par file", ""}));
}

const std::string kHostileNames = ":ClassName       forest  wet\x1bland  water  impervious";

// The positional reader's stops name the file, the line or the class, and the
// value.
TEST(StopReasons, PositionalParameterStopsNameTheFileAndValue) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> lines;  // fixture lines replaced
    bool wetlands;
    std::string reason;
    std::string stop;
  };
  const Case cases[] = {
      {"widep 0", {{54, ":widep,         20.0 0.0"}}, false,
       "parameter file basin.par: widep of river class 2 is 0; the width/depth ratio must be above 0 when Manning n "
       "is the roughness parameter",
       "Program aborted in rdpar @ 715"},
      // River class 1 is checked whole (theta, widep, kcond) before class 2.
      {"theta and kcond near 0 with wetlands", {{53, ":theta,         0.5 0.0"}, {55, ":kcond,         0.0 0.2"}}, true,
       "parameter file basin.par: kcond of river class 1 is 0; too close to 0 when wetlands are routed (reasonable: "
       "1.0e-09 to 1.00)",
       "Program aborted in rdpar @ 595"},
      {"ak2 above 1", {{69, ":ak2,           0.1 1.5 -1.0 0.3"}}, false,
       "parameter file basin.par: ak2 of class 2 is 1.5; it must be 1 or less",
       " Please change value for AK2- must be lt 1"},
      {"more river classes than the watershed's", {{43, ":RiverClasses    3"}}, false,
       "parameter file basin.par line 43: :RiverClasses is 3, but the watershed has 2 river classes",
       "Fatal error: program aborted in read_par @ 173"},
      {"a routing value that is no number", {{46, ":pwr,           2.5 x"}}, false,
       "parameter file basin.par line 46 (:pwr): value 2 (\"x\"): expected a number",
       "Program aborted in read_par @ 356"},
      // Class 2 is the third last, named on lines 62, 145 and 204; the name is
      // shown with its control byte escaped.
      {"a wetland class named otherwise",
       {{62, kHostileNames}, {145, kHostileNames}, {204, kHostileNames}},
       true,
       "parameter file basin.par: class 2 (the third last) must be the wetland class, named \"wetland\"; found "
       "\"wet\\x1bland\"",
       " Program aborted in rdpar at line ~217"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_zal::LegacyStore t;
    for (const auto& [n, text] : c.lines) t.replace(n, text);
    if (c.wetlands) t.s.par.wetland_flag = 'y';
    std::string text;
    for (const auto& l : t.lines) text += l + "\n";
    testing_zal::write_text("basin.par", text);
    t.s.fln_at(5) = "basin.par";
    const recio::StopRun stop = stop_of([&] { zal::read_par(t.s, t.h.con, t.h.ch, 30, 5); });
    EXPECT_EQ(stop.text, c.stop);
    EXPECT_EQ(stop.reason, c.reason);
  }
}

// The snow depletion curve file: missing, or read after a parameter file
// made its tables.
TEST(StopReasons, SnowCurveStopsSayWhatIsMissingOrMadeAlready) {
  testing_zal::LegacyStore missing;
  missing.s.classcount = 2;
  missing.s.fln_at(13) = "nowhere.sdc";
  const recio::StopRun none = stop_of([&] { zal::rdsdc(missing.s, missing.h.con, missing.h.ch); });
  EXPECT_EQ(none.text, "Program aborted in rdsdc @ 59");
  EXPECT_EQ(none.reason, "snow depletion curve file nowhere.sdc does not exist");

  testing_zal::LegacyStore after;
  after.s.classcount = 2;
  after.s.fln_at(13) = "basin.sdc";
  testing_zal::write_text("basin.sdc", testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.sdc"));
  zal::allocate_areamelta_sdc(after.s);
  const recio::StopRun made = stop_of([&] { zal::rdsdc(after.s, after.h.con, after.h.ch); });
  EXPECT_EQ(made.text, "Error with allocation of areamelta arrays in rdsdca");
  EXPECT_EQ(made.reason,
            "the snow depletion curve tables were made already, with two points per class, by a parameter file read "
            "before the snow depletion curve file");
}

}  // namespace
