// zal run as a process, beside another run: a run locks every folder it makes
// a temporary in, not only its working folder, so a run whose output is a
// link into another run's folder stops before it touches that run's
// temporary. In a folder that cannot be locked (one its user may write but
// not list), a file at a temporary's name may be another run's and is never
// removed: the run stops before its first output, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/folder_files.hpp"
#include "zal/negative_slope_map.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::expect_the_outputs_of;
using testing_zal::folder_state;
using testing_zal::kHangSeconds;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

TEST(FolderLocks, ARunWritingThroughALinkIntoAnotherRunsFolderStopsNamingIt) {
  const auto good = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(good.status, 0) << good.err;

  // The first run, in its folder, waits at a pause with its listings open
  // under their temporary names, an earlier new_format.shd still in place.
  // The second, in a folder of its own, writes its new_format.shd through a
  // link to the first run's.
  testing_zal::InTempDir first_folder;
  const std::string folder = first_folder.path().string();
  RunResult second;
  const auto first = run_zal({.fixture = kDemo,
                              .files = {{"new_format.shd", "an earlier file\n"}},
                              .input = "\n\n",
                              .signal_when = "Is this correct?",
                              .when_shown =
                                  [&](const std::string&) {
                                    const auto before = folder_state(folder);
                                    ASSERT_TRUE(before.count("new_format.shd.zal-tmp"));
                                    second = run_zal({.fixture = kDemo,
                                                      .input = std::string(20, '\n'),
                                                      .symlinks = {{"new_format.shd", folder + "/new_format.shd"}},
                                                      .time_limit_seconds = kHangSeconds});
                                    EXPECT_TRUE(folder_state(folder) == before) << "the first run's folder changed";
                                  },
                              .folder = folder,
                              .time_limit_seconds = kHangSeconds});
  const std::string stop = "another run is writing in the folder " + fs::canonical(folder).string() +
                           ": one run at a time may work there; wait for it to end";
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_EQ(second.err, stop + "\n");
  EXPECT_EQ(second.lines().back(), stop);
  // It stopped at its first output: nothing made in its own folder either
  // (the first run's new_format.shd shows there too, through the link).
  for (const std::string& name : testing_zal::names_of(second))
    EXPECT_TRUE(name == "demo.map" || name == "zal_responses.txt" || name.ends_with("/new_format.shd")) << name;

  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_FALSE(first.timed_out);
  expect_the_outputs_of(first, good);
}

using testing_zal::map_with_a_negative_slope;

// The run log and the fort.N reports are written straight to their names, and
// lock the folder where a name leads as every output does: with X/<name> a
// link to Y/<name>, a run in Y and a run in X never write that file at once.
// Whichever starts second stops at once naming Y, before it opens the file,
// while the first waits at the question on negative slopes with both files
// open; the first then ends normally, its file whole. The map's grids are
// wide, so that the run log has passed its buffer and holds bytes by then.
TEST(FolderLocks, TheRunLogAndTheReportsLockTheFolderTheirNameLeadsTo) {
  const std::string map = testing_zal::widened(map_with_a_negative_slope(), 480, 100);
  // Blank lines go on at the pauses and are passed over at the question.
  const std::string blank_lines(20, '\n'), answered = blank_lines + "y\n" + blank_lines;
  const auto good = run_zal({.fixture = kDemo, .files = {{"demo.map", map}}, .input = answered,
                             .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(good.status, 0) << good.err;
  for (const std::string name : {"zal_info.txt", "fort.39"}) {
    ASSERT_TRUE(good.has(name)) << name;
    for (const bool link_run_first : {false, true}) {
      SCOPED_TRACE(name + (link_run_first ? ": the run through the link first" : ": the run in its folder first"));
      testing_zal::InTempDir x, y;
      const std::string linked = x.path().string(), own = y.path().string();
      const auto spec = [&](const std::string& folder) {
        RunSpec s{.fixture = kDemo, .files = {{"demo.map", map}}, .folder = folder, .time_limit_seconds = kHangSeconds};
        if (folder == linked) s.symlinks[name] = own + "/" + name;
        return s;
      };
      RunSpec first = spec(link_run_first ? linked : own);
      first.input = blank_lines;  // pauses go on; the question waits
      first.signal_when = "and accept responsibility  y/n";
      first.input_after = "y\n" + blank_lines;
      RunResult second;
      first.when_shown = [&](const std::string&) {
        if (name == "zal_info.txt") {
          EXPECT_GT(fs::file_size(own + "/" + name), 0u) << "the run log holds no bytes yet";
        }
        RunSpec s = spec(link_run_first ? own : linked);
        s.input = answered;
        second = run_zal(s);
      };
      const RunResult r = run_zal(first);
      const std::string stop = "another run is writing in the folder " + fs::canonical(own).string() +
                               ": one run at a time may work there; wait for it to end";
      EXPECT_EQ(second.status, 1) << second.out;
      EXPECT_EQ(second.err, stop + "\n");
      EXPECT_EQ(second.lines().back(), stop);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(testing_zal::mask_dates(testing_zal::read_file(own + "/" + name)),
                testing_zal::mask_dates(good.file(name)));
    }
  }
}

// A run log that is a link to a device (/dev/null) locks no folder: two runs
// whose run logs both go there, side by side, both end normally.
TEST(FolderLocks, ARunLogThatLeadsToADeviceLocksNoFolder) {
  const std::string blank_lines(20, '\n'), answered = blank_lines + "y\n" + blank_lines;
  const RunSpec spec{.fixture = kDemo,
                     .files = {{"demo.map", map_with_a_negative_slope()}},
                     .input = answered,
                     .symlinks = {{"zal_info.txt", "/dev/null"}},
                     .time_limit_seconds = kHangSeconds};
  RunSpec first = spec;
  first.input = blank_lines;
  first.signal_when = "and accept responsibility  y/n";
  first.input_after = "y\n" + blank_lines;
  RunResult second;
  first.when_shown = [&](const std::string&) { second = run_zal(spec); };
  const RunResult r = run_zal(first);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(r.status, 0) << r.err;
}

// A working folder that its user may write in but not list: the run cannot
// open it for reading, so it cannot lock it. The run goes as this process's
// user, with file permissions holding for it even as root.
RunSpec unlistable(const testing_zal::StagedFolder& folder, RunSpec s) {
  s.folder = folder.path();
  s.folder_mode = 0300;
  s.permission_checks = true;
  s.time_limit_seconds = kHangSeconds;
  return s;
}

std::string in_the_way(const std::string& output, const std::string& folder) {
  return output + ".zal-tmp is in the way of " + output +
         ": another run may be writing it; remove it when no run is writing in the folder " +
         fs::canonical(folder).string();
}

TEST(FolderLocks, AFileAtATemporarysNameInAFolderThatCannotBeLockedIsNeverRemoved) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";

  // A leftover at the temporary name of the first output, of one written
  // late in the run, and of the last: the run stops before its first output
  // and the folder stays as it was.
  for (const std::string output : {"new_format.shd", "new_shd.r2c", "1D_reach_locations.xyz"}) {
    SCOPED_TRACE(output);
    const testing_zal::StagedFolder folder(
        kDemo, {{output + ".zal-tmp", "left by an earlier run, or being written by another\n"}});
    const auto before = folder_state(folder.path());
    const auto r = run_zal(unlistable(folder, {.input = std::string(20, '\n')}));
    const std::string stop = in_the_way(output, folder.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, stop + "\n");
    EXPECT_EQ(r.err, stop + "\n");
    EXPECT_TRUE(folder_state(folder.path()) == before) << "the folder changed";
  }
}

TEST(FolderLocks, AnotherRunsTemporaryInAFolderThatCannotBeLockedStaysItsOwn) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const auto good = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(good.status, 0) << good.err;

  // The first run waits at a pause with its listings open under their
  // temporary names; a second run in the folder stops at once, naming one.
  // While the first run waits, the folder is opened to this process for a
  // moment to take its state.
  const testing_zal::StagedFolder folder(kDemo, {});
  const auto listed_state = [&] {
    fs::permissions(folder.path(), fs::perms::owner_all);
    const auto state = folder_state(folder.path());
    fs::permissions(folder.path(), fs::perms(0300));
    return state;
  };
  RunResult second;
  const auto first = run_zal(unlistable(folder, {.input = "\n\n",
                                                 .signal_when = "Is this correct?",
                                                 .when_shown = [&](const std::string&) {
                                                   const auto before = listed_state();
                                                   ASSERT_TRUE(before.count("new_format.shd.zal-tmp"));
                                                   second = run_zal(
                                                       unlistable(folder, {.input = std::string(20, '\n')}));
                                                   EXPECT_TRUE(listed_state() == before) << "the folder changed";
                                                 }}));
  const std::string stop = in_the_way("new_format.shd", folder.path());
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_EQ(second.out, stop + "\n");
  EXPECT_EQ(second.err, stop + "\n");

  // The first run, which could not lock the folder either, ends as usual.
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_FALSE(first.timed_out);
  expect_the_outputs_of(first, good);
}

}  // namespace
