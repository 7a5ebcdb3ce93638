// Names folded as a file system that folds case folds them, and the path of
// a folder from its file system's root, read from the mount table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "io/case_folding.hpp"
#include "io/same_file.hpp"

namespace {

TEST(NameFolding, EveryLetterFoldsAndEverythingElsePassesUnchanged) {
  struct Case {
    const char* what;
    std::string name;
    std::string folded;
  };
  const Case cases[] = {
      {"ASCII", "NEW_SHD.R2C", "new_shd.r2c"},
      {"ASCII, mixed", "Zal_Info.TXT", "zal_info.txt"},
      {"Latin-1", "\xC3\x89" "1", "\xC3\xA9" "1"},                    // É1 -> é1
      {"Greek", "\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB1\xCE\xB2\xCE\xB3"},  // ΑΒΓ -> αβγ
      {"Greek final sigma", "\xCF\x82", "\xCF\x83"},                   // ς -> σ
      {"Cyrillic", "\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC"},  // ДОМ -> дом
      {"Kelvin sign, three bytes, to k", "\xE2\x84\xAA", "k"},
      {"four bytes (Deseret)", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // U+10400 -> U+10428
      {"small letters", "new_shd.r2c \xC3\xA9", "new_shd.r2c \xC3\xA9"},
      {"no simple folding (sharp s)", "\xC3\x9F", "\xC3\x9F"},
      {"no letters", "1_-. 42", "1_-. 42"},
      {"no case (CJK)", "\xE6\xB0\xB4", "\xE6\xB0\xB4"},
      {"a lone lead byte", "A\xC3", "a\xC3"},
      {"a lead byte without its follower", "\xC3(B", "\xC3(b"},
      {"an overlong form", "\xC0\x81" "A", "\xC0\x81" "a"},
      {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"a stray byte between letters", "A\xFF\xC3\x89", "a\xFF\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(recio::folded(c.name), c.folded) << c.what;
  EXPECT_EQ(recio::folded_code_point(0x1E9E), 0xDFu);  // capital sharp s to sharp s (simple folding)
}

TEST(NameFolding, SwappedCaseTurnsEachLetterToItsOtherCase) {
  struct Case {
    std::string name;
    bool ascii_only;
    std::string swapped;
  };
  const Case cases[] = {
      {"new.PDL", true, "NEW.pdl"},
      {"\xC3\xA9" "1", true, "\xC3\xA9" "1"},           // é1: no ASCII letter
      {"\xC3\xA9" "1", false, "\xC3\x89" "1"},          // é1 -> É1
      {"\xC3\x89" "1", false, "\xC3\xA9" "1"},          // É1 -> é1
      {"caf\xC3\xA9", false, "CAF\xC3\x89"},            // café -> CAFÉ
      {"k", false, "K"},                                // the capital K, not the Kelvin sign
      {"\xCF\x83", false, "\xCE\xA3"},                  // σ -> Σ
      {"\xD0\xB4", false, "\xD0\x94"},                  // д -> Д
      {"\xC3\x9F", false, "\xE1\xBA\x9E"},            // ß -> ẞ, the capital that folds to it
      {"\xC4\xB8" "1\xFF", false, "\xC4\xB8" "1\xFF"},  // kra (no capital), a digit and a stray byte stay
  };
  for (const Case& c : cases) EXPECT_EQ(recio::swapped_case(c.name, c.ascii_only), c.swapped) << c.name;
}

TEST(MountTable, AFoldersPathIsTakenFromItsFileSystemsRoot) {
  // The root on 8:1; an image on 0:45 mounted at a path with a blank, bound
  // again from its folder WORK at a second path; another file system on 0:46
  // mounted inside the first.
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:45 / /tmp/zal\\040image/mnt rw,nosuid - fuseblk /dev/loop0 rw\n"
      "31 22 0:45 /WORK /tmp/second rw - fuseblk /dev/loop0 rw\n"
      "32 30 0:46 / /tmp/zal\\040image/mnt/deeper rw - fuse image rw\n"
      "33 22 0:47 /a\\134b /tmp/back\\134slash rw - fuse image rw";  // the last line without its line feed
  struct Case {
    unsigned major, minor;
    std::string path;
    std::optional<std::string> from_root;
  };
  const Case cases[] = {
      {0, 45, "/tmp/zal image/mnt/\xC3\xA9" "1", "/\xC3\xA9" "1"},
      {0, 45, "/tmp/zal image/mnt", "/"},
      {0, 45, "/tmp/second", "/WORK"},
      {0, 45, "/tmp/second/sub", "/WORK/sub"},
      {0, 46, "/tmp/zal image/mnt/deeper/x", "/x"},
      {8, 1, "/home/user", "/home/user"},
      {0, 47, "/tmp/back\\slash/c", "/a\\b/c"},
      // A path that merely starts like a mount point does not lie in it.
      {0, 45, "/tmp/zal image/mntx", std::nullopt},
      // No mount of the device: the folder's device is another.
      {0, 48, "/tmp/second", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recio::path_from_root(table, c.major, c.minor, c.path), c.from_root) << c.path;
  // Of two mounts on one mount point, the later is the one seen there.
  const std::string stacked =
      "40 22 0:45 /A /tmp/m rw - fuse image rw\n"
      "41 40 0:45 /B /tmp/m rw - fuse image rw\n";
  EXPECT_EQ(recio::path_from_root(stacked, 0, 45, "/tmp/m/x"), "/B/x");
  EXPECT_EQ(recio::path_from_root("", 0, 45, "/tmp/m/x"), std::nullopt);
}

}  // namespace
