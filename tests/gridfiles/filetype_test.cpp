// File types from names in the file-name table, and the newer-style name.
#include <gtest/gtest.h>

#include <sstream>

#include "gridfiles/filetype.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

TEST(FileType, TypeIsTakenAfterTheLastDotOfTheLastPathComponent) {
  struct Case {
    const char* name;
    const char* type;
    int length;
  };
  const Case cases[] = {
      {"basin.csv", "csv", 9},         // dot at 6
      {"./x.csv", "csv", 7},           // a leading ./ does not decide
      {"run.v2/basin.csv", "csv", 16}, // nor a dot in a folder name
      {"a.b.csv", "csv", 7},
      {"basin.r", "r  ", 9},           // short type padded with blanks
      {"na", "   ", 0},                // no dot: no type
      {"maps.v2/basin", "   ", 0},
  };
  for (const Case& c : cases) {
    Store s;
    allocate_area12(s);
    s.fln_at(2) = c.name;
    find_filetype(s, 2);
    EXPECT_EQ(s.filetype.view(), c.type) << c.name;
    EXPECT_EQ(s.filename_length, c.length) << c.name;
  }
}

TEST(FileType, CharsHoldTheNameUpToTheDot) {
  Store s;
  allocate_area12(s);
  s.fln_at(2) = "zalm.shd";
  find_filetype(s, 2);
  EXPECT_EQ(s.chars.view().substr(0, 6), "zalm. ");
}

TEST(FileType, CreateFilenameBuildsTheNewStyleName) {
  testing_zal::InTempDir tmp;
  std::istringstream in;
  std::ostringstream out;
  recio::Console con(in, out);
  recio::Channels ch;
  Store s;
  allocate_area12(s);
  s.fln_at(1) = "zalm.shd";
  s.fln_at(5) = "a-very-long-basin-name-for-this-test.shd";
  create_filename(s, con, ch, 1, 3, "r2c");
  EXPECT_TRUE(s.fln_at(3) == "zalm_shd.r2c");
  EXPECT_TRUE(s.filetype == "shd");
  EXPECT_EQ(s.filename_length, 8);
  // Texts are written at their declared length: 256 for a file name, 30 for the kept old name.
  const std::string note = "\n IMPORTANT NOTE:\n A new filename       zalm_shd.r2c" + std::string(256 - 12, ' ') +
                           "\n has been created from zalm.shd" + std::string(30 - 8, ' ') + "\n";
  EXPECT_NE(out.str().find(note), std::string::npos) << out.str();
  // The new name is the file a later step opens: it is never cut.
  create_filename(s, con, ch, 5, 4, "r2c");
  EXPECT_TRUE(s.fln_at(4) == "a-very-long-basin-name-for-this-test_shd.r2c");
  ch.close_all();
  EXPECT_EQ(testing_zal::read_file("fort.98"),
            " filetype=shd\n filename_length=           8\n\n"
            " filetype=shd\n filename_length=          40\n\n");
}

}  // namespace
}  // namespace zal
