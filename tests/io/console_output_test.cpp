// The console's output buffer: bytes reach standard output whole, in order
// and only when the buffer is full or flushed; a failed write is
// remembered, not thrown or passed to the stream, and nothing after it is
// written.
#include "io/console_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/distinct_text.hpp"
#include "support/failing_calls.h"
#include "support/temp_dir.hpp"

namespace {

using testing_zal::distinct_text;
using testing_zal::InTempDir;

std::string file_text(const char* name) {
  std::string text;
  if (std::FILE* f = std::fopen(name, "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  return text;
}

long size_of(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

TEST(ConsoleOutput, BytesArriveWholeInOrderAndOnlyWhenTheBufferIsFullOrFlushed) {
  const InTempDir dir;
  // The first write is interrupted and must be made again.
  zal_fault_arm("write", 1, EINTR, "console.txt");
  const int fd = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    recio::ConsoleOutput buf(fd);
    std::ostream out(&buf);
    out << "ab";
    out.write(std::string(BUFSIZ - 3, 'c').data(), BUFSIZ - 3);
    EXPECT_EQ(size_of(fd), 0) << "one byte of room is left: nothing is written yet";
    out << std::string(10, 'd');  // fills the buffer, which is written; 9 bytes stay
    EXPECT_EQ(size_of(fd), BUFSIZ);
    out << std::string(3 * BUFSIZ, 'e');  // the buffer, then the rest straight from the text
    EXPECT_EQ(size_of(fd), 4 * BUFSIZ + 9);
    out << 'f' << '\n';
    EXPECT_EQ(size_of(fd), 4 * BUFSIZ + 9) << "kept until the flush";
    out.flush();
    EXPECT_EQ(size_of(fd), 4 * BUFSIZ + 11);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buf.error(), 0);
  }
  EXPECT_GE(zal_fault_count("write"), 1) << "the interrupted write was never made";
  zal_fault_disarm();
  ::close(fd);
  EXPECT_EQ(file_text("console.txt"), "ab" + std::string(BUFSIZ - 3, 'c') + std::string(10, 'd') +
                                          std::string(3 * BUFSIZ, 'e') + "f\n");
}

// However the console's text is cut into texts and characters, every byte
// reaches the descriptor once and in its place: a text longer than the
// buffer, one that crosses its end, characters put into a full buffer.
TEST(ConsoleOutput, EveryByteArrivesOnceWhateverTheTextsAre) {
  struct Case {
    const char* what;
    std::vector<std::size_t> pieces;  // the sizes of the texts written; a piece of 1 is put as a character
  };
  const Case cases[] = {
      {"characters put one by one over several fills", std::vector<std::size_t>(3 * BUFSIZ + 5, 1)},
      {"a text of more than three buffers", {3 * BUFSIZ + 7}},
      {"a text that crosses the buffer's end", {100, BUFSIZ}},
      {"a text that leaves more than a buffer after filling it", {100, 3 * BUFSIZ + 7}},
      {"a text that fills the buffer, then characters", {BUFSIZ, 1, 1}},
  };
  const InTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t size = 0;
    for (const std::size_t piece : c.pieces) size += piece;
    const std::string text = distinct_text(size);
    const int fd = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      recio::ConsoleOutput buf(fd);
      std::ostream out(&buf);
      std::size_t at = 0;
      for (const std::size_t piece : c.pieces) {
        if (piece == 1)
          out.put(text[at]);
        else
          out.write(text.data() + at, static_cast<std::streamsize>(piece));
        at += piece;
      }
    }
    ::close(fd);
    const std::string got = file_text("console.txt");
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "the bytes differ from the text written";
  }
}

TEST(ConsoleOutput, TheFirstFailureIsKeptAndLaterOutputDropped) {
  const InTempDir dir;
  const auto ignored_pipe = std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    std::function<int()> open;  // the descriptor written to
    int error_at_start;
    int error;
  };
  const Case cases[] = {
      {"a full device", [] { return ::open("/dev/full", O_WRONLY); }, 0, ENOSPC},
      {"a pipe nobody reads",
       [] {
         int ends[2];
         if (::pipe(ends) != 0) return -1;
         ::close(ends[0]);
         return ends[1];
       },
       0, EPIPE},
      {"a write that fails once",
       [] {
         zal_fault_arm("write", 1, EIO, "console.txt");
         return ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
       },
       0, EIO},
      {"closed at start", [] { return ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600); }, EBADF, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = c.open();
    ASSERT_GE(fd, 0);
    {
      recio::ConsoleOutput buf(fd, c.error_at_start);
      std::ostream out(&buf);
      out << "first\n" << std::flush;
      EXPECT_EQ(buf.error(), c.error);
      out << "second\n" << std::flush;
      out << std::string(2 * BUFSIZ, 'x');
      EXPECT_TRUE(out.good()) << "the run goes on to its end";
      EXPECT_EQ(buf.error(), c.error);
    }
    zal_fault_disarm();
    ::close(fd);
    // Where the writes could go on, nothing after the failure reached the file.
    EXPECT_EQ(file_text("console.txt"), "");
    ::unlink("console.txt");
  }
  std::signal(SIGPIPE, ignored_pipe);
}

}  // namespace
