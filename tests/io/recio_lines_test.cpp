// LineSource: line ends, files larger than the read buffer or growing after
// the open, rewinding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/recio.hpp"

namespace {

using recio::LineSource;

std::vector<std::string> all_lines(LineSource& src) {
  std::vector<std::string> lines;
  while (const auto line = src.next()) lines.emplace_back(*line);
  return lines;
}

TEST(RecioLineSource, LineEnds) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},                        // last line without a line feed
      {"a\r\nb\r\n", {"a", "b"}},          // CR before LF dropped
      {"a\n\nb\r", {"a", "", "b"}},        // also on a last line without LF
      {"x\ry\n", {"x\ry"}},                // a CR elsewhere is kept
  };
  for (const Case& c : cases) {
    LineSource text = LineSource::from_text(c.text);
    EXPECT_EQ(all_lines(text), c.lines) << c.text;
    EXPECT_EQ(text.line_no(), c.lines.size());
    std::istringstream in(c.text);
    LineSource stream(in);
    EXPECT_EQ(all_lines(stream), c.lines) << c.text;
  }
}

// A file read in chunks: lines that straddle chunk ends, a line longer than a
// chunk, CR LF endings and a last line without LF all come back whole.
TEST(RecioLineSource, FileLargerThanTheBuffer) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "recio_lines_test.txt";
  std::vector<std::string> lines;
  std::string text;
  for (int k = 0; k < 60000; ++k) {  // about 2.3 MB of short lines
    lines.push_back(std::to_string(k) + " " + std::string(static_cast<std::size_t>(k % 70), 'x'));
    text += lines.back() + (k % 3 == 0 ? "\r\n" : "\n");
  }
  lines.push_back(std::string(3u << 20, 'L'));  // longer than a chunk
  text += lines.back() + "\n";
  lines.push_back("last line, no line feed");
  text += lines.back();
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }

  LineSource src(file);
  EXPECT_EQ(src.name(), file.string());
  EXPECT_FALSE(src.at_end());
  EXPECT_EQ(all_lines(src), lines);
  EXPECT_EQ(src.line_no(), lines.size());
  EXPECT_TRUE(src.at_end());

  src.rewind();
  EXPECT_EQ(src.line_no(), 0u);
  EXPECT_EQ(src.next(), lines[0]);
  EXPECT_EQ(src.line_no(), 1u);

  // A moved source goes on where it was.
  LineSource moved = std::move(src);
  EXPECT_EQ(moved.next(), lines[1]);
  std::filesystem::remove(file);
}

// A small file gets a buffer of its own size: text added after the open
// still comes back whole.
TEST(RecioLineSource, FileThatGrowsAfterItIsOpened) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "recio_growing_file.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << "one\n";
  }
  LineSource src(file);
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << "two\n" << std::string(100, 'x');
  }
  EXPECT_EQ(all_lines(src), (std::vector<std::string>{"one", "two", std::string(100, 'x')}));
  std::filesystem::remove(file);
}

TEST(RecioLineSource, MissingFile) {
  const std::filesystem::path missing = std::filesystem::path(testing::TempDir()) / "recio_no_such_file.txt";
  EXPECT_FALSE(LineSource::open(missing));
  EXPECT_THROW(LineSource{missing}, std::runtime_error);
  EXPECT_FALSE(LineSource::open(testing::TempDir()));  // a folder is not a file
}

TEST(RecioLineSource, StreamRewind) {
  std::istringstream in("one\ntwo\n");
  LineSource src(in);
  EXPECT_EQ(src.next(), "one");
  src.rewind();
  EXPECT_EQ(src.next(), "one");
  EXPECT_EQ(src.next(), "two");
  EXPECT_TRUE(src.at_end());
}

}  // namespace
