// zal run as a process: where an output's name leads is settled at its open.
// The file a run copies new bytes into is locked from then on, so a second
// run never copies into it at once; the folder it is in is held open, so a
// link re-pointed or a folder renamed while the run works sends nothing
// elsewhere; an output whose name leads to a file an earlier output of the
// run wrote stops the run; and what may be another run's held bytes is never
// removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "io/descriptor.hpp"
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

// Of two runs that would copy into one watershed file, the second stopped,
// naming it, and the first wrote `file` as a clean run does.
void expect_held_by_the_first(const RunResult& first, const RunResult& second, const RunResult& good,
                              const fs::path& file) {
  const std::string stop =
      "another run is writing the file new_shd.r2c: one run at a time may write it; wait for it to end";
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_EQ(second.err, stop + "\n");
  EXPECT_EQ(second.lines().back(), stop);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(mask_dates(read_file(file.string())) == mask_dates(good.file("new_shd.r2c")));
}

// X/new_shd.r2c is a file with two names. The first run, in X, waits at the
// question on negative slopes with its watershed file open; the second,
// started in Y meanwhile, whose new_shd.r2c is that file through a hard link
// or a symbolic link, stops at once naming the file and leaves Y as it was.
// The first then puts its watershed file in place, seen under every name.
TEST(OutputSites, TwoRunsNeverCopyIntoOneHardLinkedFileAtOnce) {
  const RunResult good = answered_run();
  const std::string map = map_with_a_negative_slope();
  for (const bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "through a symbolic link" : "through a hard link");
    const testing_zal::StagedFolder x(kDemo, {{"demo.map", map}, {"new_shd.r2c", "an earlier watershed file\n"}});
    const testing_zal::StagedFolder y(kDemo, {{"demo.map", map}});
    fs::create_hard_link(x / "new_shd.r2c", x / "other.r2c");
    if (symbolic)
      fs::create_symlink(x / "new_shd.r2c", y / "new_shd.r2c");
    else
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
    expect_held_by_the_first(first, second, good, x / "new_shd.r2c");
    EXPECT_TRUE(fs::equivalent(x / "new_shd.r2c", x / "other.r2c"));
    EXPECT_TRUE(fs::equivalent(x / "new_shd.r2c", y / "new_shd.r2c"));
  }
}

// The same, with the second run started first: it is past the start, before
// its first output, when the first run opens the file; the second then finds
// the file held when it opens its own watershed file, and stops there, naming
// it, without copying into it.
TEST(OutputSites, ARunThatFindsItsFileHeldAtItsOpenStopsNamingIt) {
  const RunResult good = answered_run();
  const std::string map = map_with_a_negative_slope();
  const testing_zal::StagedFolder x(kDemo, {{"demo.map", map}, {"new_shd.r2c", "an earlier watershed file\n"}});
  const testing_zal::StagedFolder y(kDemo, {{"demo.map", map}});
  fs::create_hard_link(x / "new_shd.r2c", y / "new_shd.r2c");
  std::mutex m;
  std::condition_variable changed;
  bool first_holds = false, second_ended = false;
  RunResult first;
  std::thread first_run;
  const auto second = run_zal({.signal_when = "Hit enter to continue - Ctrl C to abort",
                               .when_shown =
                                   [&](const std::string&) {
                                     first_run = std::thread([&] {
                                       first = run_zal({.input = kBlankLines,
                                                        .signal_when = "and accept responsibility  y/n",
                                                        .when_shown =
                                                            [&](const std::string&) {
                                                              std::unique_lock lock(m);
                                                              first_holds = true;
                                                              changed.notify_all();
                                                              changed.wait(lock, [&] { return second_ended; });
                                                            },
                                                        .input_after = "y\n" + kBlankLines,
                                                        .folder = x.path(),
                                                        .time_limit_seconds = kHangSeconds});
                                     });
                                     std::unique_lock lock(m);
                                     changed.wait(lock, [&] { return first_holds; });
                                   },
                               .input_after = kAnswered,
                               .folder = y.path(),
                               .time_limit_seconds = kHangSeconds});
  {
    const std::lock_guard lock(m);
    second_ended = true;
  }
  changed.notify_all();
  first_run.join();
  expect_held_by_the_first(first, second, good, y / "new_shd.r2c");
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

// Two outputs are one file only where the system holds one: two files of one
// name in two folders, or two folders of two file systems that share an inode
// number (the roots of two tmpfs), are two. Each output goes where its name
// leads, and the run ends as usual.
TEST(OutputSites, OutputsOfOneNameInTwoFoldersAreTwoFiles) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier files there" : "new files");
    testing_zal::InTempDir dir;
    const std::string work = dir.path().string() + "/work";
    fs::create_directories(work + "/a");
    fs::create_directories(work + "/b");
    if (earlier) {
      write_text(work + "/a/x.shd", "an earlier listing\n");
      write_text(work + "/b/x.shd", "another earlier listing\n");
    }
    fs::copy(kDemo, work);
    fs::create_symlink("a/x.shd", work + "/new_format.shd");
    fs::create_symlink("b/x.shd", work + "/old_format.shd");
    const auto r = run_zal({.folder = work, .time_limit_seconds = kHangSeconds});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(mask_dates(read_file(work + "/a/x.shd")) == mask_dates(good.file("new_format.shd")));
    EXPECT_TRUE(mask_dates(read_file(work + "/b/x.shd")) == mask_dates(good.file("old_format.shd")));
  }
  // The watershed file's name leads to the root of another tmpfs: its
  // temporary is made there, so a stop at the question on negative slopes
  // leaves the earlier file whole, and an answered run replaces it.
  if (!testing_zal::small_disks_available()) GTEST_SKIP() << "two file systems of the test's own need root";
  testing_zal::InTempDir dir;
  const std::string other = dir.path().string() + "/other";
  fs::create_directory(other);
  ASSERT_EQ(::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=8m"), 0);
  const std::string earlier = "an earlier watershed file\n";
  write_text(other + "/new_shd.r2c", earlier);
  const auto run = [&](const std::string& input) {
    return run_zal({.fixture = kDemo,
                    .files = {{"demo.map", map_with_a_negative_slope()}},
                    .input = input,
                    .symlinks = {{"new_shd.r2c", other + "/new_shd.r2c"}},
                    .disk_bytes = 8 << 20,
                    .time_limit_seconds = kHangSeconds});
  };
  const auto stopped = run(kBlankLines);
  const std::string kept = read_file(other + "/new_shd.r2c");
  const auto answered = run(kAnswered);
  const std::string written = read_file(other + "/new_shd.r2c");
  const bool no_temporary = fs::is_empty(other) || std::distance(fs::directory_iterator(other), {}) == 1;
  ::umount2(other.c_str(), MNT_DETACH);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(kept, earlier);
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_TRUE(mask_dates(written) == mask_dates(answered_run().file("new_shd.r2c")));
  EXPECT_TRUE(no_temporary);
}

// A file that two outputs lead to is the same file for the second, said so,
// also where the new bytes of both are held in the temporary folder (their
// folder takes no new file) and the first holds the file's lock: the second
// output never takes it for another run's.
TEST(OutputSites, OneFileNamedByTwoHeldOutputsIsTheSameFile) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  testing_zal::InTempDir dir;
  const std::string work = dir.path().string() + "/work", shut = work + "/shut";
  fs::create_directories(shut);
  fs::copy(kDemo, work);
  write_text(shut + "/a.shd", "an earlier listing\n");
  fs::create_hard_link(shut + "/a.shd", shut + "/b.shd");
  fs::permissions(shut + "/a.shd", fs::perms(0666));
  fs::permissions(shut, fs::perms(0555));
  fs::create_symlink("shut/a.shd", work + "/new_format.shd");
  fs::create_symlink("shut/b.shd", work + "/old_format.shd");
  testing_zal::InTempDir temporaries;
  const auto r = run_zal({.env = {{"TMPDIR", temporaries.path().string()}},
                          .folder = work,
                          .time_limit_seconds = kHangSeconds,
                          .permission_checks = true});
  fs::permissions(shut, fs::perms::owner_all);
  const std::string stop = "cannot write old_format.shd: it is the same file as new_format.shd, which this run is writing";
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.err, stop + "\n");
  EXPECT_EQ(read_file(shut + "/a.shd"), "an earlier listing\n");
  EXPECT_TRUE(fs::is_empty(temporaries.path()));
}

// A file given a second name while the run works must see the new bytes under
// both names, so it is never renamed over; where it then cannot be opened to
// copy them into it (its mode no longer lets the run write it), the run stops
// at that output, naming it, and both names keep the earlier file.
TEST(OutputSites, AFileGivenASecondNameItCannotBeCopiedIntoStopsTheRun) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const std::string earlier = "an earlier watershed file\n";
  const auto r = run_zal({.fixture = kDemo,
                          .files = {{"demo.map", map_with_a_negative_slope()}, {"new_shd.r2c", earlier}},
                          .input = kBlankLines,
                          .signal_when = "and accept responsibility  y/n",
                          .when_shown =
                              [](const std::string& folder) {
                                fs::create_hard_link(folder + "/new_shd.r2c", folder + "/other.r2c");
                                fs::permissions(folder + "/new_shd.r2c", fs::perms(0444));
                              },
                          .input_after = "y\n" + kBlankLines,
                          .time_limit_seconds = kHangSeconds,
                          .permission_checks = true});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.err,
            "new_shd.r2c could not be opened to copy the new bytes into it: Permission denied\n"
            "error writing file new_shd.r2c: its new bytes could not be put in place\n");
  EXPECT_EQ(r.file("new_shd.r2c"), earlier);
  EXPECT_EQ(r.file("other.r2c"), earlier);
  EXPECT_FALSE(r.has("new_shd.r2c.zal-tmp"));
}

// A temporary folder its user may write in but not list still takes the new
// bytes that cannot wait beside their file.
TEST(OutputSites, ATemporaryFolderThatCannotBeListedTakesHeldBytes) {
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  const testing_zal::HeldWatershed w("an earlier watershed file\n");
  const auto good = run_zal({.fixture = kDemo, .files = {{"demo.map", map_with_a_negative_slope()}},
                             .input = kAnswered});
  ASSERT_EQ(good.status, 0) << good.err;
  fs::permissions(w.temporaries, fs::perms(0333));
  const auto r = run_zal({.input = kAnswered,
                          .env = {{"TMPDIR", w.temporaries}},
                          .folder = w.folder,
                          .time_limit_seconds = kHangSeconds,
                          .permission_checks = true});
  fs::permissions(w.temporaries, fs::perms::owner_all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(mask_dates(read_file(w.file)) == mask_dates(good.file("new_shd.r2c")));
  EXPECT_TRUE(w.temporary_files().empty());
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

// What would stop the run at an output's open, and can be known before the
// run writes anything, stops it at the start, before its first output: the
// folder is left as it was.
TEST(OutputSites, EveryStopTheStartCanForeseeComesBeforeTheFirstOutput) {
  const bool checks = testing_zal::permission_checks_available();
  struct Case {
    const char* what;
    void (*lay_out)(testing_zal::StagedFolder& f);
    bool permission_checks;  // the run as a user whom file permissions bind
    int folder_mode;         // the working folder's while the run goes; -1: as it is
    std::string stop;        // "{folder}" stands for the working folder, "{sub}" for its folder sub
  };
  const std::string kept_copy_stop =
      "cannot write new.pdl: a run that ended while it copied new bytes into it left its earlier bytes in "
      "new.pdl.zal-kept, so it may hold old and new bytes mixed; it is left as it is: copy the kept bytes back over "
      "it if they are needed, then move the kept copy away and run again";
  const Case cases[] = {
      {"a part copy beside a hard-linked output, in a folder that cannot be locked",
       [](testing_zal::StagedFolder& f) {
         f.put("new_shd.r2c", "an earlier file\n");
         fs::create_hard_link(f / "new_shd.r2c", f / "other.r2c");
         f.put("new_shd.r2c.zal-part", "a killed run's part copy, or another run's\n");
       },
       true, 0300,
       "new_shd.r2c.zal-part is in the way of new_shd.r2c: another run may be writing it; remove it when no run is "
       "writing in the folder {folder}"},
      {"a temporary in another folder that cannot be locked, where a link leads",
       [](testing_zal::StagedFolder& f) {
         f.make_folder("sub");
         f.put("sub/new_shd.r2c.zal-tmp", "a killed run's temporary, or another run's\n");
         fs::create_symlink("sub/new_shd.r2c", f / "new_shd.r2c");
         fs::permissions(f / "sub", fs::perms(0300));
       },
       true, -1,
       "sub/new_shd.r2c.zal-tmp is in the way of new_shd.r2c: another run may be writing it; remove it when no run is "
       "writing in the folder {sub}"},
      {"a hard-linked output its user may write but not read",
       [](testing_zal::StagedFolder& f) {
         f.put("wfo_spec.new", "an earlier template\n");
         fs::create_hard_link(f / "wfo_spec.new", f / "other.new");
         fs::permissions(f / "wfo_spec.new", fs::perms(0222));
       },
       true, -1,
       "cannot write wfo_spec.new: wfo_spec.new could not be opened to copy the new bytes into it: Permission denied"},
      {"a kept copy beside a hard-linked output",
       [](testing_zal::StagedFolder& f) {
         f.put("new.pdl", "an earlier file\n");
         fs::create_hard_link(f / "new.pdl", f / "other.pdl");
         f.put("new.pdl.zal-kept", "an earlier file\n");
       },
       false, -1, kept_copy_stop},
      {"a FIFO at the kept copy's name beside a hard-linked output",
       [](testing_zal::StagedFolder& f) {
         f.put("new.pdl", "an earlier file\n");
         fs::create_hard_link(f / "new.pdl", f / "other.pdl");
         ASSERT_EQ(::mkfifo((f / "new.pdl.zal-kept").c_str(), 0600), 0);
       },
       false, -1,
       "cannot write new.pdl: a FIFO stands at new.pdl.zal-kept, the name its earlier bytes are kept under while new "
       "bytes are copied into it; move it away and run again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.permission_checks && !checks) continue;  // file permissions cannot be made to hold
    testing_zal::StagedFolder f(kDemo, {});
    c.lay_out(f);
    testing_zal::InTempDir temporaries;
    std::string stop = c.stop;
    for (const auto& [mark, folder] : {std::pair<std::string, fs::path>{"{folder}", f.path()}, {"{sub}", f / "sub"}})
      if (const auto at = stop.find(mark); at != std::string::npos)
        stop.replace(at, mark.size(), fs::canonical(folder).string());
    const auto before = folder_state(f.path());
    const auto r = run_zal({.input = std::string(20, '\n'),
                            .env = {{"TMPDIR", temporaries.path().string()}},
                            .folder = f.path(),
                            .time_limit_seconds = kHangSeconds,
                            .permission_checks = c.permission_checks,
                            .folder_mode = c.folder_mode});
    if (fs::exists(f / "sub")) fs::permissions(f / "sub", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, stop + "\n");
    EXPECT_EQ(r.err, stop + "\n");
    EXPECT_TRUE(folder_state(f.path()) == before) << "the folder changed";
    EXPECT_TRUE(fs::is_empty(temporaries.path()));
  }
}

// The start-up check looks where an output's open would: at every k of the
// kept copies in the temporary folder (the first k taken by a folder, so that
// the run's bytes would take the second), and at the lock of every file new
// bytes are to be copied into, one with a single name too (here one in a
// folder that takes no new file, held by another run). The run stops before
// its first output, leaving the folders as they were.
TEST(OutputSites, TheStartUpCheckLooksAtEveryKeptCopyAndEveryFileToBeCopiedInto) {
  const std::string earlier = "an earlier watershed file\n";
  testing_zal::StagedFolder f(kDemo, {{"new_shd.r2c", earlier}});
  testing_zal::InTempDir temporaries;
  struct stat st {};
  ASSERT_EQ(::stat(f.path().c_str(), &st), 0);
  const std::string held = temporaries.path().string() + "/zal-" + std::to_string(st.st_dev) + "-" +
                           std::to_string(st.st_ino) + "-";
  fs::create_directory(held + "1-new_shd.r2c.zal-kept");
  write_text(held + "2-new_shd.r2c.zal-kept", earlier);
  const std::string kept_stop = "cannot write new_shd.r2c: a run that ended while it copied new bytes into it left "
                                "its earlier bytes in " + held + "2-new_shd.r2c.zal-kept, so it may hold old and new "
                                "bytes mixed; it is left as it is: copy the kept bytes back over it if they are "
                                "needed, then move the kept copy away and run again";
  const auto expect_stopped_at_the_start = [&](const std::string& stop, bool permission_checks) {
    const auto before = folder_state(f.path());
    const auto temporaries_before = folder_state(temporaries.path().string());
    const auto r = run_zal({.input = std::string(20, '\n'),
                            .env = {{"TMPDIR", temporaries.path().string()}},
                            .folder = f.path(),
                            .time_limit_seconds = kHangSeconds,
                            .permission_checks = permission_checks});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, stop + "\n");
    EXPECT_EQ(r.err, stop + "\n");
    EXPECT_TRUE(folder_state(f.path()) == before) << "the folder changed";
    EXPECT_TRUE(folder_state(temporaries.path().string()) == temporaries_before) << "the temporary folder changed";
  };
  {
    SCOPED_TRACE("a kept copy at the second k");
    expect_stopped_at_the_start(kept_stop, false);
  }
  if (!testing_zal::permission_checks_available()) GTEST_SKIP() << "file permissions cannot be made to hold";
  SCOPED_TRACE("a file in a folder that takes no new file, held by another run");
  fs::remove(held + "2-new_shd.r2c.zal-kept");
  f.remove("new_shd.r2c");
  f.make_folder("sub");
  f.put("sub/new_shd.r2c", earlier);
  fs::permissions(f / "sub/new_shd.r2c", fs::perms(0666));
  fs::create_symlink("sub/new_shd.r2c", f / "new_shd.r2c");
  const recio::Descriptor other_run(::open((f / "sub/new_shd.r2c").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other_run.get(), LOCK_EX | LOCK_NB), 0);
  fs::permissions(f / "sub", fs::perms(0555));
  expect_stopped_at_the_start(
      "another run is writing the file new_shd.r2c: one run at a time may write it; wait for it to end", true);
  fs::permissions(f / "sub", fs::perms::owner_all);
  EXPECT_EQ(read_file((f / "sub/new_shd.r2c").string()), earlier);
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
