// Channels: files by number, fort.N for a channel never opened by name;
// outputs under temporary names, links, owners, and files the run shares.
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "io/channels.hpp"
#include "io/stop.hpp"
#include "support/failing_calls.h"
#include "support/harness.hpp"
#include "support/image_folder.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::write_text;
namespace fs = std::filesystem;

// The names of the files in a folder.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A folder with content at the temporary name of `name`, which no run may
// remove: no temporary beside the file can replace it.
void block_temporary(const std::string& name) {
  fs::create_directory(name + ".zal-tmp");
  write_text(name + ".zal-tmp/x", "x\n");
}

// TMPDIR set to `folder` while this lives.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& folder) {
    if (const char* now = std::getenv("TMPDIR")) before_ = now;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (before_)
      ::setenv("TMPDIR", before_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(Channels, NamedFilesAreReplacedAndClosed) {
  InTempDir tmp;
  { std::ofstream("log.txt") << "stale\n"; }
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(51, "log.txt"));
  ch.write(51, "first");
  ch.write(51, "");
  ch.write_raw(51, "a\nb\n");
  ch.close(51);
  EXPECT_FALSE(ch.is_open(51));
  EXPECT_EQ(read_file("log.txt"), "first\n\na\nb\n");
}

TEST(Channels, UnopenedChannelWritesToFortFileTruncatedOnce) {
  InTempDir tmp;
  { std::ofstream("fort.39") << "from an earlier run\n"; }
  {
    recio::Channels ch;
    ch.write(39, "one");
    ch.write(39, "two");
    EXPECT_EQ(ch.name(39), "fort.39");
    EXPECT_EQ(ch.close_all(), "");
  }
  EXPECT_EQ(read_file("fort.39"), "one\ntwo\n");
}

// The user id a modeller's run has when the tests run as root.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Runs `check` where file permissions bind as they bind a modeller: in a child
// process under another user id when the tests run as root (root may write any
// file), in this process otherwise. The working folder is opened to that user.
void as_a_user(const std::function<void()>& check) {
  if (::geteuid() != 0) {
    check();
    return;
  }
  fs::permissions(fs::current_path(), fs::perms::all);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
    check();
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check under user id " << kOtherUser
                                                              << " failed (wait status " << status << ")";
}

TEST(Channels, OpenFailureIsReportedNotHidden) {
  InTempDir tmp;
  fs::create_directory("new_shd.r2c");
  write_text("locked.r2c", "kept\n");
  fs::permissions("locked.r2c", fs::perms::owner_read);
  as_a_user([] {
    for (const auto placement : {recio::Placement::when_complete, recio::Placement::in_place}) {
      recio::Channels ch;
      EXPECT_FALSE(ch.open_write(41, "no/such/folder/new_shd.r2c", placement));
      EXPECT_FALSE(ch.open_write(41, "new_shd.r2c", placement));
      EXPECT_FALSE(ch.open_write(41, "", placement));
      EXPECT_FALSE(ch.open_write(41, "locked.r2c", placement));
      EXPECT_FALSE(ch.is_open(41));
    }
  });
  EXPECT_EQ(files_in(tmp.path()), (std::set<std::string>{"new_shd.r2c", "locked.r2c"}));
  EXPECT_EQ(read_file("locked.r2c"), "kept\n");
}

TEST(Channels, ATemporaryThatCannotBeRemovedIsNamed) {
  InTempDir tmp;
  as_a_user([] {
    fs::create_directory("sub");
    std::ostringstream notices;
    {
      recio::Channels ch(notices);
      ASSERT_TRUE(ch.open_write(41, "sub/out.r2c"));
      ch.write(41, "half a file");
      fs::permissions("sub", fs::perms::owner_read | fs::perms::owner_exec);  // takes no removal now
      EXPECT_EQ(ch.close_all(recio::RunEnd::stopped), "");
    }
    fs::permissions("sub", fs::perms::owner_all);
    EXPECT_EQ(notices.str(), "sub/out.r2c.zal-tmp could not be removed: Permission denied\n");
    EXPECT_EQ(files_in("sub"), std::set<std::string>{"out.r2c.zal-tmp"});
  });
}

TEST(Channels, OutputsReplaceTheOldFileOnlyWhenClosedComplete) {
  struct Case {
    const char* how;
    void (*end)(recio::Channels&);
    const char* left;
  };
  const Case cases[] = {
      {"close", [](recio::Channels& ch) { ch.close(41); }, "new\n"},
      {"complete run", [](recio::Channels& ch) { EXPECT_EQ(ch.close_all(recio::RunEnd::complete), ""); }, "new\n"},
      {"stopped run", [](recio::Channels& ch) { EXPECT_EQ(ch.close_all(recio::RunEnd::stopped), ""); },
       "an older and longer file\n"},
      {"abandoned channels", [](recio::Channels&) {}, "an older and longer file\n"},
  };
  // A second hard link to the old file sees the new bytes too: they are put
  // into the file itself.
  for (const bool linked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(linked ? "with a second hard link" : "with one name");
      InTempDir tmp;
      // Longer than the new file: nothing of it may stay behind the new bytes.
      write_text("new_shd.r2c", "an older and longer file\n");
      std::set<std::string> names{"new_shd.r2c"};
      if (linked) {
        fs::create_hard_link("new_shd.r2c", "kept.r2c");
        names.insert("kept.r2c");
      }
      {
        recio::Channels ch;
        ASSERT_TRUE(ch.open_write(41, "new_shd.r2c"));
        ch.write(41, "new");
        EXPECT_EQ(read_file("new_shd.r2c"), "an older and longer file\n") << c.how;
        c.end(ch);
      }
      for (const std::string& name : names) EXPECT_EQ(read_file(name), c.left) << c.how << ": " << name;
      EXPECT_TRUE(!linked || fs::equivalent("new_shd.r2c", "kept.r2c")) << c.how;
      EXPECT_EQ(files_in(tmp.path()), names) << c.how;
    }
  }
}

TEST(Channels, AStopKeepsTheFilesWrittenInPlace) {
  InTempDir tmp;
  {
    recio::Channels ch;
    ASSERT_TRUE(ch.open_write(51, "zal_info.txt", recio::Placement::in_place));
    ch.write(51, "why the run stopped");
    ch.write(39, "a drainage error");
    ASSERT_TRUE(ch.open_write(41, "new_shd.r2c"));
    ch.write(41, "half a file");
    EXPECT_EQ(ch.close_all(recio::RunEnd::stopped), "");
  }
  EXPECT_EQ(files_in(tmp.path()), (std::set<std::string>{"zal_info.txt", "fort.39"}));
  EXPECT_EQ(read_file("zal_info.txt"), "why the run stopped\n");
  EXPECT_EQ(read_file("fort.39"), "a drainage error\n");
}

TEST(Channels, OutputsStayInTheirFolderAndBehindTheirLink) {
  InTempDir tmp;
  fs::create_directories("basin/real");
  write_text("basin/real/out.r2c", "old\n");
  fs::permissions("basin/real/out.r2c", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/out.r2c", "basin/out.r2c");
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(95, "basin/new.par"));
  ASSERT_TRUE(ch.open_write(41, "basin/out.r2c"));
  ch.write(95, "par");
  ch.write(41, "r2c");
  EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"basin"});
  ch.close(95);
  ch.close(41);
  EXPECT_EQ(read_file("basin/new.par"), "par\n");
  EXPECT_TRUE(fs::is_symlink("basin/out.r2c"));
  EXPECT_EQ(read_file("basin/real/out.r2c"), "r2c\n");
  EXPECT_EQ(fs::status("basin/real/out.r2c").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(files_in("basin"), (std::set<std::string>{"new.par", "out.r2c", "real"}));
  EXPECT_EQ(files_in("basin/real"), std::set<std::string>{"out.r2c"});
}

// Each relative link is followed from its own folder: a -> sub/b -> c leads
// to sub/c, not to a stray c beside a.
TEST(Channels, AChainOfRelativeLinksIsFollowedFromEachLinksFolder) {
  InTempDir tmp;
  fs::create_directory("sub");
  write_text("sub/c", "old\n");
  fs::create_symlink("sub/b", "a");
  fs::create_symlink("c", "sub/b");
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "a"));
  ch.write(41, "new");
  ch.close(41);
  EXPECT_EQ(read_file("sub/c"), "new\n");
  EXPECT_EQ(files_in(tmp.path()), (std::set<std::string>{"a", "sub"}));
  EXPECT_EQ(files_in("sub"), (std::set<std::string>{"b", "c"}));
  EXPECT_TRUE(fs::is_symlink("a") && fs::is_symlink("sub/b"));
}

// Writes "new" as the whole of the output `name`, as a run does.
void write_new(const std::string& name) {
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, name));
  ch.write(41, "new");
  ch.close(41);
}

TEST(Channels, AReplacedOutputKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr gid_t kThirdGroup = 65533;  // not the user's: owner and group must not trade places
  InTempDir tmp;
  write_text("new_shd.r2c", "old\n");
  ASSERT_EQ(::chown("new_shd.r2c", kOtherUser, kThirdGroup), 0);
  // setuid, setgid and sticky with the permissions: a change of owner clears
  // the first two, so they must be set after it.
  ASSERT_EQ(::chmod("new_shd.r2c", 07640), 0);
  write_new("new_shd.r2c");
  struct stat st {};
  ASSERT_EQ(::stat("new_shd.r2c", &st), 0);
  EXPECT_EQ(read_file("new_shd.r2c"), "new\n");
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_gid, kThirdGroup);
  EXPECT_EQ(st.st_mode & 07777, 07640u);
}

// Runs `check` in a child process whose effective capabilities lack
// `capability`, as root's or any user's: an ordinary user has none to lose.
void without_capability(int capability, const std::function<void()>& check) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0) ::_exit(2);
    caps[capability / 32].effective &= ~(1u << (capability % 32));
    if (::syscall(SYS_capset, &header, caps) != 0) ::_exit(2);
    check();
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// A write by a process without the right to keep them (CAP_FSETID, which an
// ordinary user lacks) clears a file's setuid and setgid bits. A replaced
// output owned by the run's user gets its whole mode again after its last
// byte, whether its temporary is renamed over it or, for a file with another
// hard link, its bytes are copied into it.
TEST(Channels, AReplacedOutputKeepsItsSetuidAndSetgidBits) {
  InTempDir temporaries;  // the temporary folder
  InTempDir tmp;
  const ScopedTmpdir tmpdir(temporaries.path().string());
  enum class Way { renamed, hard_linked, held };
  for (const mode_t mode : {04764, 02774, 06750, 04755}) {
    for (const Way way : {Way::renamed, Way::hard_linked, Way::held}) {
      SCOPED_TRACE(testing::Message() << "mode " << std::oct << mode
                                      << (way == Way::hard_linked ? ", with another hard link"
                                          : way == Way::held      ? ", held in the temporary folder"
                                                                  : ""));
      write_text("new_shd.r2c", "old\n");
      ASSERT_EQ(::chmod("new_shd.r2c", mode), 0);
      if (way == Way::hard_linked) fs::create_hard_link("new_shd.r2c", "other.r2c");
      if (way == Way::held) block_temporary("new_shd.r2c");
      without_capability(CAP_FSETID, [] { write_new("new_shd.r2c"); });
      struct stat st {};
      ASSERT_EQ(::stat("new_shd.r2c", &st), 0);
      EXPECT_EQ(read_file("new_shd.r2c"), "new\n");
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_TRUE(fs::is_empty(temporaries.path()));
      fs::remove("new_shd.r2c");
      fs::remove("other.r2c");
      fs::remove_all("new_shd.r2c.zal-tmp");
    }
  }
}

// A temporary that cannot be given the mode of the file it replaces would be
// put in place more open than that file: the run stops at its open and
// removes it. Root without the right to change the mode of a file it does
// not own meets this once the temporary is given to the old file's owner.
TEST(Channels, ATemporaryWhoseModeCannotBeSetStopsTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a temporary to another user";
  InTempDir tmp;
  write_text("new_shd.r2c", "old\n");
  ASSERT_EQ(::chown("new_shd.r2c", kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod("new_shd.r2c", 0640), 0);
  without_capability(CAP_FOWNER, [] {
    recio::Channels ch;
    EXPECT_EQ(testing_zal::stop_text([&] { ch.open_write(41, "new_shd.r2c"); }),
              "cannot write new_shd.r2c: its temporary new_shd.r2c.zal-tmp could not be given the mode of the file "
              "it replaces: Operation not permitted");
    EXPECT_FALSE(ch.is_open(41));
  });
  EXPECT_EQ(read_file("new_shd.r2c"), "old\n");
  EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"new_shd.r2c"});
}

TEST(Channels, WhateverStandsAtTheTemporaryNameIsNeitherFollowedNorKept) {
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  struct Case {
    const char* what;
    void (*make)();
    std::set<std::string> left;  // besides out.r2c and victim.txt
  };
  const Case cases[] = {
      {"a symbolic link to another file", [] { fs::create_symlink("victim.txt", "out.r2c.zal-tmp"); }, {}},
      {"a symbolic link to no file", [] { fs::create_symlink("made.txt", "out.r2c.zal-tmp"); }, {}},
      {"a read-only half file of a killed run",
       [] {
         write_text("out.r2c.zal-tmp", "half");
         fs::permissions("out.r2c.zal-tmp", fs::perms::owner_read);
       },
       {}},
      {"an empty folder", [] { fs::create_directory("out.r2c.zal-tmp"); }, {}},
      // It cannot be removed: the output is written in place.
      {"a folder holding a file",
       [] {
         fs::create_directory("out.r2c.zal-tmp");
         write_text("out.r2c.zal-tmp/mine.txt", "mine\n");
       },
       {"out.r2c.zal-tmp"}},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    write_text("victim.txt", "precious\n");
    c.make();
    {
      recio::Channels ch;
      ASSERT_TRUE(ch.open_write(41, "out.r2c")) << c.what;
      ch.write(41, "new");
      ch.close(41);
    }
    EXPECT_FALSE(fs::is_symlink("out.r2c")) << c.what;
    EXPECT_EQ(read_file("out.r2c"), "new\n") << c.what;
    EXPECT_EQ(static_cast<mode_t>(fs::status("out.r2c").permissions()), 0666 & ~umask_now) << c.what;
    EXPECT_EQ(read_file("victim.txt"), "precious\n") << c.what;
    std::set<std::string> left{"out.r2c", "victim.txt"};
    left.insert(c.left.begin(), c.left.end());
    EXPECT_EQ(files_in(tmp.path()), left) << c.what;
    if (c.left.count("out.r2c.zal-tmp")) {
      EXPECT_EQ(read_file("out.r2c.zal-tmp/mine.txt"), "mine\n");
      EXPECT_EQ(files_in("out.r2c.zal-tmp"), std::set<std::string>{"mine.txt"});
    }
  }
}

// Every file of the folder with its bytes; a link shows where it leads.
std::map<std::string, std::string> folder_state() {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) state[name] = "-> " + fs::read_symlink(e.path()).string();
    if (e.is_regular_file()) state[name] += read_file(name);
  }
  return state;
}

TEST(Channels, AFileReadOrWrittenByTheRunIsNotOpenedForWritingAgain) {
  struct Case {
    const char* what;
    void (*make)();
    void (*first)(recio::Channels&);
    const char* stop;
  };
  const auto read_a = [](recio::Channels& ch) { ASSERT_TRUE(ch.open_read(31, "a")); };
  const auto write_a = [](recio::Channels& ch) {
    ASSERT_TRUE(ch.open_write(36, "a"));
    ch.write(36, "new");
  };
  const Case cases[] = {
      {"an input, through a hard link",
       [] {
         write_text("a", "old\n");
         fs::create_hard_link("a", "b");
       },
       read_a, "cannot write b: it is the same file as a, an input of this run"},
      {"an input, at the output's temporary name",
       [] { write_text("b.zal-tmp", "old\n"); },
       [](recio::Channels& ch) { ASSERT_TRUE(ch.open_read(31, "b.zal-tmp")); },
       "cannot write b: its temporary b.zal-tmp is the same file as b.zal-tmp, an input of this run"},
      {"a file being written, through a symbolic link",
       [] {
         write_text("a", "old\n");
         fs::create_symlink("a", "b");
       },
       write_a, "cannot write b: it is the same file as a, which this run is writing"},
      {"a file being written, through a hard link",
       [] {
         write_text("a", "old\n");
         fs::create_hard_link("a", "b");
       },
       write_a, "cannot write b: it is the same file as a, which this run is writing"},
      {"a new file being written, through a symbolic link", [] { fs::create_symlink("a", "b"); }, write_a,
       "cannot write b: it is the same file as a, which this run is writing"},
      // A folder with content at "a.zal-tmp" or "b.zal-tmp": the new bytes
      // wait in the temporary folder, and the file is known all the same.
      {"a file whose bytes are held in the temporary folder, through a symbolic link",
       [] {
         write_text("a", "old\n");
         block_temporary("a");
         fs::create_symlink("a", "b");
       },
       write_a, "cannot write b: it is the same file as a, which this run is writing"},
      {"a new file whose bytes are held in the temporary folder, through a symbolic link",
       [] {
         block_temporary("a");
         fs::create_symlink("./a", "b");
       },
       write_a, "cannot write b: it is the same file as a, which this run is writing"},
      {"a new file whose bytes are held in the temporary folder, written through a symbolic link",
       [] {
         block_temporary("b");
         fs::create_symlink("./b", "c");
       },
       [](recio::Channels& ch) { ASSERT_TRUE(ch.open_write(36, "c")); },
       "cannot write b: it is the same file as c, which this run is writing"},
      // Held new files are known by the folder they are in, as the system
      // knows it, and by their name there, where the links lead.
      {"a new file whose bytes are held in the temporary folder, through a link to its folder",
       [] {
         fs::create_directory("d1");
         block_temporary("d1/a");
         fs::create_directory_symlink("d1", "d2");
         fs::create_symlink("d2/a", "b");
       },
       [](recio::Channels& ch) { ASSERT_TRUE(ch.open_write(36, "d1/a")); },
       "cannot write b: it is the same file as d1/a, which this run is writing"},
      {"a new file whose bytes are held in the temporary folder, in a folder a link leads into",
       [] {
         fs::create_directory("sub");
         block_temporary("sub/a");
         fs::create_symlink("sub/a", "b");
       },
       [](recio::Channels& ch) { ASSERT_TRUE(ch.open_write(36, "sub/a")); },
       "cannot write b: it is the same file as sub/a, which this run is writing"},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    // The temporary folder, outside the working folder.
    InTempDir held;
    const ScopedTmpdir tmpdir(held.path().string());
    fs::current_path(tmp.path());
    c.make();
    const auto before = folder_state();
    recio::Channels ch;
    c.first(ch);
    std::string stop;
    try {
      ch.open_write(37, "b");
    } catch (const recio::StopRun& s) {
      stop = s.text;
    }
    EXPECT_EQ(stop, c.stop) << c.what;
    EXPECT_FALSE(ch.is_open(37)) << c.what;
    EXPECT_EQ(ch.close_all(recio::RunEnd::stopped), "") << c.what;
    EXPECT_EQ(folder_state(), before) << c.what;
    EXPECT_TRUE(fs::is_empty(held.path())) << c.what;
  }
}

// Two new files whose bytes wait in the temporary folder at once, side by
// side in one folder, are two files: each gets its own bytes.
TEST(Channels, TwoNewFilesHeldInOneFolderAreTwoFiles) {
  InTempDir tmp;
  InTempDir held;
  const ScopedTmpdir tmpdir(held.path().string());
  fs::current_path(tmp.path());
  block_temporary("a");
  block_temporary("c");
  std::ostringstream notices;
  recio::Channels ch(notices);
  ASSERT_TRUE(ch.open_write(36, "a"));
  ASSERT_TRUE(ch.open_write(37, "c"));
  ch.write(36, "the bytes of a");
  ch.write(37, "the bytes of c");
  ch.close(36);
  ch.close(37);
  EXPECT_EQ(read_file("a"), "the bytes of a\n");
  EXPECT_EQ(read_file("c"), "the bytes of c\n");
  EXPECT_TRUE(fs::is_empty(held.path()));
}

// A kept copy that a process killed during the copy left in the temporary
// folder stops only an output of the file it is for. Held names of two files
// never meet: a name past 173 bytes is cut and marked with a hash of the
// whole name, so that two long names alike in their first bytes stay apart
// and no cut name is a whole one; a name of 230 bytes is held all the same.
TEST(Channels, AKeptCopyInTheTemporaryFolderStopsOnlyTheFileItIsFor) {
  const std::string alike(195, 'x');
  struct Case {
    const char* what;
    std::string killed;  // the file whose copy was killed
    std::string other;   // another file; "" for the cut name the first is held under
  };
  const Case cases[] = {
      {"two names of 203 bytes alike in their first 195", alike + "-first.r", alike + "-other.r"},
      {"a name of 230 bytes and the whole name that is its cut name", std::string(230, 'y'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir tmp;
    InTempDir held;
    const ScopedTmpdir tmpdir(held.path().string());
    fs::current_path(tmp.path());
    write_text(c.killed, "the earlier bytes\n");
    block_temporary(c.killed);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Killed at the copy's first call on the file, once its earlier bytes are kept.
      zal_fault_arm_mode("fallocate", 1, 0, c.killed.c_str(), ZAL_FAULT_KILL);
      try {
        std::ostringstream notices;
        recio::Channels ch(notices);
        if (ch.open_write(36, c.killed)) {
          ch.write(36, "new bytes");
          ch.close(36);
        }
      } catch (...) {
      }
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed: " << status;
    struct stat folder {};
    ASSERT_EQ(::stat(".", &folder), 0);
    const std::string stem = "zal-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + "-1-";
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(held.path()))
      if (e.path().extension() == ".zal-kept") kept.push_back(e.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept[0].starts_with(stem));
    const std::string killed_held = kept[0].substr(stem.size(), kept[0].size() - stem.size() - 9);

    const auto stop_of = [](const std::string& name) {
      std::ostringstream notices;
      recio::Channels ch(notices);
      try {
        if (ch.open_write(37, name)) ch.write(37, "the new bytes");
        ch.close_all();
      } catch (const recio::StopRun& s) {
        return s.text;
      }
      return std::string();
    };
    EXPECT_NE(stop_of(c.killed).find("a run that ended while it copied new bytes into it"), std::string::npos);
    const std::string other = c.other.empty() ? killed_held : c.other;
    ASSERT_NE(other, c.killed);
    write_text(other, "another file\n");
    block_temporary(other);
    EXPECT_EQ(stop_of(other), "");
    EXPECT_EQ(read_file(other), "the new bytes\n");
  }
}

// What a killed run left in the temporary folder for a file is removed when
// the file is written again, but never a file that one of the run's own
// outputs holds, should one stand at such a name.
TEST(OutputSite, TheRunsOwnFilesAreNeverTakenForAKilledRunsLeftovers) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "a file of the run's own" : "a killed run's leftover");
    InTempDir tmp;
    InTempDir held;
    const ScopedTmpdir tmpdir(held.path().string());
    fs::current_path(tmp.path());
    block_temporary("a");
    struct stat folder {};
    ASSERT_EQ(::stat(".", &folder), 0);
    const std::string first = (held.path() / ("zal-" + std::to_string(folder.st_dev) + "-" +
                                              std::to_string(folder.st_ino) + "-1-a.zal-tmp"))
                                  .string();
    write_text(first, "bytes at the first name\n");
    const std::optional<recio::FileKey> key = recio::file_key(first);
    ASSERT_TRUE(key);
    std::ostringstream notices;
    recio::FolderLocks folders;
    recio::TemporaryFolder temporaries;
    recio::RunFiles run{folders, temporaries, [](const recio::FileKey&) -> const std::string* { return nullptr; },
                        own ? std::vector<recio::FileKey>{*key} : std::vector<recio::FileKey>{}, notices};
    recio::OutputSite::Opened opened = recio::OutputSite::open("a", run);
    ASSERT_TRUE(opened.site != nullptr);
    // The leftover's name is free again and taken by the run's own temporary.
    EXPECT_EQ(read_file(first) == "bytes at the first name\n", own);
    EXPECT_TRUE(opened.site->temporary_shown().ends_with(own ? "-2-a.zal-tmp" : "-1-a.zal-tmp"))
        << opened.site->temporary_shown();
    ::close(opened.fd);
    opened.site->discard(notices);
  }
}

// The same in a temporary folder that folds case, where the run's own file is
// known through another spelling of the name, which the driver numbers apart
// (a FAT image through fusefat): it is still the run's own, and stays.
TEST(OutputSite, TheRunsOwnFilesAreKnownByEverySpellingAmongALeftoversNames) {
  testing_zal::ImageFolder fat;
  if (!fat.mounted()) GTEST_SKIP() << fat.why_not();
  InTempDir tmp;
  const ScopedTmpdir tmpdir(fat.path());
  block_temporary("a");
  struct stat folder {};
  ASSERT_EQ(::stat(".", &folder), 0);
  const std::string held = "-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + "-1-";
  write_text(fat.path() + "/zal" + held + "a.zal-tmp", "bytes at the first name\n");
  const std::optional<recio::FileKey> key = recio::file_key(fat.path() + "/ZAL" + held + "A.ZAL-TMP");
  ASSERT_TRUE(key);
  std::ostringstream notices;
  recio::FolderLocks folders;
  recio::TemporaryFolder temporaries;
  recio::RunFiles run{folders, temporaries, [](const recio::FileKey&) -> const std::string* { return nullptr; },
                      std::vector<recio::FileKey>{*key}, notices};
  recio::OutputSite::Opened opened = recio::OutputSite::open("a", run);
  ASSERT_TRUE(opened.site != nullptr);
  EXPECT_EQ(read_file(fat.path() + "/zal" + held + "a.zal-tmp"), "bytes at the first name\n");
  EXPECT_TRUE(opened.site->temporary_shown().ends_with("-2-a.zal-tmp")) << opened.site->temporary_shown();
  ::close(opened.fd);
  opened.site->discard(notices);
}

// An input is never read from a file that an output of the run is writing or
// has put in place, whatever name leads to it.
TEST(Channels, AnInputIsNotReadFromAFileTheRunWrites) {
  struct Case {
    const char* what;
    bool close_a;  // a is closed, and so put in place, before b is read
    const char* stop;
  };
  const Case cases[] = {
      {"a file being written", false, "cannot read b: it is the same file as a, which this run is writing"},
      {"a file written and put in place", true, "cannot read b: it is the same file as a, which this run has written"},
  };
  for (const Case& c : cases) {
    for (const bool hard : {false, true}) {
      SCOPED_TRACE(hard ? "b a hard link to a" : "b a symbolic link to a");
      InTempDir tmp;
      write_text("a", "old\n");
      if (hard)
        fs::create_hard_link("a", "b");
      else
        fs::create_symlink("a", "b");
      recio::Channels ch;
      ASSERT_TRUE(ch.open_write(36, "a"));
      ch.write(36, "new");
      if (c.close_a) ch.close(36);
      const auto before = folder_state();
      EXPECT_EQ(testing_zal::stop_text([&] { ch.open_read(31, "b"); }), c.stop) << c.what;
      EXPECT_FALSE(ch.is_open_for_reading(31)) << c.what;
      EXPECT_EQ(folder_state(), before) << c.what;
    }
  }
}

// Files of this process may grow to `bytes` while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*handler_)(int);
};

// A file given the name of an output while the run works, that another
// output of the run is writing or has put in place: the output whose name it
// took is not put in place there, so the other keeps its bytes.
TEST(Channels, AnOutputWhoseNameLeadsToAnotherOutputByItsCloseIsNotPutInPlace) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "the other output put in place" : "the other output still open");
    InTempDir tmp;
    write_text("a", "old a\n");
    fs::create_hard_link("a", "kept");  // a is copied into, and held from its open
    write_text("b", "old b\n");
    recio::Channels ch;
    ASSERT_TRUE(ch.open_write(31, "a"));
    ch.write(31, "new a");
    ASSERT_TRUE(ch.open_write(32, "b"));
    ch.write(32, "new b");
    if (closed) ch.close(31);
    fs::remove("b");
    fs::create_hard_link("a", "b");
    recio::StopRun stop;
    try {
      ch.close(32);
    } catch (const recio::StopRun& s) {
      stop = s;
    }
    EXPECT_EQ(stop.reason, std::string("cannot write b: it is the same file as a, which this run ") +
                               (closed ? "has written" : "is writing"));
    EXPECT_EQ(stop.text, "error writing file b: its new bytes could not be put in place");
    EXPECT_EQ(ch.close_all(), "");
    EXPECT_EQ(read_file("a"), "new a\n");
    EXPECT_EQ(files_in(tmp.path()), (std::set<std::string>{"a", "b", "kept"}));
  }
}

TEST(Channels, AFailedWriteStopsAndKeepsTheOldFile) {
  InTempDir tmp;
  write_text("new_shd.r2c", "old\n");
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "new_shd.r2c"));
  ch.write_raw(41, std::string(64 * 1024, 'x'));
  recio::StopRun stop;
  {
    const FileSizeLimit full(16 * 1024);
    try {
      ch.close(41);
    } catch (const recio::StopRun& s) {
      stop = s;
    }
  }
  EXPECT_EQ(stop.text, "error writing file new_shd.r2c: the disk may be full or the file not writable");
  EXPECT_EQ(stop.reason, "new_shd.r2c could not be written to its temporary new_shd.r2c.zal-tmp: File too large");
  EXPECT_FALSE(ch.is_open(41));
  EXPECT_EQ(read_file("new_shd.r2c"), "old\n");
  EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"new_shd.r2c"});
}

// Three megabytes of numbered records, written through the channel's 1 MiB
// buffer: three writes to the file.
std::string records_through_the_buffer(recio::Channels& ch) {
  std::string all;
  for (int k = 0; k < 30000; ++k) {
    const std::string line = "record " + std::to_string(k) + std::string(80, '.');
    ch.write(41, line);
    all += line + "\n";
  }
  return all;
}

// Three texts of 1 MiB and more, each written straight from where it is; no
// two halves alike.
std::string large_texts(recio::Channels& ch) {
  std::string all;
  for (const char c : {'a', 'b', 'c'}) {
    const std::string text = std::string(1 << 19, c) + std::string((1 << 19) + 1, static_cast<char>(c - 'a' + 'A'));
    ch.write_raw(41, text);
    all += text;
  }
  return all;
}

// One call for an output fails, or one write of it is cut short: the output
// is put in place only when every byte reached the disk and its file was
// closed without error; else the close stops naming it and the earlier file
// stays, with nothing beside it.
TEST(Channels, AnOutputIsPutInPlaceOnlyWhenEveryCallForItSucceeded) {
  constexpr const char* kStop = "error writing file out.r2c: the disk may be full or the file not writable";
  // The system's reason, said before the stop text.
  constexpr const char* kNotWritten = "out.r2c could not be written to its temporary out.r2c.zal-tmp: No space left on device";
  struct Case {
    const char* what;
    std::string (*fill)(recio::Channels&);
    const char* kind;
    long at;
    zal_fault_mode mode;
    const char* stop;  // "" for a complete output
    const char* reason = "";
  };
  const Case cases[] = {
      // The later writes go through: the lost first chunk must still count.
      {"the first of three buffered chunks not written", records_through_the_buffer, "write", 1, ZAL_FAULT_ONCE, kStop,
       kNotWritten},
      {"the first of three large texts not written", large_texts, "write", 1, ZAL_FAULT_ONCE, kStop, kNotWritten},
      {"a buffered chunk cut short", records_through_the_buffer, "write", 2, ZAL_FAULT_SHORT, ""},
      {"a large text cut short", large_texts, "write", 1, ZAL_FAULT_SHORT, ""},
      {"the close fails", records_through_the_buffer, "close", 1, ZAL_FAULT_ONCE, kStop, kNotWritten},
      {"the rename fails", records_through_the_buffer, "rename", 1, ZAL_FAULT_ONCE, kStop,
       "out.r2c.zal-tmp could not be renamed to out.r2c: No space left on device"},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    write_text("out.r2c", "an earlier file\n");
    recio::Channels ch;
    zal_fault_arm_mode(c.kind, c.at, ENOSPC, "out.r2c.zal-tmp", c.mode);
    ASSERT_TRUE(ch.open_write(41, "out.r2c")) << c.what;
    const std::string written = c.fill(ch);
    recio::StopRun stop;
    try {
      ch.close(41);
    } catch (const recio::StopRun& s) {
      stop = s;
    }
    const long calls = zal_fault_count(c.kind);
    zal_fault_disarm();
    EXPECT_GE(calls, c.at) << c.what << ": the call to fail was never made";
    EXPECT_EQ(stop.text, c.stop) << c.what;
    EXPECT_EQ(stop.reason, c.reason) << c.what;
    EXPECT_TRUE(read_file("out.r2c") == (*c.stop ? "an earlier file\n" : written)) << c.what;
    EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"out.r2c"}) << c.what;
  }
}

// A file written in place whose close fails is named by the run's end.
TEST(Channels, AFileWrittenInPlaceWhoseCloseFailsIsNamedAtTheEnd) {
  InTempDir tmp;
  std::ostringstream notices;
  recio::Channels ch(notices);
  zal_fault_arm("close", 1, EIO, "zal_info.txt");
  ASSERT_TRUE(ch.open_write(51, "zal_info.txt", recio::Placement::in_place));
  ch.write(51, "the run log");
  ch.write(52, "a report");
  const std::string failed = ch.close_all(recio::RunEnd::complete);
  zal_fault_disarm();
  EXPECT_EQ(failed, "zal_info.txt");
  EXPECT_EQ(notices.str(), "zal_info.txt could not be written: Input/output error\n");
}

TEST(Channels, WriteFailureOnADeviceStopsAtClose) {
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "/dev/full"));
  ch.write(41, "x");
  try {
    ch.close(41);
    ADD_FAILURE() << "the close did not stop the run";
  } catch (const recio::StopRun& s) {
    EXPECT_EQ(s.reason, "/dev/full could not be written: No space left on device");
  }
}

}  // namespace
