// Whole runs whose files fail them: every file the run cannot open stops it
// with its own message and exit status 1, standard error naming the file
// before the stop text, leaving each output that stood
// before the run either as it was or, when the run completed it before the
// stop, complete; elevation grids asked for without dem.r2s are left out with
// a warning; and a run log that the disk cuts short turns the normal ending
// into a failed one that names the file.
//
// Tests run as root, whom no permission stops: an output is made unopenable
// by a folder at its name (or a link into a missing folder), an input by its
// absence or a folder at its name. Where a test needs permissions to hold, its
// run gives up root's power to pass over them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "zal/demo_with_rasters.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::answer;
using testing_zal::run_zal;
using testing_zal::RunSpec;

// Every output of a run of the demo with both rasters and a parameter file,
// in the order the run writes them.
const std::vector<std::string> kOutputs = {"nca.xyz",        "new_format.shd", "old_format.shd", "new_shd.r2c",
                                           "elv_means.r2c",  "elv_max.r2c",    "new_ch_par.r2c", "wfo_spec.new",
                                           "new.pdl",        "1D_reach_locations.xyz"};

RunSpec demo_with_every_output() {
  RunSpec spec = testing_zal::demo_with_rasters();
  answer(spec, "par_file_name                 na      ", "par_file_name                 demo.csv");
  spec.files["demo.csv"] = testing_zal::read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv");
  return spec;
}

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// The run stopped with `stop` after the console lines `said`, and standard
// error gave `reason` (when there is one) and then the stop text.
void expect_stop(const testing_zal::RunResult& r, const std::vector<std::string>& said, const std::string& stop,
                 const std::string& reason) {
  EXPECT_EQ(r.status, 1);
  const auto lines = r.lines();
  ASSERT_GT(lines.size(), said.size());
  EXPECT_EQ(lines.back(), stop);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 1 - static_cast<long>(said.size()), lines.end() - 1), said)
      << r.out;
  EXPECT_EQ(r.err, (reason.empty() ? "" : reason + "\n") + stop + "\n");
}

// A working folder laid out from `spec` in a temporary folder of its own.
struct Staged : testing_zal::StagedFolder {
  explicit Staged(const RunSpec& spec) : StagedFolder(spec.fixture, spec.files) {}
};

TEST(FailedFiles, EveryFileTheRunCannotOpenStopsItWithItsMessage) {
  const auto good = run_zal(demo_with_every_output());
  ASSERT_EQ(good.status, 0) << good.out << good.err;
  for (const std::string& name : kOutputs) ASSERT_TRUE(good.has(name)) << name;

  struct Case {
    std::string file;
    bool folder;                          // a folder at its name; else the file is absent
    std::vector<std::string> said;        // the console lines just before the stop
    std::string stop;
    std::string reason;                   // on standard error before the stop text
    std::vector<std::string> completed;   // outputs closed complete before the stop
    std::string link_to{};                // a symbolic link at its name to this; "" for none
  };
  const std::vector<std::string> listings = {"nca.xyz", "new_format.shd", "old_format.shd"};
  const std::vector<std::string> watershed = {"nca.xyz", "new_format.shd", "old_format.shd", "new_shd.r2c"};
  const std::vector<std::string> r2c_lines = {" ios =           21",  // EISDIR: a folder
                                              " Possible cause(s):", " file in use by another application",
                                              " or target directory does not exist",
                                              " or New event files req`d for the new",
                                              " wind and temp. difference files"};
  const auto r2c_said = [&](const std::string& name) {
    std::vector<std::string> said = {"", " Unable to open file" + padded(name, 40)};
    said.insert(said.end(), r2c_lines.begin(), r2c_lines.end());
    return said;
  };
  const Case cases[] = {
      // Lines 2 and 3 of zal_responses.txt name the map and the parameter file.
      {"demo.map", false, {" file:" + padded("demo.map", 60), " not found - please check name"},
       "Program aborted @ 212", "zal_responses.txt line 2: the map file demo.map is not found", {}},
      {"demo.csv", true, {" Found zal_responses.txt", " file not found - please check name"},
       "Program aborted @ 220", "zal_responses.txt line 3: cannot read demo.csv: it is not a regular file", {}},
      {"zal_responses.txt", false,
       {" Please create a new file by answering the following:", " Problem opening zal_responses.txt", ""},
       "Program aborted in zal @ 247", "zal_responses.txt could not be opened for writing: No such file or directory",
       {},
       "missing/zal_responses.txt"},
      // A link that leads round in a loop may not be taken for a file that is
      // not there: the run stops at once, before any question.
      {"zal_responses.txt", false, {}, "cannot read zal_responses.txt: Too many levels of symbolic links", "", {},
       "zal_responses.txt"},
      {"new_format.shd", true, {"  Problems opening the NEW1.SHD file ", "  Possible cause: file open or read only", ""},
       " Program ZAL aborted", "new_format.shd could not be opened for writing: Is a directory", {}},
      {"old_format.shd", true, {"  Problems opening the NEW.SHD file ", "  Possible cause: file open or read only", ""},
       " Program ZAL aborted", "old_format.shd could not be opened for writing: Is a directory", {}},
      {"zal_info.txt", true, {"  Problems opening the zal.err file ", "  Possible cause: file open or read only", ""},
       " Program ZAL aborted", "zal_info.txt could not be opened for writing: Is a directory", {}},
      {"nca.r2s", true, {" problems opening file= " + padded("nca.r2s", 40), ""}, "Program aborted in non_da @ 49",
       "cannot read nca.r2s: it is not a regular file", {}},
      {"nca.xyz", true, {"  writing the nca.xyz file "}, "nca.xyz cannot be created in the working folder",
       "nca.xyz could not be opened for writing: Is a directory", {}},
      {"dem.r2s", true, {" reading dem.r2s file", " Error opening dem.r2s", ""}, "Program aborted in read_r2s @ 24",
       "cannot read dem.r2s: it is not a regular file", {"nca.xyz"}},
      {"new_shd.r2c", true,
       {"  Problems opening the new_shd.r2c file ", "  Possible cause: file open or read only", ""},
       " Program ZAL aborted @ 1966", "new_shd.r2c could not be opened for writing: Is a directory", listings},
      {"elv_means.r2c", true, r2c_said("elv_means.r2c"), "in write_r2c @ L83",
       "r2c file elv_means.r2c could not be opened for writing: Is a directory", watershed},
      {"elv_max.r2c", true, r2c_said("elv_max.r2c"), "in write_r2c @ L83",
       "r2c file elv_max.r2c could not be opened for writing: Is a directory",
       {"nca.xyz", "new_format.shd", "old_format.shd", "new_shd.r2c", "elv_means.r2c"}},
      {"new_ch_par.r2c", true,
       {"  Problems opening the new_par.r2c file ", "  Possible cause: file open or read only", ""},
       " Program ZAL aborted @ 2358", "new_ch_par.r2c could not be opened for writing: Is a directory",
       {"nca.xyz", "new_format.shd", "old_format.shd", "new_shd.r2c", "elv_means.r2c", "elv_max.r2c"}},
      {"new.pdl", true, {"  problems opening file new.pdl   ios=          21"}, "program aborted in inpgrd @ 44",
       "new.pdl could not be opened for writing: Is a directory",
       {"nca.xyz", "new_format.shd", "old_format.shd", "new_shd.r2c", "elv_means.r2c", "elv_max.r2c", "new_ch_par.r2c",
        "wfo_spec.new"}},
      {"1D_reach_locations.xyz", true,
       {" Unable to create 1D_reach_locations.xyz in the working folder",
        " Possible cause: file open or read only, or no write permission"},
       "Program aborted: 1D_reach_locations.xyz could not be opened for writing",
       "1D_reach_locations.xyz could not be opened for writing: Is a directory",
       {"nca.xyz", "new_format.shd", "old_format.shd", "new_shd.r2c", "elv_means.r2c", "elv_max.r2c", "new_ch_par.r2c",
        "wfo_spec.new", "new.pdl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Staged dir(demo_with_every_output());
    // Every output stands from an earlier run.
    for (const std::string& name : kOutputs) dir.put(name, "earlier " + name + "\n");
    if (c.folder)
      dir.make_folder(c.file);
    else
      dir.remove(c.file);
    RunSpec spec{.fixture = dir.path()};
    if (!c.link_to.empty()) spec.symlinks[c.file] = c.link_to;
    const auto r = run_zal(spec);
    expect_stop(r, c.said, c.stop, c.reason);
    for (const std::string& name : kOutputs) {
      if (name == c.file) continue;
      const bool completed = std::find(c.completed.begin(), c.completed.end(), name) != c.completed.end();
      if (completed) {
        // As a good run writes it; only its creation date may differ.
        EXPECT_EQ(r.file(name).size(), good.file(name).size()) << name;
      } else {
        EXPECT_EQ(r.file(name), "earlier " + name + "\n") << name;
      }
    }
  }
}

// A working folder the run may not write in (mode 0555, with permissions
// holding for the run as for any user): the first output stops the run with
// its own console lines, standard error gives the system's reason before the
// stop text, and nothing in the folder is made or changed.
TEST(FailedFiles, AWorkingFolderTheRunMayNotWriteInStopsWithTheSystemsReason) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  Staged dir(RunSpec{.fixture = testing_zal::kDemo});
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(dir.path()))
    before[e.path().filename().string()] = testing_zal::read_file(e.path().string());
  fs::permissions(dir.path(), fs::perms(0555));
  const auto r = run_zal({.folder = dir.path(), .time_limit_seconds = testing_zal::kHangSeconds,
                          .permission_checks = true});
  fs::permissions(dir.path(), fs::perms(0755));

  EXPECT_EQ(r.status, 1);
  const auto lines = r.lines();
  const std::vector<std::string> tail = {"  Problems opening the NEW1.SHD file ",
                                         "  Possible cause: file open or read only", "", " Program ZAL aborted"};
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail) << r.out;
  EXPECT_EQ(r.err, "new_format.shd could not be opened for writing: Permission denied\n Program ZAL aborted\n");
  EXPECT_EQ(r.files, before);
}

// An earlier responses file of an older format that the user may not write
// (mode 0444): the question path stops before its first question, standard
// error gives the system's reason, and the old file stays as it was.
TEST(FailedFiles, AnEarlierResponsesFileThatMayNotBeWrittenStopsBeforeTheQuestions) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const std::string old_file = "an old responses file\n";
  Staged dir(RunSpec{.fixture = testing_zal::kDemo, .files = {{"zal_responses.txt", old_file}}});
  fs::permissions(dir / "zal_responses.txt", fs::perms(0444));
  const auto r = run_zal({.folder = dir.path(), .time_limit_seconds = testing_zal::kHangSeconds,
                          .permission_checks = true});
  expect_stop(r,
              {" Found zal_responses.txt", " Old format zal_responses.txt file found",
               " Please create a new file by answering the following:", " Problem opening zal_responses.txt", ""},
              "Program aborted in zal @ 247", "zal_responses.txt could not be opened for writing: Permission denied");
  EXPECT_EQ(r.file("zal_responses.txt"), old_file);
}

// A responses file that cannot be written once its records are ready (a
// folder put at its name during the pause that offers to move the old one
// away): standard error says why at once, the records go to fort.99 and the
// run goes on to its normal ending.
TEST(FailedFiles, AResponsesFileThatCannotBeWrittenAfterTheQuestionsGoesToFort99) {
  const auto r = run_zal({.files = {{"demo.map", testing_zal::read_file(testing_zal::kDemo + "/demo.map")}},
                          .input = "\ndemo.map\nna\nDEMO\n0\n0\n0\n0.0001\nn\nn\n",
                          .signal_when = "file, please move it now\n",
                          .when_shown =
                              [](const std::string& folder) { fs::create_directory(folder + "/zal_responses.txt"); },
                          .time_limit_seconds = testing_zal::kHangSeconds});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.lines().back(), " Normal ending");
  EXPECT_EQ(r.err, "zal_responses.txt could not be opened for writing: Is a directory\n");
  EXPECT_NE(r.out.find("\n Problems opening zal_responses.txt\n Please ensure the file is not already open\n"),
            std::string::npos)
      << r.out;
  // The answers are those of the demo's own responses file.
  EXPECT_EQ(r.file("fort.99"), testing_zal::read_file(testing_zal::kDemo + "/zal_responses.txt"));
  EXPECT_FALSE(r.has("zal_responses.txt"));
}

// An input that is there but cannot be opened (a file of mode 0000, a folder
// on its way of mode 0000, a name longer than a file name may be) keeps the
// console lines of an input that cannot be opened, and standard error gives
// the system's reason before the stop text: "not found" is said only of a
// file that is not there. The override file gives its warning, its reason on
// standard error, and the run goes on.
TEST(FailedFiles, AnInputThatCannotBeOpenedNamesTheSystemsReason) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const std::string long_map = std::string(NAME_MAX, 'm') + ".map";  // NAME_MAX + 4 bytes
  const std::string long_par = std::string(NAME_MAX, 'p') + ".csv";
  const std::string map_key = "map_file_name                 ", par_key = "par_file_name                 ";
  const auto map_said = [&](const std::string& name) {
    return std::vector<std::string>{"  Unable to open the file " + padded(name, 256), "  Are you in the proper directory?",
                                    "  Did you enter the proper map file name?", "  Does the file you named exist?", ""};
  };
  // iostat is the system's error number (EACCES 13, ENAMETOOLONG 36), a free-format
  // integer: a blank, then 11 columns.
  const auto par_said = [&](const std::string& name, const std::string& iostat) {
    return std::vector<std::string>{" Problems on unit 32", " Warning: Error opening or reading fln:" + padded(name, 30).substr(0, 30),
                                    " Probable cause: missing basin/zalm.par input file",
                                    " iostat code = " + std::string(11 - iostat.size(), ' ') + iostat};
  };
  struct Case {
    std::string what;
    std::string locked;                 // the file or folder made mode 0000; "" for none
    std::string map;                    // the names the answers give
    std::string par;
    std::vector<std::string> said;      // the console lines just before the stop
    std::string stop;
    std::string reason;                 // on standard error before the stop text; "" for none
  };
  const std::string denied = ": Permission denied", too_long = ": File name too long";
  const std::string csv = "legend,2\na,b,old,new,name\nx,y,1,1,trees\n";
  const Case cases[] = {
      {"the map, mode 0000", "demo.map", "demo.map", "demo.csv", map_said("demo.map"), " Program aborted",
       "map file demo.map could not be opened for reading" + denied},
      {"the map in a folder of mode 0000", "locked", "locked/demo.map", "demo.csv", map_said("locked/demo.map"),
       " Program aborted", "map file locked/demo.map could not be opened for reading" + denied},
      {"a map name too long", "", long_map, "demo.csv", map_said(long_map), " Program aborted",
       "map file " + long_map + " could not be opened for reading" + too_long},
      {"zal_responses.txt, mode 0000", "zal_responses.txt", "demo.map", "demo.csv", {" Found zal_responses.txt"},
       "cannot read zal_responses.txt" + denied, ""},
      {"the parameter file, mode 0000", "demo.csv", "demo.map", "demo.csv", par_said("demo.csv", "13"),
       "program aborted in zal @ 139", "parameter file demo.csv could not be opened for reading" + denied},
      {"a parameter file name too long", "", "demo.map", long_par, par_said(long_par, "36"),
       "program aborted in zal @ 139", "parameter file " + long_par + " could not be opened for reading" + too_long},
      {"nca.r2s, mode 0000", "nca.r2s", "demo.map", "demo.csv", {" problems opening file= " + padded("nca.r2s", 40), ""},
       "Program aborted in non_da @ 49", "nca.r2s could not be opened for reading" + denied},
      {"dem.r2s, mode 0000", "dem.r2s", "demo.map", "demo.csv", {" reading dem.r2s file", " Error opening dem.r2s", ""},
       "Program aborted in read_r2s @ 24", "dem.r2s could not be opened for reading" + denied},
      {"class_combine.csv, mode 0000", "class_combine.csv", "demo.map", "demo.csv", {},
       "class_combine.csv exists but cannot be opened for reading" + denied, ""},
      {"class_combine.txt, mode 0000", "class_combine.txt", "demo.map", "demo.csv", {},
       "class_combine.txt exists but cannot be opened for reading" + denied, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec = demo_with_every_output();
    answer(spec, map_key + "demo.map", map_key + c.map);
    answer(spec, par_key + "demo.csv", par_key + c.par);
    if (c.locked.rfind("class_combine", 0) == 0) spec.files[c.locked] = csv;
    Staged dir(spec);
    if (c.locked == "locked") {
      dir.make_folder("locked");
      dir.put("locked/demo.map", testing_zal::read_file(testing_zal::kDemo + "/demo.map"));
    }
    if (!c.locked.empty()) fs::permissions(dir / c.locked, fs::perms::none);
    const auto r = run_zal({.folder = dir.path(), .time_limit_seconds = testing_zal::kHangSeconds,
                            .permission_checks = true});
    if (c.locked == "locked") fs::permissions(dir / c.locked, fs::perms(0755));
    expect_stop(r, c.said, c.stop, c.reason);
  }

  {
    // zal_responses.txt a link into a folder that may not be entered: the file
    // may be there, so it is not taken for absent; the run stops at once,
    // before any question.
    SCOPED_TRACE("zal_responses.txt through a folder of mode 0000");
    Staged dir(demo_with_every_output());
    dir.make_folder("locked");
    dir.put("locked/zal_responses.txt", testing_zal::read_file((dir / "zal_responses.txt").string()));
    dir.remove("zal_responses.txt");
    fs::create_symlink("locked/zal_responses.txt", dir / "zal_responses.txt");
    fs::permissions(dir / "locked", fs::perms::none);
    const auto r = run_zal({.folder = dir.path(), .time_limit_seconds = testing_zal::kHangSeconds,
                            .permission_checks = true});
    fs::permissions(dir / "locked", fs::perms(0755));
    expect_stop(r, {}, "cannot read zal_responses.txt: Permission denied", "");
    EXPECT_EQ(r.out.find("zal_responses.txt  NOT found"), std::string::npos) << r.out;
  }

  RunSpec spec = demo_with_every_output();
  spec.files["demo.csv"] = testing_zal::replaced(spec.files["demo.csv"], ":ddsflg,             0", ":ddsflg,             1");
  spec.files["ddsflg_override.txt"] = "0\n";
  Staged dir(spec);
  fs::permissions(dir / "ddsflg_override.txt", fs::perms::none);
  const auto r = run_zal({.folder = dir.path(), .time_limit_seconds = testing_zal::kHangSeconds,
                          .permission_checks = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ddsflg_override.txt could not be opened for reading" + denied + "\n");
  EXPECT_NE(r.out.find("\n ddsflg_override.txt: no whole number could be read from it; ddsflg stays 1\n"),
            std::string::npos)
      << r.out;
}

// Elevation grids asked for where no dem.r2s is: a warning and a pause, and
// the run goes on to its normal ending without them.
TEST(FailedFiles, ElevationGridsAskedForWithoutDemR2sAreLeftOutWithAWarning) {
  RunSpec spec = testing_zal::demo_with_rasters();
  spec.files.erase("dem.r2s");
  const auto r = run_zal(spec);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines().back(), " Normal ending");
  EXPECT_NE(r.out.find("\n\n WARNING:\n The file dem.r2s is NOT found\n"
                       " so the elv_means.r2c file can not be created.\n"
                       " The implication is that lapse rate computations will\n"
                       " be based on the channel elevations and not the mean\n grid elevations\n\n"
                       " Program pause in zal @ 1017 - hit enter to continue\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(r.has("elv_means.r2c"));
  EXPECT_FALSE(r.has("elv_max.r2c"));
  EXPECT_TRUE(r.has("new_shd.r2c"));
}

// The demo with a wetland split writes a run log larger than any other of
// its files: a disk that takes every other file whole cuts the log, which
// is written on to the end of the run, and the normal ending fails.
TEST(FailedFiles, ARunLogCutShortAtTheNormalEndingFailsTheRunNamingIt) {
  RunSpec spec{.fixture = testing_zal::kDemo};
  spec.files["zal_responses.txt"] = testing_zal::read_file(testing_zal::kDemo + "/zal_responses.txt");
  answer(spec, "wetland_split_%                  0.0000000", "wetland_split_%                 50.0000000");
  const auto good = run_zal(spec);
  ASSERT_EQ(good.status, 0) << good.err;
  const std::size_t log = good.file("zal_info.txt").size();
  for (const auto& [name, text] : good.files) {
    if (name == "zal_info.txt") continue;
    ASSERT_LT(text.size(), log) << name;
  }

  spec.file_size_limit = log - 1;
  const auto r = run_zal(spec);
  const std::string failed = "error writing file(s) zal_info.txt: the disk may be full or the files not writable";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lines().back(), failed);
  EXPECT_EQ(r.err, "zal_info.txt could not be written: File too large\n" + failed + "\n");
  EXPECT_EQ(r.file("zal_info.txt").size(), log - 1);
  EXPECT_EQ(r.file("new_shd.r2c").size(), good.file("new_shd.r2c").size());
}

}  // namespace
