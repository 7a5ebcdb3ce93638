// zal run as a process: where an output's name leads is settled at its open.
// The file a run copies new bytes into is locked from then on, so a second
// run never copies into it at once; the folder it is in is held open, so a
// link re-pointed or a folder renamed while the run works sends nothing
// elsewhere; an output whose name leads to a file an earlier output of the
// run wrote stops the run; and what may be another run's held bytes is never
// removed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/folder_files.hpp"
#include "zal/held_watershed.hpp"
#include "zal/negative_slope_map.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::folder_state;
using testing_zal::kHangSeconds;
using testing_zal::map_with_a_negative_slope;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::write_text;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
// Blank lines go on at the pauses and are passed over at the question on
// negative slopes; "y" answers it.
const std::string kBlankLines(20, '\n');
const std::string kAnswered = kBlankLines + "y\n" + kBlankLines;

// The files of a clean run of the demo with a negative slope, answered.
RunResult answered_run() {
  const auto good = run_zal({.fixture = kDemo,
                             .files = {{"demo.map", map_with_a_negative_slope()}},
                             .input = kAnswered,
                             .time_limit_seconds = kHangSeconds});
  EXPECT_EQ(good.status, 0) << good.err;
  return good;
}

// X/new_shd.r2c and Y/new_shd.r2c are one file. The first run, in X, waits at
// the question on negative slopes with its watershed file open; the second,
// started in Y meanwhile, stops at once naming the file and leaves Y as it
// was. The first then puts its watershed file in place, seen under both names.
TEST(OutputSites, TwoRunsNeverCopyIntoOneHardLinkedFileAtOnce) {
  const RunResult good = answered_run();
  const std::string map = map_with_a_negative_slope();
  const testing_zal::StagedFolder x(kDemo, {{"demo.map", map}, {"new_shd.r2c", "an earlier watershed file\n"}});
  const testing_zal::StagedFolder y(kDemo, {{"demo.map", map}});
  fs::create_hard_link(x / "new_shd.r2c", y / "new_shd.r2c");
  RunResult second;
  const auto first = run_zal({.input = kBlankLines,
                              .signal_when = "and accept responsibility  y/n",
                              .when_shown =
                                  [&](const std::string&) {
                                    const auto before = folder_state(y.path());
                                    second = run_zal({.input = kAnswered, .folder = y.path(),
                                                      .time_limit_seconds = kHangSeconds});
                                    EXPECT_TRUE(folder_state(y.path()) == before) << "the second run changed its folder";
                                  },
                              .input_after = "y\n" + kBlankLines,
                              .folder = x.path(),
                              .time_limit_seconds = kHangSeconds});
  const std::string stop =
      "another run is writing the file new_shd.r2c: one run at a time may write it; wait for it to end";
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_EQ(second.err, stop + "\n");
  EXPECT_EQ(second.lines().back(), stop);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(mask_dates(read_file((x / "new_shd.r2c").string())) == mask_dates(good.file("new_shd.r2c")));
  EXPECT_TRUE(fs::equivalent(x / "new_shd.r2c", y / "new_shd.r2c"));
}

// While the run waits at the question on negative slopes with its watershed
// file open, the path its name took is changed. The file the name led to at
// the open gets the new bytes all the same; nothing else is touched and no
// temporary or held bytes are left.
TEST(OutputSites, ALinkRePointedOrAFolderMovedWhileTheRunWorksSendsNothingElsewhere) {
  const RunResult good = answered_run();
  const std::string earlier = "an earlier watershed file\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& root, const std::string& work)> lay_out;
    std::function<void(const std::string& root)> change;
    std::string written;                          // where the new file is, under the root
    std::map<std::string, std::string> untouched;  // files that keep their bytes, under the root
    std::vector<std::string> only;                // the folders (under the root) that hold nothing else
  };
  const Case cases[] = {
      // The run writes into y through l; l then leads to z, where a killed
      // run left a cut temporary beside an earlier file.
      {"a link on the way re-pointed",
       [&](const std::string& root, const std::string& work) {
         fs::create_directories(root + "/y");
         fs::create_directories(root + "/z");
         write_text(root + "/z/new_shd.r2c", earlier);
         write_text(root + "/z/new_shd.r2c.zal-tmp", "a temporary a killed run cut short\n");
         fs::create_directory_symlink("y", root + "/l");
         fs::create_symlink(root + "/l/new_shd.r2c", work + "/new_shd.r2c");
       },
       [](const std::string& root) {
         fs::remove(root + "/l");
         fs::create_directory_symlink("z", root + "/l");
       },
       "y/new_shd.r2c",
       {{"z/new_shd.r2c", earlier}, {"z/new_shd.r2c.zal-tmp", "a temporary a killed run cut short\n"}},
       {"y", "z"}},
      {"the file's folder renamed",
       [&](const std::string& root, const std::string& work) {
         fs::create_directories(root + "/d");
         write_text(root + "/d/new_shd.r2c", earlier);
         fs::create_symlink(root + "/d/new_shd.r2c", work + "/new_shd.r2c");
       },
       [](const std::string& root) { fs::rename(root + "/d", root + "/e"); },
       "e/new_shd.r2c",
       {},
       {"e"}},
      // The new bytes wait in the temporary folder, named by a link that
      // then leads to another folder.
      {"the temporary folder re-pointed",
       [&](const std::string& root, const std::string& work) {
         write_text(work + "/new_shd.r2c", earlier);
         fs::create_directory(work + "/new_shd.r2c.zal-tmp");
         write_text(work + "/new_shd.r2c.zal-tmp/x", "x\n");
         fs::create_directories(root + "/t1");
         fs::create_directories(root + "/t2");
         fs::create_directory_symlink("t1", root + "/tmp");
       },
       [](const std::string& root) {
         fs::remove(root + "/tmp");
         fs::create_directory_symlink("t2", root + "/tmp");
       },
       "work/new_shd.r2c",
       {},
       {"t1", "t2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_zal::InTempDir dir;
    const std::string root = dir.path().string(), work = root + "/work";
    fs::create_directory(work);
    fs::copy(kDemo, work);
    write_text(work + "/demo.map", map_with_a_negative_slope());
    c.lay_out(root, work);
    const auto r = run_zal({.input = kBlankLines,
                            .env = {{"TMPDIR", root + "/tmp"}},
                            .signal_when = "and accept responsibility  y/n",
                            .when_shown = [&](const std::string&) { c.change(root); },
                            .input_after = "y\n" + kBlankLines,
                            .folder = work,
                            .time_limit_seconds = kHangSeconds});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(mask_dates(read_file(root + "/" + c.written)) == mask_dates(good.file("new_shd.r2c")));
    for (const auto& [name, bytes] : c.untouched) EXPECT_EQ(read_file(root + "/" + name), bytes) << name;
    for (const std::string& folder : c.only) {
      std::set<std::string> names, expected;
      for (const auto& e : fs::directory_iterator(root + "/" + folder)) names.insert(folder + "/" + e.path().filename().string());
      for (const auto& [name, bytes] : c.untouched)
        if (name.starts_with(folder + "/")) expected.insert(name);
      if (c.written.starts_with(folder + "/")) expected.insert(c.written);
      EXPECT_EQ(names, expected) << folder;
    }
  }
}

// Two outputs of a run are never one file, also when the later is opened
// after the earlier was put in place: the later stops the run at its open,
// naming both, and the earlier keeps what the run wrote into it.
TEST(OutputSites, AnOutputOnAFileAnEarlierOutputWroteStopsAtItsOpen) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  struct Case {
    const char* what;
    testing_zal::RunSpec spec;
    std::string stop;
    std::string file;     // the earlier output's file
    std::string written;  // the output whose new bytes it holds
  };
  const Case cases[] = {
      {"the template's second name a hard link of the first",
       {.fixture = kDemo, .files = {{"wfo_spec.new", "an earlier template\n"}}, .hard_links = {{"new.pdl", "wfo_spec.new"}}},
       "cannot write new.pdl: it is the same file as wfo_spec.new, which this run has written",
       "wfo_spec.new",
       "wfo_spec.new"},
      {"the watershed file a link to a listing",
       {.fixture = kDemo, .symlinks = {{"new_shd.r2c", "new_format.shd"}}},
       "cannot write new_shd.r2c: it is the same file as new_format.shd, which this run has written",
       "new_format.shd",
       "new_format.shd"},
      // Both names lead into a folder, to one file the run makes.
      {"a listing and the watershed file links to one new file",
       {.fixture = kDemo, .files = {{"sub/.keep", ""}}, .symlinks = {{"old_format.shd", "sub/x"}, {"new_shd.r2c", "./sub/x"}}},
       "cannot write new_shd.r2c: it is the same file as old_format.shd, which this run has written",
       "sub/x",
       "old_format.shd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = run_zal(c.spec);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.err, c.stop + "\n");
    EXPECT_EQ(r.lines().back(), c.stop);
    EXPECT_TRUE(r.has(c.file) && mask_dates(r.file(c.file)) == mask_dates(good.file(c.written)));
  }
}

// In a folder that cannot be locked (one its user may neither list nor add a
// file to), bytes held in the temporary folder for a file there may be
// another run's: they are never removed, and the run's own take the next name.
TEST(OutputSites, HeldBytesOfAFileInAFolderThatCannotBeLockedAreNeverRemoved) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  testing_zal::InTempDir dir;
  const std::string work = dir.path().string() + "/work", shut = work + "/shut", temporaries = dir.path().string() + "/tmp";
  fs::create_directory(work);
  fs::copy(kDemo, work);
  fs::create_directory(shut);
  fs::create_directory(temporaries);
  write_text(shut + "/new_shd.r2c", "an earlier watershed file\n");
  fs::permissions(shut + "/new_shd.r2c", fs::perms(0666));
  fs::create_symlink("shut/new_shd.r2c", work + "/new_shd.r2c");
  struct stat st {};
  ASSERT_EQ(::stat(shut.c_str(), &st), 0);
  const std::string held = temporaries + "/zal-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-";
  write_text(held + "1-new_shd.r2c.zal-tmp", "another run's new bytes\n");
  fs::permissions(shut, fs::perms(0111));
  fs::permissions(temporaries, fs::perms(01777));
  const auto r = run_zal({.env = {{"TMPDIR", temporaries}},
                          .folder = work,
                          .time_limit_seconds = kHangSeconds,
                          .permission_checks = true});
  fs::permissions(shut, fs::perms(0755));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(held + "1-new_shd.r2c.zal-tmp"), "another run's new bytes\n");
  EXPECT_EQ(fs::directory_iterator(temporaries)->path().string(), held + "1-new_shd.r2c.zal-tmp");
  EXPECT_EQ(std::distance(fs::directory_iterator(temporaries), fs::directory_iterator()), 1);
  EXPECT_TRUE(mask_dates(read_file(shut + "/new_shd.r2c")) == mask_dates(good.file("new_shd.r2c")));
}

// A kept copy that another user's run left names that user, who (or root)
// may move it away.
TEST(OutputSites, AKeptCopyAnotherUserLeftNamesThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kNobody = 65534;
  const passwd* user = ::getpwuid(kNobody);
  const std::string name = user != nullptr ? user->pw_name : std::to_string(kNobody);
  const testing_zal::HeldWatershed w("an earlier watershed file\n");
  const std::string kept = w.held(1) + ".zal-kept";
  write_text(kept, "an earlier watershed file\n");
  ASSERT_EQ(::chown(kept.c_str(), kNobody, kNobody), 0);
  const auto r = w.run();
  const std::string stop = "cannot write new_shd.r2c: a run of user " + name +
                           " that ended while it copied new bytes into it left its earlier bytes in " + kept +
                           ", so it may hold old and new bytes mixed; it is left as it is: copy the kept bytes back "
                           "over it if they are needed, then move the kept copy away and run again";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stop + "\n");
  EXPECT_EQ(read_file(w.file), "an earlier watershed file\n");
}

}  // namespace
