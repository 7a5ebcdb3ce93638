// The memory reserve: a failed allocation notes the input file being read
// before the stack unwinds and closes it, so that the stop can name it.
#include "io/memory_reserve.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(MemoryReserve, AFailedAllocationNamesTheFileThatWasBeingRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer ends the process at an allocation it cannot make";
#endif
  testing_zal::InTempDir dir;
  testing_zal::write_text("basin.map", "a line\n");
  ASSERT_TRUE(recio::keep_memory_reserve());
  volatile std::size_t too_much = std::numeric_limits<std::size_t>::max() / 2;
  const auto read_and_run_out = [&] {
    std::optional<recio::InputFile> file = recio::InputFile::open("basin.map");
    ASSERT_TRUE(file);
    char buffer[16];
    file->read(buffer, sizeof buffer, 7);
    ::operator delete(::operator new(too_much));
  };
  EXPECT_THROW(read_and_run_out(), std::bad_alloc);
  std::set_new_handler(nullptr);
  // The file is closed by now; the place was noted while it was open.
  EXPECT_EQ(recio::file_being_read(), "");
  EXPECT_EQ(recio::where_memory_ran_out(), "file basin.map, line 7");

  // A later failed allocation with no file open has no file to name.
  ASSERT_TRUE(recio::keep_memory_reserve());
  EXPECT_THROW(::operator delete(::operator new(too_much)), std::bad_alloc);
  std::set_new_handler(nullptr);
  EXPECT_EQ(recio::where_memory_ran_out(), "");
}

// The place named is the line the reader works on, not the line its last
// read began at: a small file is read in one piece.
TEST(MemoryReserve, ThePlaceNamedIsTheLineTheReaderTookLast) {
  testing_zal::InTempDir dir;
  testing_zal::write_text("basin.map", "one\ntwo\nthree\nfour\nfive");
  std::optional<recio::LineSource> src = recio::LineSource::open("basin.map");
  ASSERT_TRUE(src);
  EXPECT_EQ(recio::file_being_read(), "file basin.map, line 1");
  for (const int line : {1, 2, 3}) {
    ASSERT_TRUE(src->next());
    EXPECT_EQ(recio::file_being_read(), "file basin.map, line " + std::to_string(line));
  }
  // The last line, without a line feed, and the end after it.
  ASSERT_TRUE(src->next());
  ASSERT_TRUE(src->next());
  EXPECT_EQ(recio::file_being_read(), "file basin.map, line 5");
  src->rewind();
  ASSERT_TRUE(src->next());
  EXPECT_EQ(recio::file_being_read(), "file basin.map, line 1");
}

}  // namespace
