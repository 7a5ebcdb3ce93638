// zal run as a process: outputs appear only complete. A stop while an output
// is written keeps the earlier file byte for byte and leaves nothing else
// behind; the files completed before the stop, the run log and the fort.N
// reports stay. A normal ending puts every output in place. No output replaces
// an input or shares its file with another output, and SIGINT or SIGTERM end
// the run leaving every final name as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "io/ending_signals.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/demo_answers.hpp"
#include "zal/folder_files.hpp"
#include "zal/held_watershed.hpp"
#include "zal/negative_slope_map.hpp"

namespace {

using testing_zal::expect_the_outputs_of;
using testing_zal::failing;
using testing_zal::folder_state;
using testing_zal::kHangSeconds;
using testing_zal::names_of;
using testing_zal::read_file;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

namespace fs = std::filesystem;
using testing_zal::demo_responses_with;
using testing_zal::mask_dates;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
const std::string kFixtures = ZAL_FIXTURES;
constexpr int kNobody = 65534;  // a user with no rights of its own

std::string repeated(const std::string& text, int times) {
  std::string r;
  for (int k = 0; k < times; ++k) r += text;
  return r;
}

bool leaves_a_temporary(const RunResult& r) {
  return std::any_of(r.files.begin(), r.files.end(),
                     [](const auto& file) { return file.first.ends_with(".zal-tmp"); });
}

using testing_zal::map_with_a_negative_slope;

TEST(OutputPlacement, AStopWhileTheWatershedFileIsWrittenKeepsTheEarlierOne) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string earlier = good.file("new_shd.r2c");
  // A disk that fills once the listings are written: no file may grow past
  // the larger listing, and the watershed file is larger still.
  const std::size_t full = std::max(good.file("new_format.shd").size(), good.file("old_format.shd").size()) + 1024;
  ASSERT_LT(full, earlier.size());

  struct Case {
    const char* what;
    std::string input;
    std::size_t file_size_limit;
    std::string stop;  // with the reason before it, as standard error gives them
  };
  const Case cases[] = {
      {"end of input at the slope question", "", 0,
       "no answer for the question on negative slopes (y/n) on standard input"},
      // "y" at every pause and at the question: the file is written on. The
      // run log, larger still by then, is cut short too.
      {"a full disk", repeated("y\n", 100), full,
       "zal_info.txt could not be written: File too large\n"
       "new_shd.r2c could not be written to its temporary new_shd.r2c.zal-tmp: File too large\n"
       "error writing file new_shd.r2c: the disk may be full or the file not writable"},
  };
  for (const Case& c : cases) {
    RunSpec spec{.fixture = kDemo, .input = c.input, .file_size_limit = c.file_size_limit};
    spec.files["demo.map"] = map_with_a_negative_slope();
    spec.files["new_shd.r2c"] = earlier;
    const auto r = run_zal(spec);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.stop + "\n") << c.what << "\n" << r.out;
    EXPECT_TRUE(r.file("new_shd.r2c") == earlier) << c.what;
    // The inputs, the listings completed before the stop, and the run log and
    // drainage-error report that explain it: no temporary is left.
    const std::set<std::string> expected{"demo.map",       "zal_responses.txt", "new_shd.r2c", "new_format.shd",
                                         "old_format.shd", "zal_info.txt",      "fort.39"};
    EXPECT_EQ(names_of(r), expected) << c.what;
  }
}

// A watershed file with a second name is rewritten in place at its close;
// a disk that fills then must leave the earlier file whole under both names.
// The disk is a small one of the run's own, filled at the question on
// negative slopes, while the whole watershed file still waits in memory, to
// leave 30 pages: room for the file's temporary (21 pages), not for a copy of
// it as well.
TEST(OutputPlacement, AFullDiskDuringTheCopyIntoAHardLinkedFileKeepsItWhole) {
  if (!testing_zal::small_disks_available()) GTEST_SKIP() << "a small disk needs root and a mount namespace";
  static constexpr std::size_t kLeft = 30 * 4096;
  const auto fill_the_disk = [](const std::string& folder) {
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    const std::size_t free = disk.f_bavail * disk.f_frsize;
    ASSERT_GT(free, kLeft);
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(free - kLeft)), 0);
    ::close(fd);
  };
  struct Case {
    const char* what;
    std::string earlier;
    std::string why;
  };
  const Case cases[] = {
      {"a shorter earlier file: no room for the new bytes", "an earlier watershed file\n",
       "no room could be secured for the new bytes of new_shd.r2c: No space left on device; its earlier bytes are "
       "back in place"},
      {"a longer earlier file: no room to keep its bytes", repeated("an earlier watershed file\n", 40000),
       "the earlier bytes of new_shd.r2c could not be kept in new_shd.r2c.zal-kept: No space left on device"},
  };
  for (const Case& c : cases) {
    RunSpec spec{.fixture = kDemo,
                 .input = repeated("\n", 20),
                 .signal_when = "and accept responsibility  y/n",
                 .hard_links = {{"kept.r2c", "new_shd.r2c"}},
                 .when_shown = fill_the_disk,
                 .input_after = "y\n",
                 .disk_bytes = 8 << 20};
    spec.files["demo.map"] = map_with_a_negative_slope();
    spec.files["new_shd.r2c"] = c.earlier;
    auto r = run_zal(spec);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.why + "\nerror writing file new_shd.r2c: the disk may be full or the file not writable\n")
        << c.what;
    EXPECT_TRUE(r.file("new_shd.r2c") == c.earlier && r.file("kept.r2c") == c.earlier) << c.what;
    r.files.erase("filler");
    const std::set<std::string> expected{"demo.map",       "zal_responses.txt", "new_shd.r2c",  "kept.r2c",
                                         "new_format.shd", "old_format.shd",    "zal_info.txt", "fort.39"};
    EXPECT_EQ(names_of(r), expected) << c.what;
  }
}

// An output that no temporary beside it can replace is written in place, but
// only once complete: its new bytes wait in a temporary of the system's
// temporary folder ($TMPDIR) and are copied into it at its close, and
// standard error says so and why. A clean run leaves the same files as
// always; a stop or an ending signal while the watershed file is written
// leaves the earlier file as it was and nothing in either folder; where not
// even the temporary folder takes the bytes, the run stops at the open.
TEST(OutputPlacement, AnOutputNoTemporaryCanReplaceIsWrittenInPlaceOnlyOnceComplete) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string earlier = "an earlier watershed file\n";
  struct Case {
    const char* what;
    std::string earlier_at;  // where the earlier file is, in the folder
    std::string why;
    // Lays out the folder; the run's user and whether file permissions must hold for it.
    std::function<void(const std::string& folder)> lay_out;
    int uid = -1;
    bool permission_checks = false;
  };
  std::vector<Case> cases = {
      {"a folder with content at the temporary's name", "new_shd.r2c",
       "the name of its temporary, new_shd.r2c.zal-tmp, is taken by a file that cannot be removed: Directory not empty",
       [&](const std::string& folder) {
         fs::create_directories(folder + "/new_shd.r2c.zal-tmp");
         testing_zal::write_text(folder + "/new_shd.r2c.zal-tmp/x", "x\n");
         testing_zal::write_text(folder + "/new_shd.r2c", earlier);
       }},
  };
  if (testing_zal::permission_checks_available())
    cases.push_back({"a link into a folder that takes no new file", "ro/new_shd.r2c",
                     "its temporary ro/new_shd.r2c.zal-tmp cannot be made: Permission denied",
                     [&](const std::string& folder) {
                       fs::create_directory(folder + "/ro");
                       testing_zal::write_text(folder + "/ro/new_shd.r2c", earlier);
                       fs::permissions(folder + "/ro/new_shd.r2c", fs::perms(0666));
                       fs::permissions(folder + "/ro", fs::perms(0555));
                       fs::create_symlink("ro/new_shd.r2c", folder + "/new_shd.r2c");
                     },
                     -1, true});
  // Only root may lay out another user's file for a run.
  if (::geteuid() == 0)
    cases.push_back({"another user's file in a folder with the sticky bit", "new_shd.r2c",
                     "it belongs to another user in a folder with the sticky bit, where no file may be renamed over it",
                     [&](const std::string& folder) {
                       testing_zal::write_text(folder + "/new_shd.r2c", earlier);
                       fs::permissions(folder + "/new_shd.r2c", fs::perms(0666));
                     },
                     kNobody});

  struct Run {
    const char* what;
    std::string map;
    std::string input;
    int signal = 0;
  };
  const Run runs[] = {
      {"a clean run", read_file(kDemo + "/demo.map"), ""},
      {"a stop at the slope question", map_with_a_negative_slope(), ""},
      {"SIGXFSZ at the slope question", map_with_a_negative_slope(), repeated("\n", 20), SIGXFSZ},
  };
  for (const Case& c : cases) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::string(c.what) + ", " + run.what);
      // The run's folder and temporary folder, open to any user, the first
      // with the sticky bit, as /tmp.
      testing_zal::InTempDir dir;
      const std::string folder = dir.path().string() + "/work", temporaries = dir.path().string() + "/tmp";
      fs::create_directory(folder);
      fs::create_directory(temporaries);
      fs::copy(kDemo, folder);
      testing_zal::write_text(folder + "/demo.map", run.map);
      for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms(0644));
      c.lay_out(folder);
      fs::permissions(dir.path(), fs::perms(0711));
      fs::permissions(folder, fs::perms(01777));
      fs::permissions(temporaries, fs::perms(01777));
      const auto r = run_zal({.input = run.input,
                              .env = {{"TMPDIR", temporaries}},
                              .signal = run.signal,
                              .signal_when = run.signal != 0 ? "and accept responsibility  y/n" : "",
                              .folder = folder,
                              .time_limit_seconds = kHangSeconds,
                              .uid = c.uid,
                              .gid = c.uid,
                              .permission_checks = c.permission_checks});
      EXPECT_TRUE(fs::is_empty(temporaries)) << "a temporary is left in the temporary folder";
      EXPECT_FALSE(leaves_a_temporary(r));
      if (run.signal != 0) {
        EXPECT_EQ(r.signal, run.signal) << r.err;
        EXPECT_EQ(r.file(c.earlier_at), earlier);
      } else if (run.input.empty() && run.map != good.file("demo.map")) {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.err, "no answer for the question on negative slopes (y/n) on standard input\n");
        EXPECT_EQ(r.file(c.earlier_at), earlier);
      } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "new_shd.r2c was written in place, its new bytes held in " + temporaries +
                             " until complete: " + c.why + "\n");
        for (const auto& [name, bytes] : good.files) {
          const std::string& at = name == "new_shd.r2c" ? c.earlier_at : name;
          EXPECT_TRUE(r.has(at) && mask_dates(r.file(at)) == mask_dates(bytes)) << name;
        }
      }
    }
  }

  // Not even the temporary folder takes the bytes: the run stops at the open
  // of the watershed file, which keeps its earlier bytes.
  const Case& c = cases.front();
  testing_zal::InTempDir dir;
  const std::string folder = dir.path().string();
  fs::copy(kDemo, folder);
  c.lay_out(folder);
  const auto r = run_zal({.env = {{"TMPDIR", folder + "/missing"}}, .folder = folder, .time_limit_seconds = kHangSeconds});
  const std::string stop = "cannot write new_shd.r2c: " + c.why + "; nor can its new bytes be held in " + folder +
                           "/missing: No such file or directory";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stop + "\n");
  EXPECT_EQ(r.lines().back(), stop);
  EXPECT_EQ(r.file("new_shd.r2c"), earlier);
  EXPECT_FALSE(leaves_a_temporary(r));
}

using testing_zal::HeldWatershed;

// A run killed beyond catching while it copies the held bytes into the file
// leaves what the next run that writes the file finds in the temporary
// folder, named for the file it is for (the file the output's name leads to:
// here the watershed file itself, or sub/other.r2c, another name in another
// folder, through a link).
//   - Killed once the earlier bytes are kept whole: the next run that would
//     write the file, by a copy or by a rename, stops at its open naming the
//     kept copy and leaves the file as the kill left it. Copying the kept copy
//     back over the file gives the earlier file byte for byte; once the kept
//     copy is moved away, a run writes the file whole and removes what the
//     killed run left.
//   - Killed while the earlier bytes are being kept: the file is earlier and
//     whole, and the part copy is never offered as its earlier bytes: the
//     next run removes it with the held bytes and writes the file.
TEST(OutputPlacement, ARunKilledDuringTheCopyOfHeldBytesIsFoundByTheNextRun) {
  const std::string earlier = repeated("an earlier watershed file, longer than the new one\n", 10000);
  RunResult good;
  {
    const HeldWatershed fresh(earlier);
    good = fresh.run();
    ASSERT_EQ(good.status, 0) << good.err;
  }
  const std::string& written = good.file("new_shd.r2c");
  const std::string new_bytes = mask_dates(written);
  ASSERT_LT(written.size(), earlier.size());

  struct Step {
    const char* what;
    const char* kind;  // the call that the kill stops
    bool on_the_part;  // of the part copy, else of the file
    bool kept;         // the earlier bytes were kept whole by then
    bool overwritten;  // the new bytes were written over the old ones
  };
  const Step steps[] = {
      {"while the earlier bytes are kept", "fsync", true, false, false},
      {"before the old bytes are overwritten", "fallocate", false, true, false},
      {"after the new bytes are written over the old ones", "ftruncate", false, true, true},
  };
  for (const bool through_a_link : {false, true}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.what) + (through_a_link ? ", through a link" : ""));
      const HeldWatershed w(earlier, through_a_link);
      const std::string kept = w.held(1) + ".zal-kept", part = w.held(1) + ".zal-part", held = w.held(1) + ".zal-tmp";
      const auto killed = w.run(failing({{"ZAL_FAULT_KIND", step.kind},
                                         {"ZAL_FAULT_AT", "1"},
                                         {"ZAL_FAULT_MODE", "kill"},
                                         {"ZAL_FAULT_FILE", step.on_the_part ? "*.zal-part" : w.leaf}}));
      ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
      const std::string left = read_file(w.file);
      if (!step.kept) {
        EXPECT_EQ(w.temporary_files(), (std::set<std::string>{part, held}));
        EXPECT_TRUE(left == earlier);
        const auto next = w.run();
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_TRUE(mask_dates(read_file(w.file)) == new_bytes);
        EXPECT_TRUE(w.temporary_files().empty()) << "the killed run's part copy or held bytes are left";
        continue;
      }
      EXPECT_EQ(w.temporary_files(), (std::set<std::string>{kept, held}));
      EXPECT_TRUE(read_file(kept) == earlier);
      if (step.overwritten) {
        // New bytes at its head, the old ones after them.
        EXPECT_EQ(left.size(), earlier.size());
        EXPECT_TRUE(mask_dates(left.substr(0, written.size())) == new_bytes);
        EXPECT_TRUE(left.substr(written.size()) == earlier.substr(written.size()));
      } else {
        EXPECT_TRUE(left == earlier);
      }

      const std::string stop = "cannot write new_shd.r2c: a run that ended while it copied new bytes into it left its "
                               "earlier bytes in " + kept + ", so it may hold old and new bytes mixed; it is left as "
                               "it is: copy the kept bytes back over it if they are needed, then move the kept copy "
                               "away and run again";
      // By a copy, as before; by a rename, once a temporary fits beside it.
      for (const bool renamed : {false, true}) {
        if (renamed) fs::remove_all(w.blocker);
        const auto next = w.run();
        EXPECT_EQ(next.status, 1) << next.err;
        EXPECT_EQ(next.err, stop + "\n");
        EXPECT_EQ(next.lines().back(), stop);
        EXPECT_TRUE(read_file(w.file) == left);
        EXPECT_EQ(w.temporary_files(), (std::set<std::string>{kept, held}));
      }

      testing_zal::write_text(w.file, read_file(kept));
      EXPECT_TRUE(read_file(w.file) == earlier) << "the kept copy does not give the earlier file back";
      fs::rename(kept, w.dir.path() / "kept-copy");
      const auto after = w.run();
      EXPECT_EQ(after.status, 0) << after.err;
      EXPECT_TRUE(mask_dates(read_file(w.file)) == new_bytes);
      EXPECT_TRUE(w.temporary_files().empty()) << "the killed run's held bytes are left";
    }
  }

  // Killed while the new bytes wait, before any copy: the next run removes
  // them and writes the file.
  const HeldWatershed w(earlier);
  const auto killed = run_zal({.input = repeated("\n", 20),
                               .env = {{"TMPDIR", w.temporaries}},
                               .signal = SIGKILL,
                               .signal_when = "and accept responsibility  y/n",
                               .folder = w.folder});
  ASSERT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(w.temporary_files(), std::set<std::string>{w.held(1) + ".zal-tmp"});
  const auto next = w.run();
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(mask_dates(next.file("new_shd.r2c")) == new_bytes);
  EXPECT_TRUE(w.temporary_files().empty()) << "the killed run's held bytes are left";
}

// The same for a watershed file with a second name, whose earlier bytes are
// kept beside it during the copy: killed while they are kept, the next run
// removes the part copy and writes the file; killed once they are kept whole,
// the next run stops at the watershed file's open naming the kept copy, which
// gives the earlier file back under both names.
// The copy into a hard-linked watershed file says what happened to it. A
// part copy put beside the file while the run waits at the question on
// negative slopes is in the way of the copy: the run stops without a word of
// a full disk, which it did not meet, and the file keeps its earlier bytes.
// A kept copy that cannot be removed once the copy is complete is named as no
// longer needed: the file is whole new under both names.
TEST(OutputPlacement, TheCopyIntoAHardLinkedFileSaysWhatHappened) {
  const std::string earlier = "an earlier watershed file\n";
  const std::string in_the_way = "a part copy another run is making\n";
  RunSpec spec{.fixture = kDemo,
               .files = {{"demo.map", map_with_a_negative_slope()}, {"new_shd.r2c", earlier}},
               .input = repeated("\n", 20),
               .signal_when = "and accept responsibility  y/n",
               .hard_links = {{"kept.r2c", "new_shd.r2c"}},
               .when_shown =
                   [&](const std::string& folder) {
                     testing_zal::write_text(folder + "/new_shd.r2c.zal-part", in_the_way);
                   },
               .input_after = repeated("y\n", 20),
               .time_limit_seconds = kHangSeconds};
  const auto stopped = run_zal(spec);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err,
            "new_shd.r2c.zal-part is in the way of the copy of the earlier bytes of new_shd.r2c: another run may be "
            "making it; remove it when no run is writing in its folder\n"
            "error writing file new_shd.r2c: its new bytes could not be put in place\n");
  EXPECT_TRUE(stopped.file("new_shd.r2c") == earlier && stopped.file("kept.r2c") == earlier);
  EXPECT_EQ(stopped.file("new_shd.r2c.zal-part"), in_the_way);

  spec.when_shown = [](const std::string&) {};
  spec.env = failing({{"ZAL_FAULT_KIND", "unlink"}, {"ZAL_FAULT_AT", "1"}, {"ZAL_FAULT_FILE", "new_shd.r2c.zal-kept"}});
  const auto kept = run_zal(spec);
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err,
            "new_shd.r2c.zal-kept could not be removed: Input/output error; it is no longer needed, new_shd.r2c holds "
            "its whole new bytes: remove it\n");
  EXPECT_TRUE(kept.file("new_shd.r2c") != earlier && kept.file("kept.r2c") == kept.file("new_shd.r2c"));
  EXPECT_EQ(kept.file("new_shd.r2c.zal-kept"), earlier);
}

// A run whose kept copies cannot be removed after complete copies names each
// as no longer needed. The next run names every one of them in a single stop
// before its first output, so that once each is moved away the run after it
// completes.
TEST(OutputPlacement, OneStopNamesEveryKeptCopyOfTheRunsOutputs) {
  const std::string earlier = "an earlier file\n";
  const std::vector<std::string> outputs = {"new_format.shd", "old_format.shd", "new_shd.r2c", "wfo_spec.new"};
  testing_zal::InTempDir dir;
  const std::string folder = dir.path().string();
  RunSpec spec{.fixture = kDemo,
               .env = failing({{"ZAL_FAULT_KIND", "unlink"},
                               {"ZAL_FAULT_AT", "1"},
                               {"ZAL_FAULT_MODE", "onwards"},
                               {"ZAL_FAULT_FILE", "*kept"}}),
               .folder = folder,
               .time_limit_seconds = kHangSeconds};
  for (const std::string& output : outputs) {
    spec.files[output] = earlier;
    spec.hard_links["other-" + output] = output;
  }
  const auto first = run_zal(spec);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string kept_list;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const std::string& output = outputs[k];
    EXPECT_NE(first.err.find(output + ".zal-kept could not be removed: Input/output error; it is no longer needed"),
              std::string::npos)
        << first.err;
    EXPECT_TRUE(first.file(output + ".zal-kept") == earlier) << output;
    kept_list += std::string(k == 0 ? "" : k + 1 == outputs.size() ? " and " : ", ") + output + ".zal-kept for " + output;
  }

  const std::string stop =
      "cannot write new_format.shd, old_format.shd, new_shd.r2c and wfo_spec.new: runs that ended while they copied "
      "new bytes into them left their earlier bytes in 4 kept copies, " +
      kept_list +
      ", so each file may hold old and new bytes mixed; each is left as it is: copy the kept bytes back over it if "
      "they are needed, then move the kept copy away; then run again";
  const auto before = folder_state(folder);
  const auto next = run_zal({.folder = folder, .time_limit_seconds = kHangSeconds});
  EXPECT_EQ(next.status, 1) << next.err;
  EXPECT_EQ(next.err, stop + "\n");
  EXPECT_EQ(next.lines().back(), stop);
  EXPECT_TRUE(folder_state(folder) == before) << "the folder changed";

  for (const std::string& output : outputs) fs::rename(folder + "/" + output + ".zal-kept", folder + "/moved-" + output);
  const auto after = run_zal({.folder = folder, .time_limit_seconds = kHangSeconds});
  EXPECT_EQ(after.status, 0) << after.err;
  for (const std::string& output : outputs)
    EXPECT_TRUE(mask_dates(after.file(output)) == mask_dates(first.file(output))) << output;
}

TEST(OutputPlacement, ARunKilledDuringTheCopyIntoAHardLinkedFileIsFoundByTheNextRun) {
  const std::string earlier = repeated("an earlier watershed file, longer than the new one\n", 10000);
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string new_bytes = mask_dates(good.file("new_shd.r2c"));
  struct Step {
    const char* what;
    const char* kind;  // the call that the kill stops
    const char* file;  // on this file
    bool kept;         // the earlier bytes were kept whole by then
  };
  const Step steps[] = {
      {"while the earlier bytes are kept", "fsync", "new_shd.r2c.zal-part", false},
      {"once they are kept", "fallocate", "new_shd.r2c", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    testing_zal::InTempDir dir;
    const std::string folder = dir.path().string();
    const auto killed = run_zal({.fixture = kDemo,
                                 .files = {{"new_shd.r2c", earlier}},
                                 .env = failing({{"ZAL_FAULT_KIND", step.kind},
                                                 {"ZAL_FAULT_AT", "1"},
                                                 {"ZAL_FAULT_MODE", "kill"},
                                                 {"ZAL_FAULT_FILE", step.file}}),
                                 .hard_links = {{"second.r2c", "new_shd.r2c"}},
                                 .folder = folder,
                                 .time_limit_seconds = kHangSeconds});
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    EXPECT_TRUE(killed.file("new_shd.r2c") == earlier);
    EXPECT_EQ(killed.has("new_shd.r2c.zal-part"), !step.kept);
    EXPECT_EQ(killed.has("new_shd.r2c.zal-kept"), step.kept);
    if (step.kept) {
      EXPECT_TRUE(killed.file("new_shd.r2c.zal-kept") == earlier);
      const std::string stop = "cannot write new_shd.r2c: a run that ended while it copied new bytes into it left its "
                               "earlier bytes in new_shd.r2c.zal-kept, so it may hold old and new bytes mixed; it is "
                               "left as it is: copy the kept bytes back over it if they are needed, then move the "
                               "kept copy away and run again";
      const auto next = run_zal({.folder = folder, .time_limit_seconds = kHangSeconds});
      EXPECT_EQ(next.status, 1) << next.err;
      EXPECT_EQ(next.err, stop + "\n");
      EXPECT_TRUE(next.file("new_shd.r2c") == earlier && next.file("second.r2c") == earlier);
      testing_zal::write_text(folder + "/new_shd.r2c", read_file(folder + "/new_shd.r2c.zal-kept"));
      EXPECT_TRUE(read_file(folder + "/second.r2c") == earlier) << "the kept copy does not give the earlier file back";
      fs::rename(folder + "/new_shd.r2c.zal-kept", folder + "/moved-away.r2c");
    }
    const auto after = run_zal({.folder = folder, .time_limit_seconds = kHangSeconds});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(mask_dates(after.file("new_shd.r2c")) == new_bytes);
    EXPECT_TRUE(after.file("second.r2c") == after.file("new_shd.r2c"));
    EXPECT_FALSE(leaves_a_temporary(after) || after.has("new_shd.r2c.zal-part") || after.has("new_shd.r2c.zal-kept"));
  }
}

// The three names of a file's held bytes (new bytes, part copy, kept copy)
// take one k: a k at any of whose names something stands that is not a
// killed run's leftover (another process's folder, a link, a FIFO: nothing
// the run removes, and no kept copy) is passed over for the next. A TMPDIR set
// but empty is /tmp.
TEST(OutputPlacement, HeldBytesPassOverATakenNameAndAnEmptyTmpdirIsTmp) {
  const std::string earlier = "an earlier watershed file\n";
  const std::string why =
      "the name of its temporary, new_shd.r2c.zal-tmp, is taken by a file that cannot be removed: Directory not empty";
  struct Case {
    const char* what;
    const char* ending;  // of the taken name, at k = 1
    void (*take)(const std::string& name);
  };
  const auto folder_with_a_file = [](const std::string& name) {
    fs::create_directory(name);
    testing_zal::write_text(name + "/x", "another process's\n");
  };
  const auto link = [](const std::string& name) { fs::create_symlink("/nowhere", name); };
  const auto fifo = [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); };
  const Case cases[] = {
      {"a folder at the name of the new bytes", ".zal-tmp", folder_with_a_file},
      {"a folder at the part copy's name", ".zal-part", folder_with_a_file},
      {"a link at the part copy's name", ".zal-part", link},
      {"a link at the kept copy's name", ".zal-kept", link},
      {"a FIFO at the kept copy's name", ".zal-kept", fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HeldWatershed w(earlier);
    const std::string taken = w.held(1) + c.ending;
    c.take(taken);
    const auto r = w.run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "new_shd.r2c was written in place, its new bytes held in " + w.temporaries + " until complete: " +
                         why + "\n");
    EXPECT_NE(r.file("new_shd.r2c"), earlier);
    EXPECT_EQ(w.temporary_files(), std::set<std::string>{taken});
  }
  const HeldWatershed w(earlier);
  const auto r = w.run({{"TMPDIR", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "new_shd.r2c was written in place, its new bytes held in /tmp until complete: " + why + "\n");
  EXPECT_NE(r.file("new_shd.r2c"), earlier);
  EXPECT_FALSE(fs::exists("/tmp/" + fs::path(w.held(1)).filename().string() + ".zal-tmp"));
}

// A write that fails says the system's reason on standard error, before the
// stop text, wherever the bytes were going: here a temporary in the system's
// temporary folder, under a file size limit (the run log is cut short too).
const std::string kWriteStop = "error writing file new_shd.r2c: the disk may be full or the file not writable\n";

TEST(OutputPlacement, AFailedWriteOfBytesHeldInTheTemporaryFolderSaysTheSystemsReason) {
  const HeldWatershed w("an earlier watershed file\n");
  const auto clean = w.run();
  ASSERT_EQ(clean.status, 0) << clean.err;
  // The listings fit; the watershed file, larger, does not.
  const std::size_t limit =
      std::max(clean.file("new_format.shd").size(), clean.file("old_format.shd").size()) + 1024;
  ASSERT_LT(limit, clean.file("new_shd.r2c").size());
  testing_zal::write_text(w.folder + "/new_shd.r2c", "an earlier watershed file\n");
  const auto r = run_zal({.input = repeated("y\n", 100),
                          .file_size_limit = limit,
                          .env = {{"TMPDIR", w.temporaries}},
                          .folder = w.folder,
                          .time_limit_seconds = kHangSeconds});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zal_info.txt could not be written: File too large\nthe new bytes of new_shd.r2c could not be "
                   "held in " + w.held(1) + ".zal-tmp: File too large\n" + kWriteStop);
  EXPECT_EQ(r.file("new_shd.r2c"), "an earlier watershed file\n");
  EXPECT_TRUE(w.temporary_files().empty());
}

// The same for a temporary beside the file on a disk that filled at the
// question on negative slopes.
TEST(OutputPlacement, AFullDiskSaysTheSystemsReason) {
  if (!testing_zal::small_disks_available()) GTEST_SKIP() << "a small disk needs root and a mount namespace";
  const auto fill_the_disk = [](const std::string& folder) {
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(disk.f_bavail * disk.f_frsize)), 0);
    ::close(fd);
  };
  RunSpec spec{.fixture = kDemo,
               .input = repeated("\n", 20),
               .signal_when = "and accept responsibility  y/n",
               .when_shown = fill_the_disk,
               .input_after = "y\n",
               .disk_bytes = 8 << 20};
  spec.files["demo.map"] = map_with_a_negative_slope();
  spec.files["new_shd.r2c"] = "an earlier watershed file\n";
  const auto r = run_zal(spec);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("new_shd.r2c could not be written to its temporary new_shd.r2c.zal-tmp: No space left "
                              "on device\n" + kWriteStop))
      << r.err;
  EXPECT_NE(r.err.find("zal_info.txt could not be written: No space left on device\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.file("new_shd.r2c"), "an earlier watershed file\n");
  EXPECT_FALSE(leaves_a_temporary(r));
}

// A file system that keeps no modes (a FAT image through a FUSE driver)
// answers every mode change "not implemented" or "not supported": the run
// goes on and writes every output as anywhere else. A change refused on a
// file system that keeps modes still stops the run at its first output.
TEST(OutputPlacement, AFileSystemThatKeepsNoModesTakesEveryOutput) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  // New outputs, and outputs that replace those of an earlier run.
  for (const bool replaced : {false, true}) {
    for (const int error : {ENOSYS, EOPNOTSUPP}) {
      SCOPED_TRACE(std::string(strerror(error)) + (replaced ? ", replaced outputs" : ", new outputs"));
      const auto r = run_zal({.fixture = kDemo,
                              .files = replaced ? good.files : std::map<std::string, std::string>{},
                              .env = failing({{"ZAL_FAULT_KIND", "fchmod"},
                                              {"ZAL_FAULT_AT", "1"},
                                              {"ZAL_FAULT_MODE", "onwards"},
                                              {"ZAL_FAULT_ERRNO", std::to_string(error)}})});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      expect_the_outputs_of(r, good);
    }
  }
  const auto r = run_zal({.fixture = kDemo,
                          .env = failing({{"ZAL_FAULT_KIND", "fchmod"},
                                          {"ZAL_FAULT_AT", "1"},
                                          {"ZAL_FAULT_MODE", "onwards"},
                                          {"ZAL_FAULT_ERRNO", std::to_string(EPERM)}})});
  const std::string stop = "cannot write new_format.shd: its temporary new_format.shd.zal-tmp could not be given the "
                           "mode of a new file: Operation not permitted";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stop + "\n");
  EXPECT_EQ(r.lines().back(), stop);
  EXPECT_EQ(names_of(r), (std::set<std::string>{"demo.map", "zal_responses.txt"}));
}

TEST(OutputPlacement, NormalEndingsPutEveryOutputInPlace) {
  struct Case {
    std::string fixture;
    std::set<std::string> inputs_and_outputs;  // besides the outputs of every run
    const char* ending;
  };
  const Case cases[] = {
      {kDemo, {"demo.map", "1D_reach_locations.xyz"}, " Normal ending"},
      {kFixtures + "/nca_dem",
       {"basin.map", "nca.r2s", "dem.r2s", "nca.xyz", "elv_means.r2c", "elv_max.r2c", "1D_reach_locations.xyz"},
       " Normal ending"},
      // The reach list is opened and left open by the early ending.
      {kFixtures + "/two_receiving_cells", {"demo.map", "1D_reach_locations.xyz"}, "Normal ending @ 3807"},
  };
  for (const Case& c : cases) {
    const auto r = run_zal({.fixture = c.fixture});
    ASSERT_EQ(r.status, 0) << c.fixture << "\n" << r.err;
    EXPECT_EQ(r.lines().back(), c.ending) << c.fixture;
    std::set<std::string> expected{"zal_responses.txt", "new_shd.r2c", "new_format.shd", "old_format.shd",
                                   "wfo_spec.new",      "new.pdl",     "zal_info.txt"};
    expected.insert(c.inputs_and_outputs.begin(), c.inputs_and_outputs.end());
    EXPECT_EQ(names_of(r), expected) << c.fixture;
  }
}

TEST(OutputPlacement, AnOutputOnAnInputOrOnAnotherOutputStopsBeforeItIsOpened) {
  const std::string map = read_file(kDemo + "/demo.map");
  const std::string par = read_file(kFixtures + "/params/demo.csv");
  const std::string nca_dem = kFixtures + "/nca_dem";
  // Every class of the demo map kept as it is.
  const std::string classes = "legend,2\na,b,old,new,name\n"
                              "x,y,1,1,one\nx,y,2,2,two\nx,y,3,3,three\nx,y,4,4,four\nx,y,5,5,five\n";
  struct Case {
    const char* what;
    RunSpec spec;
    std::string stop;
    std::string kept;  // a file that must keep its bytes, through any link
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"the map named as a listing",
       {.fixture = kDemo,
        .files = {{"new_format.shd", map}, {"zal_responses.txt", demo_responses_with("map_file_name", "new_format.shd")}}},
       "cannot write new_format.shd: it is the same file as new_format.shd, an input of this run",
       "new_format.shd",
       map},
      {"the map named as the other listing",
       {.fixture = kDemo,
        .files = {{"old_format.shd", map}, {"zal_responses.txt", demo_responses_with("map_file_name", "old_format.shd")}}},
       "cannot write old_format.shd: it is the same file as old_format.shd, an input of this run",
       "old_format.shd",
       map},
      {"the map named as the run log",
       {.fixture = kDemo,
        .files = {{"zal_info.txt", map}, {"zal_responses.txt", demo_responses_with("map_file_name", "zal_info.txt")}}},
       "cannot write zal_info.txt: it is the same file as zal_info.txt, an input of this run",
       "zal_info.txt",
       map},
      {"the parameter file behind the channel grid's name",
       {.fixture = kDemo,
        .files = {{"demo.csv", par}, {"zal_responses.txt", demo_responses_with("par_file_name", "demo.csv")}},
        .symlinks = {{"new_ch_par.r2c", "demo.csv"}}},
       "cannot write new_ch_par.r2c: it is the same file as demo.csv, an input of this run",
       "demo.csv",
       par},
      {"the class table behind the template's name",
       {.fixture = kDemo, .files = {{"class_combine.csv", classes}}, .symlinks = {{"wfo_spec.new", "class_combine.csv"}}},
       "cannot write wfo_spec.new: it is the same file as class_combine.csv, an input of this run",
       "class_combine.csv",
       classes},
      {"the elevation raster behind the mean elevation grid's name",
       {.fixture = nca_dem, .symlinks = {{"elv_means.r2c", "dem.r2s"}}},
       "cannot write elv_means.r2c: it is the same file as dem.r2s, an input of this run",
       "dem.r2s",
       read_file(nca_dem + "/dem.r2s")},
      {"one listing a link to the other",
       {.fixture = kDemo, .files = {{"new_format.shd", "an earlier listing\n"}}, .symlinks = {{"old_format.shd", "new_format.shd"}}},
       "cannot write old_format.shd: it is the same file as new_format.shd, which this run is writing",
       "new_format.shd",
       "an earlier listing\n"},
      // The answers read from zal_responses.txt make it an input like the map.
      {"the responses file read as a hard link of the watershed file",
       {.fixture = kDemo, .hard_links = {{"new_shd.r2c", "zal_responses.txt"}}},
       "cannot write new_shd.r2c: it is the same file as zal_responses.txt, an input of this run",
       "zal_responses.txt",
       read_file(kDemo + "/zal_responses.txt")},
      {"the run log a link to the responses file read",
       {.fixture = kDemo, .symlinks = {{"zal_info.txt", "zal_responses.txt"}}},
       "cannot write zal_info.txt: it is the same file as zal_responses.txt, an input of this run",
       "zal_responses.txt",
       read_file(kDemo + "/zal_responses.txt")},
      // Made by the run before the raster is read, the file behind the link is
      // never read as the raster.
      {"the elevation raster a link to a file the run writes first",
       {.fixture = nca_dem, .symlinks = {{"dem.r2s", "nca.xyz"}}},
       "cannot read dem.r2s: it is the same file as nca.xyz, which this run has written",
       "nca.r2s",
       read_file(nca_dem + "/nca.r2s")},
  };
  // Inputs read late in the run under fixed names are known as inputs before
  // the listings, the first outputs, are opened: a listing on one stops at its
  // open, whether a symbolic link (spelled with "./" here) or a hard link
  // leads to it.
  struct LateInput {
    const char* name;
    std::string fixture;
    std::map<std::string, std::string> files;
  };
  const LateInput late_inputs[] = {{"nca.r2s", nca_dem, {}},
                                   {"dem.r2s", nca_dem, {}},
                                   {"class_combine.csv", kDemo, {{"class_combine.csv", classes}}}};
  for (const LateInput& input : late_inputs) {
    const std::string bytes = input.files.empty() ? read_file(input.fixture + "/" + input.name) : classes;
    const std::string stop = std::string(": it is the same file as ") + input.name + ", an input of this run";
    cases.push_back({input.name, {.fixture = input.fixture, .files = input.files, .symlinks = {{"new_format.shd", std::string("./") + input.name}}},
                     "cannot write new_format.shd" + stop, input.name, bytes});
    cases.push_back({input.name, {.fixture = input.fixture, .files = input.files, .hard_links = {{"old_format.shd", input.name}}},
                     "cannot write old_format.shd" + stop, input.name, bytes});
  }
  for (const Case& c : cases) {
    const auto r = run_zal(c.spec);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(r.err, c.stop + "\n") << c.what;
    EXPECT_TRUE(r.has(c.kept) && r.file(c.kept) == c.bytes) << c.what;
    EXPECT_FALSE(leaves_a_temporary(r)) << c.what;
  }
}

// The responses file that the questions write replaces whatever was at its
// name, but never an input named in the answers: where zal_responses.txt is
// the map or the parameter file (a hard or symbolic link, read only to learn
// that the questions must be asked), the run stops before its first byte,
// naming both, and leaves the folder as it was.
TEST(OutputPlacement, TheResponsesFileTheQuestionsWriteIsNoInputNamedInThem) {
  const std::map<std::string, std::string> map{{"demo.map", read_file(kDemo + "/demo.map")}};
  std::map<std::string, std::string> map_and_par = map;
  map_and_par["demo.csv"] = read_file(kFixtures + "/params/demo.csv");
  struct Case {
    const char* what;
    RunSpec spec;   // its files are the inputs, which keep their bytes
    std::string input;  // the input named in the answers that zal_responses.txt is
  };
  const std::string with_map = "\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n\n";
  const std::string with_par = "\ndemo.map\ndemo.csv\nJQ\n0\n0\n0\n0.0001\nn\nn\n\n";
  const Case cases[] = {
      {"a hard link of the map", {.files = map, .input = with_map, .hard_links = {{"zal_responses.txt", "demo.map"}}},
       "demo.map"},
      {"a symbolic link to the map", {.files = map, .input = with_map, .symlinks = {{"zal_responses.txt", "demo.map"}}},
       "demo.map"},
      {"a hard link of the parameter file",
       {.files = map_and_par, .input = with_par, .hard_links = {{"zal_responses.txt", "demo.csv"}}}, "demo.csv"},
  };
  for (const Case& c : cases) {
    const auto r = run_zal(c.spec);
    const std::string stop = "cannot write zal_responses.txt: it is the same file as " + c.input + ", an input of this run";
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(r.err, stop + "\n") << c.what;
    EXPECT_EQ(r.lines().back(), stop) << c.what;
    std::set<std::string> expected;  // a symbolic link is no file of the folder's own
    for (const auto& [name, existing] : c.spec.hard_links) expected.insert(name);
    for (const auto& [name, bytes] : c.spec.files) {
      expected.insert(name);
      EXPECT_TRUE(r.has(name) && r.file(name) == bytes) << c.what << ": " << name;
    }
    EXPECT_EQ(names_of(r), expected) << c.what;
  }
}

// The run deletes the stale outputs new.map and new.shd of older versions;
// a map of either name is no stale output but the input of the run: it stays,
// and the run reads it to the end.
TEST(OutputPlacement, AMapNamedLikeAStaleOutputIsNotDeleted) {
  const std::string map = read_file(kDemo + "/demo.map");
  for (const std::string name : {"new.map", "new.shd"}) {
    const auto r = run_zal(
        {.fixture = kDemo, .files = {{name, map}, {"zal_responses.txt", demo_responses_with("map_file_name", name)}}});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_TRUE(r.has(name) && r.file(name) == map) << name;
    EXPECT_TRUE(r.has("new_shd.r2c")) << name;
  }
}

// The responses file that the questions write, through a link at the name of
// a stale output (new.map or new.shd), is a file of the run: it is never
// deleted as a stale output. The run stops before its first output, naming
// both, and the answers stay where they were written.
TEST(OutputPlacement, TheResponsesFileAtAStaleOutputsNameIsNotDeleted) {
  const std::map<std::string, std::string> map{{"demo.map", read_file(kDemo + "/demo.map")}};
  const std::string answers = "\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n" + repeated("\n", 20);
  const auto good = run_zal({.files = map, .input = answers});
  ASSERT_TRUE(good.has("zal_responses.txt")) << good.err;
  for (const std::string name : {"new.map", "new.shd"}) {
    const auto r = run_zal({.files = map, .input = answers, .symlinks = {{"zal_responses.txt", name}}});
    const std::string stop = "cannot delete " + name +
                             ", an output of older versions: it is the same file as zal_responses.txt, which this "
                             "run has written";
    EXPECT_EQ(r.status, 1) << name << "\n" << r.out;
    EXPECT_EQ(r.err, stop + "\n") << name;
    EXPECT_EQ(r.lines().back(), stop) << name;
    EXPECT_TRUE(r.has(name) && r.file(name) == good.file("zal_responses.txt")) << name;
    EXPECT_EQ(names_of(r), (std::set<std::string>{"demo.map", name})) << name;
  }
}

// The run ended by `signal`, as its earlier action (the default) does. In the
// sanitizer build that action is, for the signals of faults, the sanitizer's
// handler: it ends the run with its report and exit status 1.
void expect_ended_by(const RunResult& r, int signal, const std::string& what) {
#if defined(__SANITIZE_ADDRESS__)
  if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) {
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_NE(r.err.find("AddressSanitizer:DEADLYSIGNAL"), std::string::npos) << what << "\n" << r.err;
    return;
  }
#endif
  EXPECT_EQ(r.signal, signal) << what << ": status " << r.status << "\n" << r.err;
}

TEST(OutputPlacement, EveryEndingSignalRemovesTheTemporariesAndEndsTheRun) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  struct Case {
    std::string what;
    RunSpec spec;
    std::set<std::string> files;  // the files the run leaves
  };
  std::vector<Case> cases;
  // The listings are open at the pause after the map header (the third); the
  // earlier listing has a second name, which must see it whole too.
  for (const int signal : recio::ending_signals()) {
    cases.push_back({std::string(strsignal(signal)) + " at a pause",
                     {.fixture = kDemo,
                      .files = {{"new_format.shd", good.file("new_format.shd")}},
                      .input = "\n\n",
                      .signal = signal,
                      .signal_when = "Is this correct?",
                      .hard_links = {{"earlier.shd", "new_format.shd"}}},
                     {"demo.map", "zal_responses.txt", "new_format.shd", "earlier.shd", "zal_info.txt"}});
  }
  // The watershed file is open at the question; blank lines answer nothing.
  cases.push_back({"SIGTERM while the watershed file is written",
                   {.fixture = kDemo,
                    .files = {{"demo.map", map_with_a_negative_slope()}, {"new_shd.r2c", good.file("new_shd.r2c")}},
                    .input = repeated("\n", 20),
                    .signal = SIGTERM,
                    .signal_when = "and accept responsibility  y/n"},
                   {"demo.map", "zal_responses.txt", "new_shd.r2c", "new_format.shd", "old_format.shd", "zal_info.txt",
                    "fort.39"}});
  for (const Case& c : cases) {
    const auto r = run_zal(c.spec);
    expect_ended_by(r, c.spec.signal, c.what);
    EXPECT_EQ(names_of(r), c.files) << c.what;
    for (const auto& [name, bytes] : c.spec.files) EXPECT_TRUE(r.file(name) == bytes) << c.what << ": " << name;
    for (const auto& [name, to] : c.spec.hard_links) EXPECT_TRUE(r.file(name) == r.file(to)) << c.what << ": " << name;
  }
}

TEST(OutputPlacement, OneRunAtATimeWritesInAFolder) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;

  // A second run while the first waits at a pause, its listings open under
  // their temporary names: it stops at once and touches nothing.
  RunResult second;
  std::string stop;
  const auto first = run_zal({.fixture = kDemo,
                              .input = "\n\n",
                              .signal_when = "Is this correct?",
                              .when_shown = [&](const std::string& folder) {
                                const auto before = folder_state(folder);
                                second = run_zal({.folder = folder});
                                EXPECT_EQ(folder_state(folder), before);
                                EXPECT_TRUE(before.count("new_format.shd.zal-tmp"));
                                stop = "another run is writing in the folder " +
                                       std::filesystem::canonical(folder).string() +
                                       ": one run at a time may work there; wait for it to end";
                              }});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, stop + "\n");
  EXPECT_EQ(second.out, stop + "\n");
  EXPECT_EQ(first.status, 0) << first.err;
  expect_the_outputs_of(first, good);

  // A run killed at that pause leaves its temporaries; the next run in the
  // folder clears them and ends normally.
  testing_zal::InTempDir folder;
  const auto killed = run_zal({.fixture = kDemo,
                               .input = "\n\n",
                               .signal = SIGKILL,
                               .signal_when = "Is this correct?",
                               .folder = folder.path().string()});
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_TRUE(leaves_a_temporary(killed));
  const auto next = run_zal({.folder = folder.path().string()});
  EXPECT_EQ(next.status, 0) << next.err;
  expect_the_outputs_of(next, good);
}

// A signal the run was started with ignored (as by nohup, or for a job in the
// background) is meant for others: the run goes on and puts every output in
// place.
TEST(OutputPlacement, ASignalTheRunWasStartedIgnoringLeavesItsOutputsAlone) {
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  const auto r = run_zal(
      {.fixture = kDemo, .input = "\n\n", .signal = SIGINT, .signal_when = "Is this correct?", .ignored_signals = {SIGINT}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines().back(), " Normal ending");
  expect_the_outputs_of(r, good);
}

// Each ending signal takes its own earlier action again to end the run: with
// every other one ignored from the start, the one sent still ends it.
TEST(OutputPlacement, ASignalEndsTheRunThoughTheOthersWereStartedIgnored) {
  const std::span<const int> ending = recio::ending_signals();
  for (const int signal : ending) {
    std::vector<int> others;
    std::copy_if(ending.begin(), ending.end(), std::back_inserter(others), [&](int s) { return s != signal; });
    const auto r = run_zal({.fixture = kDemo,
                            .input = "\n\n",
                            .signal = signal,
                            .signal_when = "Is this correct?",
                            .ignored_signals = others,
                            .time_limit_seconds = kHangSeconds});
    expect_ended_by(r, signal, strsignal(signal));
    EXPECT_EQ(names_of(r), (std::set<std::string>{"demo.map", "zal_responses.txt", "zal_info.txt"}))
        << strsignal(signal);
  }
}

}  // namespace
