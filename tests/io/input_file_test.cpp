// Input files as their readers see them: a UTF-8 byte-order mark only at the
// very start is passed over, after a rewind too; a name that leads to no
// regular file is refused at the open; a line longer than the source's
// longest stops the run naming the file and the line.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "io/stop.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::stop_text;
using testing_zal::write_text;

std::vector<std::string> all_lines(recio::LineSource& src) {
  std::vector<std::string> lines;
  while (const auto line = src.next()) lines.emplace_back(*line);
  return lines;
}

TEST(InputFile, AByteOrderMarkIsPassedOverOnlyAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a mark before the first line", mark + "#a\n:b\n", {"#a", ":b"}},
      {"a mark and a blank first line", mark + "\r\n\nx", {"", "", "x"}},
      {"a mark later on is text", "a\n" + mark + "b\n", {"a", mark + "b"}},
      {"only the first of two marks", mark + mark + "x\n", {mark + "x"}},
      {"nothing but a mark", mark, {}},
      {"the first two bytes of a mark", "\xEF\xBB", {"\xEF\xBB"}},
      {"a mark cut by a line feed", "\xEF\xBB\n\xBF", {"\xEF\xBB", "\xBF"}},
      {"one byte", "x", {"x"}},
      {"empty", "", {}},
  };
  testing_zal::InTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text("in.txt", c.text);
    recio::LineSource src(fs::path("in.txt"));
    EXPECT_EQ(all_lines(src), c.lines);
    EXPECT_EQ(src.line_no(), c.lines.size());
    src.rewind();
    EXPECT_EQ(all_lines(src), c.lines) << "after a rewind";
  }
}

// Only the first read after the open or a rewind looks for a mark: in a file
// of more than one chunk (LineSource reads 1 MiB at a time) the mark's bytes
// where a later read starts are text, at the start of a line or inside one.
TEST(InputFile, TheMarksBytesWhereALaterReadStartsAreText) {
  const std::string mark = "\xEF\xBB\xBF";
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  const std::string texts[] = {
      std::string(kChunk - 1, 'a') + "\n" + mark + "b\n",
      "first\n# " + std::string(kChunk - 8, 'c') + mark + "d\n",
  };
  testing_zal::InTempDir dir;
  for (const std::string& text : texts) {
    write_text("in.txt", text);
    recio::LineSource src(fs::path("in.txt"));
    for (const char* when : {"after the open", "after a rewind"}) {
      SCOPED_TRACE(when);
      std::string got;
      for (const std::string& line : all_lines(src)) got += line + "\n";
      EXPECT_EQ(got.size(), text.size());
      EXPECT_TRUE(got == text) << "the lines differ from the file";
      src.rewind();
    }
  }
}

TEST(InputFile, ANameThatLeadsToNoRegularFileIsRefused) {
  testing_zal::InTempDir dir;
  fs::create_directory("folder");
  fs::create_symlink("/dev/zero", "zero");
  write_text("plain.txt", "x\n");
  fs::create_symlink("plain.txt", "link");
  struct Case {
    const char* name;
    int error;  // 0: opened
  };
  for (const Case& c : {Case{"folder", EISDIR}, Case{"zero", EINVAL}, Case{"plain.txt", 0}, Case{"link", 0}}) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const bool opened = recio::InputFile::open(c.name).has_value();
    EXPECT_EQ(opened, c.error == 0);
    if (!opened) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(recio::open_failure(c.name, "other"),
              c.error == 0 ? "other" : "cannot read " + std::string(c.name) + ": it is not a regular file");
  }
  EXPECT_EQ(recio::open_failure("absent", "absent"), "absent");
  EXPECT_FALSE(recio::LineSource::open(fs::path("folder")));
}

// Only a name that leads to nothing is a missing file; any other name that
// cannot be opened gives the system's reason, which a failed open leaves in
// errno.
TEST(InputFile, ANameThatCannotBeOpenedIsMissingOnlyWhenNothingIsThere) {
  testing_zal::InTempDir dir;
  fs::create_directory("folder");
  write_text("plain.txt", "x\n");
  fs::create_symlink("loop", "loop");
  const std::string too_long(NAME_MAX + 1, 'n');
  struct Case {
    std::string name;
    bool missing;
    int error;  // of the open
    std::string reason;
  };
  const Case cases[] = {
      {"absent", true, ENOENT, "x: No such file or directory"},
      {"plain.txt/x", true, ENOTDIR, "x: Not a directory"},
      {too_long, false, ENAMETOOLONG, "x: File name too long"},
      {"loop", false, ELOOP, "x: Too many levels of symbolic links"},
      {"folder", false, EISDIR, "cannot read folder: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(recio::no_such_file(c.name), c.missing);
    errno = 0;
    EXPECT_FALSE(recio::LineSource::open(fs::path(c.name)));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(recio::open_failure(c.name, "x", c.error), c.reason);
  }
  EXPECT_FALSE(recio::no_such_file("plain.txt"));
}

TEST(LineSource, ALineLongerThanTheLongestStopsNamingTheFileAndLine) {
  testing_zal::InTempDir dir;
  // 8 bytes at most: a line of 8 (and its line feed, or a carriage return
  // too) fits, one of 9 does not, also as the last line without a line feed.
  write_text("ok.txt", "12345678\n1234567\r\n12345678");
  recio::LineSource ok(fs::path("ok.txt"), 8);
  EXPECT_EQ(all_lines(ok), (std::vector<std::string>{"12345678", "1234567", "12345678"}));

  for (const std::string text : {"1\n\n123456789\n1\n", "1\n\n123456789"}) {
    write_text("long.txt", text);
    recio::LineSource src(fs::path("long.txt"), 8);
    EXPECT_EQ(stop_text([&] { all_lines(src); }),
              "file long.txt, line 3: the line is longer than 8 bytes, the longest line an input may hold");
  }

  // A buffer grown by doubling stops at the longest line, not at the next
  // power of two: a line of 1 MiB + 1 byte in a source of 1 MiB.
  write_text("mib.txt", std::string((1u << 20) + 1, 'x') + "\n");
  recio::LineSource mib(fs::path("mib.txt"), std::size_t{1} << 20);
  EXPECT_EQ(stop_text([&] { all_lines(mib); }),
            "file mib.txt, line 1: the line is longer than 1 MiB, the longest line an input may hold");
}

}  // namespace
