// Channels: files by number, fort.N for a channel never opened by name.
#include <gtest/gtest.h>

#include <fstream>

#include "io/channels.hpp"
#include "io/stop.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_zal::InTempDir;
using testing_zal::read_file;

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
  recio::Channels ch;
  EXPECT_FALSE(ch.open_write(41, "no/such/folder/new_shd.r2c"));
  EXPECT_FALSE(ch.is_open(41));
}

TEST(Channels, WriteFailureStopsAtClose) {
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  recio::Channels ch;
  ASSERT_TRUE(ch.open_write(41, "/dev/full"));
  ch.write(41, "x");
  EXPECT_THROW(ch.close(41), recio::StopRun);
}

}  // namespace
