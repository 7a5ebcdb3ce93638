// zal run as a process in folders that fold case and in folders that do not.
// Where the file system folds case (a FAT image through a FUSE driver, which
// gives each spelling of a name an inode number of its own), an output spelled
// otherwise than the map is still the map's file: the run stops at that
// output's open, naming both, and the map keeps its bytes; a map spelled like
// a stale output of older versions is not deleted. Where the file system does
// not fold case, the two spellings are two files, and a set-up that uses both
// runs to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/image_folder.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/demo_answers.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::demo_responses_with;
using testing_zal::ImageFolder;
using testing_zal::ImageKind;
using testing_zal::kHangSeconds;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";

// The watershed file of the demo run with its map under the name `map`: a
// clean run's file, but for the map's name, which the file gives in a field
// of 40 characters padded with blanks.
std::string demo_watershed_with_map(const std::string& map) {
  static const std::string clean = [] {
    const auto good = run_zal({.fixture = kDemo});
    EXPECT_EQ(good.status, 0) << good.err;
    return good.has("new_shd.r2c") ? good.file("new_shd.r2c") : std::string();
  }();
  const auto source = [](const std::string& name) {
    return ":SourceFileName     " + name + std::string(40 - name.size(), ' ') + "\n";
  };
  return replaced(clean, source("demo.map"), source(map));
}

// The bytes of the file at `path`; none when there is no file there.
std::optional<std::string> bytes_at(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? std::optional(read_file(path)) : std::nullopt;
}

// The console's last line; "" when it showed none.
std::string last_line(const testing_zal::RunResult& r) {
  const std::vector<std::string> lines = r.lines();
  return lines.empty() ? std::string() : lines.back();
}

bool leaves_a_temporary(const std::string& folder) {
  return std::any_of(fs::directory_iterator(folder), fs::directory_iterator(),
                     [](const fs::directory_entry& e) { return e.path().filename().string().ends_with(".zal-tmp"); });
}

// The map of the demo saved in a FAT folder under a name in capitals that,
// folded, is an output's. The listings are opened first, then the run log
// (written in place); the watershed file and the two templates (output
// selection, station list) later, each replacing its file by renaming a
// temporary over it.
TEST(CaseFolding, InAFolderThatFoldsCaseAnOutputSpelledOtherwiseIsTheMapsFile) {
  const std::string map = read_file(kDemo + "/demo.map");
  struct Case {
    std::string map_name;
    std::string output;  // the output whose open stops the run; "" for a run that ends normally
    std::string named{};  // the map's name in the answers, through its folder spelled otherwise; "" for map_name
  };
  const Case cases[] = {
      {"NEW_SHD.R2C", "new_shd.r2c"}, {"NEW_FORMAT.SHD", "new_format.shd"}, {"WFO_SPEC.NEW", "wfo_spec.new"},
      {"NEW.PDL", "new.pdl"},         {"ZAL_INFO.TXT", "zal_info.txt"},
      // The stale outputs new.map and new.shd are removed at start only when
      // the run does not read them.
      {"NEW.MAP", ""},                {"NEW.SHD", ""},
      // The run in work, the map named through ../WORK: one folder, which the
      // driver also numbers once for each spelling.
      {"NEW_SHD.R2C", "new_shd.r2c", "../WORK/NEW_SHD.R2C"},
  };
  for (const Case& c : cases) {
    const std::string named = c.named.empty() ? c.map_name : c.named;
    SCOPED_TRACE(named);
    // A fresh image for each run: the driver grows unreliable as files are
    // removed and made again in one mount.
    ImageFolder fat;
    if (!fat.mounted()) GTEST_SKIP() << fat.why_not();
    const std::string folder = c.named.empty() ? fat.path() : fat.path() + "/work";
    fs::create_directories(folder);
    const auto r = run_zal({.files = {{c.map_name, map}, {"zal_responses.txt", demo_responses_with("map_file_name", named)}},
                            .folder = folder,
                            .time_limit_seconds = kHangSeconds});
    ASSERT_FALSE(r.timed_out);
    // Read through the name it was saved under, however the folder lists it.
    EXPECT_TRUE(bytes_at(folder + "/" + c.map_name) == map) << "the map lost its bytes";
    EXPECT_FALSE(leaves_a_temporary(folder));
    if (!c.output.empty()) {
      const std::string stop =
          "cannot write " + c.output + ": it is the same file as " + named + ", an input of this run";
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err, stop + "\n");
      EXPECT_EQ(last_line(r), stop);
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(last_line(r), " Normal ending");
      const std::optional<std::string> watershed = bytes_at(folder + "/new_shd.r2c");
      EXPECT_TRUE(watershed && mask_dates(*watershed) == mask_dates(demo_watershed_with_map(c.map_name)))
          << "the watershed file is not the demo's";
    }
  }
}

// True when the system's temporary folder, where the runs go, folds case.
bool temporary_folder_folds_case() {
  testing_zal::InTempDir dir;
  testing_zal::write_text("probe", "lower\n");
  testing_zal::write_text("PROBE", "upper\n");
  return read_file("probe") != "lower\n";
}

// In a folder that does not fold case, names that differ only in case are
// two files: the map beside an earlier output of its name in small letters
// is a valid set-up, and a stale output so spelled is still removed.
TEST(CaseFolding, InAFolderThatDoesNotFoldCaseTwoSpellingsAreTwoFiles) {
  if (temporary_folder_folds_case()) GTEST_SKIP() << "the temporary folder folds case";
  const std::string map = read_file(kDemo + "/demo.map");
  const std::string earlier = "an earlier file\n";
  struct Case {
    std::string map_name;
    std::string beside;  // the earlier file in small letters
    bool stale;          // removed at start as a stale output; otherwise replaced by the watershed file
  };
  const Case cases[] = {{"NEW_SHD.R2C", "new_shd.r2c", false}, {"NEW.MAP", "new.map", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map_name);
    const auto r = run_zal({.fixture = kDemo,
                            .files = {{c.map_name, map},
                                      {c.beside, earlier},
                                      {"zal_responses.txt", demo_responses_with("map_file_name", c.map_name)}},
                            .time_limit_seconds = kHangSeconds});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_line(r), " Normal ending");
    EXPECT_TRUE(r.has(c.map_name) && r.file(c.map_name) == map) << "the map lost its bytes";
    EXPECT_EQ(r.has(c.beside), !c.stale);
    ASSERT_TRUE(r.has("new_shd.r2c"));
    EXPECT_TRUE(mask_dates(r.file("new_shd.r2c")) == mask_dates(demo_watershed_with_map(c.map_name)))
        << "the watershed file is not the demo's";
  }
}

}  // namespace

namespace {

// The console's last line is `stop`, standard error says it alone, and the
// run ended with status 1.
void expect_stop(const testing_zal::RunResult& r, const std::string& stop) {
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, stop + "\n");
  EXPECT_EQ(last_line(r), stop);
}

// A drive mounted for every user (allow_other, umask=0) lets every user make
// and write every file, but only the mount's owner change a mode: a user who
// is not its owner runs the demo to its normal ending there, each output as
// a clean run writes it, new and then replacing the first run's. Every file
// there shows mode 0777 whatever was asked, so the mode is passed over.
TEST(CaseFolding, ARunOfAnotherUserOnADriveMountedForEveryUserEndsNormally) {
  constexpr int kNobody = 65534;
  const auto good = run_zal({.fixture = kDemo});
  ASSERT_EQ(good.status, 0) << good.err;
  std::string skipped;
  const std::pair<ImageKind, const char*> drives[] = {
      {ImageKind::exfat, "exFAT"}, {ImageKind::ntfs_3g, "NTFS (ntfs-3g)"}, {ImageKind::lowntfs_3g, "NTFS (lowntfs-3g)"}};
  for (const auto& [kind, kind_name] : drives) {
    ImageFolder drive(kind);
    if (!drive.mounted()) {
      skipped += drive.why_not() + "; ";
      continue;
    }
    const std::string folder = drive.path() + "/run";
    fs::create_directory(folder);
    for (const char* which : {"new outputs", "outputs replaced"}) {
      SCOPED_TRACE(std::string(kind_name) + ", " + which);
      const auto r = run_zal({.fixture = kDemo,
                              .folder = folder,
                              .time_limit_seconds = kHangSeconds,
                              .uid = kNobody,
                              .gid = kNobody});
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(last_line(r), " Normal ending");
      EXPECT_FALSE(leaves_a_temporary(folder));
      ASSERT_EQ(r.files.size(), good.files.size());
      for (const auto& [name, bytes] : good.files)
        EXPECT_TRUE(r.has(name) && mask_dates(r.file(name)) == mask_dates(bytes)) << name;
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// exFAT folds every letter, not ASCII only: from the folder é1, the map named
// through ../É1 is the file an output of its name would replace; and a map
// named É is the file é that an output's link leads to (a name with no ASCII
// letter). The run stops at that output's open, naming both, and the map
// keeps its bytes.
TEST(CaseFolding, OnExfatEveryLetterFoldsAndAnOutputSpelledOtherwiseIsTheMapsFile) {
  const std::string map = read_file(kDemo + "/demo.map");
  const std::string lower = "\xC3\xA9", upper = "\xC3\x89";  // é, É
  struct Case {
    std::string output;
    bool linked;  // the output's name is a link, from a folder elsewhere, to é on the drive
  };
  for (const Case& c : {Case{"new_shd.r2c", false}, Case{"zal_info.txt", false}, Case{"new_shd.r2c", true}}) {
    SCOPED_TRACE(c.output + (c.linked ? ", a link" : ""));
    ImageFolder drive(ImageKind::exfat);
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    testing_zal::InTempDir elsewhere;
    const std::string folder = c.linked ? elsewhere.path().string() : drive.path() + "/" + lower + "1";
    const std::string saved = c.linked ? drive.path() + "/" + lower : folder + "/" + c.output;
    const std::string named = c.linked ? drive.path() + "/" + upper : "../" + upper + "1/" + c.output;
    fs::create_directories(folder);
    testing_zal::write_text(saved, map);
    const auto r = run_zal({.files = {{"zal_responses.txt", demo_responses_with("map_file_name", "'" + named + "'")}},
                            .symlinks = c.linked ? std::map<std::string, std::string>{{c.output, saved}}
                                                 : std::map<std::string, std::string>{},
                            .folder = folder,
                            .time_limit_seconds = kHangSeconds});
    ASSERT_FALSE(r.timed_out);
    expect_stop(r, "cannot write " + c.output + ": it is the same file as " + named + ", an input of this run");
    EXPECT_TRUE(bytes_at(saved) == map) << "the map lost its bytes";
    EXPECT_FALSE(leaves_a_temporary(folder));
    EXPECT_FALSE(leaves_a_temporary(drive.path()));
  }
}

// One file system reached through two mount points (a bind mount) holds one
// file under one path from its root, whichever mount point leads there: the
// map named through the other mount point is the file of the output of its
// name. Files of one name in two folders are two files: a map sub/new.pdl
// beside the output new.pdl runs again and again.
TEST(CaseFolding, InAFolderThatFoldsCaseAFileIsKnownByItsPathFromTheFileSystemsRoot) {
  const std::string map = read_file(kDemo + "/demo.map");
  for (const bool run_in_second : {false, true}) {
    SCOPED_TRACE(run_in_second ? "run through the second mount point" : "map named through the second mount point");
    ImageFolder fat;
    if (!fat.mounted()) GTEST_SKIP() << fat.why_not();
    const std::string second = fat.second_path();
    ASSERT_FALSE(second.empty()) << "no bind mount";
    const std::string folder = run_in_second ? second : fat.path();
    const std::string named = (run_in_second ? fat.path() : second) + "/NEW_SHD.R2C";
    const auto r = run_zal({.files = {{"NEW_SHD.R2C", map}, {"zal_responses.txt", demo_responses_with("map_file_name", "'" + named + "'")}},
                            .folder = folder,
                            .time_limit_seconds = kHangSeconds});
    ASSERT_FALSE(r.timed_out);
    expect_stop(r, "cannot write new_shd.r2c: it is the same file as " + named + ", an input of this run");
    EXPECT_TRUE(bytes_at(folder + "/NEW_SHD.R2C") == map) << "the map lost its bytes";
    EXPECT_FALSE(leaves_a_temporary(folder));
  }
  // On exFAT, whose driver writes a file again as often as asked (the run
  // log is written over in place).
  ImageFolder drive(ImageKind::exfat);
  if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
  for (const int run : {1, 2}) {
    SCOPED_TRACE("run " + std::to_string(run));
    const auto r = run_zal({.files = run == 1 ? std::map<std::string, std::string>{{"sub/new.pdl", map},
                                                                                    {"zal_responses.txt",
                                                                                     demo_responses_with("map_file_name", "sub/new.pdl")}}
                                              : std::map<std::string, std::string>{},
                            .folder = drive.path(),
                            .time_limit_seconds = kHangSeconds});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_line(r), " Normal ending");
    EXPECT_TRUE(bytes_at(drive.path() + "/sub/new.pdl") == map) << "the map lost its bytes";
    EXPECT_TRUE(bytes_at(drive.path() + "/new.pdl")) << "no new.pdl";
  }
}

// Two outputs whose links lead to two spellings of one file in a folder that
// folds case: the second output's open stops the run, naming the first,
// which is replacing that file, and the file keeps its earlier bytes.
TEST(CaseFolding, TwoOutputsLedToTwoSpellingsOfOneFileAreOneFile) {
  ImageFolder fat;
  if (!fat.mounted()) GTEST_SKIP() << fat.why_not();
  const std::string earlier = "an earlier listing\n";
  testing_zal::write_text(fat.path() + "/x.shd", earlier);
  const auto r = run_zal({.fixture = kDemo,
                          .symlinks = {{"new_format.shd", fat.path() + "/x.shd"}, {"old_format.shd", fat.path() + "/X.SHD"}},
                          .time_limit_seconds = kHangSeconds});
  ASSERT_FALSE(r.timed_out);
  expect_stop(r, "cannot write old_format.shd: it is the same file as new_format.shd, which this run is writing");
  EXPECT_TRUE(bytes_at(fat.path() + "/x.shd") == earlier) << "the file lost its bytes";
  EXPECT_FALSE(leaves_a_temporary(fat.path()));
}

}  // namespace
