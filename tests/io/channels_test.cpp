// Channels: files by number, fort.N for a channel never opened by name.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "io/channels.hpp"
#include "io/stop.hpp"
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

TEST(Channels, OpenFailureIsReportedNotHidden) {
  InTempDir tmp;
  fs::create_directory("new_shd.r2c");
  write_text("locked.r2c", "kept\n");
  fs::permissions("locked.r2c", fs::perms::owner_read);
  const bool locked_refuses = !std::ofstream("locked.r2c", std::ios::app);  // not when run as root
  for (const auto placement : {recio::Placement::when_complete, recio::Placement::in_place}) {
    recio::Channels ch;
    EXPECT_FALSE(ch.open_write(41, "no/such/folder/new_shd.r2c", placement));
    EXPECT_FALSE(ch.open_write(41, "new_shd.r2c", placement));
    EXPECT_FALSE(ch.open_write(41, "", placement));
    EXPECT_FALSE(ch.is_open(41));
    if (locked_refuses) {
      EXPECT_FALSE(ch.open_write(41, "locked.r2c", placement));
    }
  }
  EXPECT_EQ(files_in(tmp.path()), (std::set<std::string>{"new_shd.r2c", "locked.r2c"}));
  EXPECT_EQ(read_file("locked.r2c"), "kept\n");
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
      {"stopped run", [](recio::Channels& ch) { EXPECT_EQ(ch.close_all(recio::RunEnd::stopped), ""); }, "old\n"},
      {"abandoned channels", [](recio::Channels&) {}, "old\n"},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    write_text("new_shd.r2c", "old\n");
    {
      recio::Channels ch;
      ASSERT_TRUE(ch.open_write(41, "new_shd.r2c"));
      ch.write(41, "new");
      EXPECT_EQ(read_file("new_shd.r2c"), "old\n") << c.how;
      c.end(ch);
    }
    EXPECT_EQ(read_file("new_shd.r2c"), c.left) << c.how;
    EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"new_shd.r2c"}) << c.how;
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

TEST(Channels, AFailedWriteStopsAndKeepsTheOldFile) {
  InTempDir tmp;
  write_text("new_shd.r2c", "old\n");
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "new_shd.r2c"));
  ch.write_raw(41, std::string(64 * 1024, 'x'));
  std::string stop;
  {
    const FileSizeLimit full(16 * 1024);
    try {
      ch.close(41);
    } catch (const recio::StopRun& s) {
      stop = s.text;
    }
  }
  EXPECT_EQ(stop, "error writing file new_shd.r2c: the disk may be full or the file not writable");
  EXPECT_FALSE(ch.is_open(41));
  EXPECT_EQ(read_file("new_shd.r2c"), "old\n");
  EXPECT_EQ(files_in(tmp.path()), std::set<std::string>{"new_shd.r2c"});
}

TEST(Channels, WriteFailureOnADeviceStopsAtClose) {
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "/dev/full"));
  ch.write(41, "x");
  EXPECT_THROW(ch.close(41), recio::StopRun);
}

}  // namespace
