// A read of an input file that fails is no end of the file: every reader
// stops naming the file, the line it had reached and the system's reason, and
// a read interrupted by a signal is tried again. The reads are made to fail
// by the failing-calls library linked into the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "gridfiles/grid_counts.hpp"
#include "io/console.hpp"
#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "io/stop.hpp"
#include "support/failing_calls.h"

namespace {

namespace fs = std::filesystem;

// The text of the stop `read` ends with; "" when it returns.
std::string stop_text(const std::function<void()>& read) {
  try {
    read();
  } catch (const recio::StopRun& s) {
    return s.text;
  }
  return "";
}

fs::path write_file(const std::string& name, const std::string& text) {
  const fs::path file = fs::path(testing::TempDir()) / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// `lines` lines of `width` bytes, the line feed included.
std::string lines_of(int lines, std::size_t width) {
  std::string text;
  for (int k = 0; k < lines; ++k) text += std::string(width - 1, 'x') + '\n';
  return text;
}

// Every line of the file through a LineSource; fails the test when they are
// not the file's lines.
void read_all_lines(const fs::path& file, int lines) {
  recio::LineSource src(file);
  int got = 0;
  while (const auto line = src.next()) {
    EXPECT_EQ(line->size(), 99u);
    ++got;
  }
  EXPECT_EQ(got, lines);
  EXPECT_TRUE(src.at_end());
}

TEST(FailedReads, StopNamingTheFileTheLineAndTheReason) {
  // 20000 lines of 100 bytes: the first read of 1 MiB (1048576 bytes) holds
  // lines 1 to 10485 whole and 76 bytes of line 10486; the second read takes
  // the rest, the third finds the end.
  const std::string big = lines_of(20000, 100);
  // A map-sized grid file: 1000 lines of 14 bytes, read at once.
  const std::string grid = lines_of(1000, 14);
  const auto grid_guard = [](const fs::path& file) {
    zal::check_grid_counts(file.string(), "grid.txt, line 3", 1000, 1000, zal::GridRows{});
  };
  // A small file is read at once into a buffer of its size.
  const auto whole = [](const fs::path& file) {
    recio::LineSource src(file);
    std::string text;
    while (const auto line = src.next()) text += std::string(*line) + "\n";
    EXPECT_EQ(text, "a\nb\nc\n");
  };
  struct Case {
    const char* what;
    const char* name;
    const std::string* text;
    std::function<void(const fs::path&)> read;
    long failing_read;
    int error;
    std::string stop;  // after the file's path; "" for none
  };
  const std::string three_lines = "a\nb\nc\n";
  const auto lines = [](const fs::path& file) { read_all_lines(file, 20000); };
  const Case cases[] = {
      {"first read", "big.txt", &big, lines, 1, EIO, ", line 1: Input/output error"},
      {"mid-file", "big.txt", &big, lines, 2, EIO, ", line 10486: Input/output error"},
      {"the read at the end", "big.txt", &big, lines, 3, EIO, ", line 20001: Input/output error"},
      {"the system's reason", "big.txt", &big, lines, 2, ESTALE, ", line 10486: Stale file handle"},
      {"interrupted, tried again", "big.txt", &big, lines, 2, EINTR, ""},
      {"whole file, first read", "three.txt", &three_lines, whole, 1, EIO, ", line 1: Input/output error"},
      {"whole file, at the end", "three.txt", &three_lines, whole, 2, EIO, ", line 4: Input/output error"},
      {"whole file, interrupted", "three.txt", &three_lines, whole, 1, EINTR, ""},
      {"size guard, first read", "grid.txt", &grid, grid_guard, 1, EIO, ", line 1: Input/output error"},
      {"size guard, at the end", "grid.txt", &grid, grid_guard, 2, EIO, ", line 1001: Input/output error"},
      {"size guard, interrupted", "grid.txt", &grid, grid_guard, 1, EINTR, ""},
  };
  for (const Case& c : cases) {
    // Named for this process: the temporary folder may be shared.
    const std::string name = "failed_reads_" + std::to_string(::getpid()) + "_" + c.name;
    const fs::path file = write_file(name, *c.text);
    zal_fault_arm("read", c.failing_read, c.error, name.c_str());
    const std::string text = stop_text([&] { c.read(file); });
    zal_fault_disarm();
    EXPECT_EQ(text, c.stop.empty() ? "" : "error reading file " + file.string() + c.stop) << c.what;
    EXPECT_GE(zal_fault_count("read"), c.failing_read) << c.what << ": the failing read was never made";
    fs::remove(file);
  }
}

// A console whose read fails after `text`: the stream's buffer throws, as
// the standard library's file buffer does when read(2) fails.
class FailingAfter : public std::streambuf {
 public:
  explicit FailingAfter(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read failed"); }

 private:
  std::string text_;
};

// The end of the console's input lets a pause go on; a failed read does not.
TEST(FailedReads, AFailedReadOfTheConsoleIsNoEndOfInput) {
  FailingAfter failing("y\n");
  std::istream in(&failing);
  std::ostringstream out;
  recio::Console con(in, out);
  con.pause("hit enter to continue");
  EXPECT_EQ(stop_text([&] { con.pause("hit enter to continue"); }), "error reading standard input, line 2");

  std::istringstream ended("y\n");
  recio::Console con2(ended, out);
  con2.pause("hit enter to continue");
  EXPECT_EQ(stop_text([&] { con2.pause("hit enter to continue"); }), "");
}

}  // namespace
