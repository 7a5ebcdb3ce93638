#pragma once
// A working folder whose watershed file no temporary beside it can replace
// (a folder with content stands at the temporary's name), so that its new
// bytes wait in a temporary folder of the test's own; the map asks the slope
// question while they wait. The file is new_shd.r2c itself, or, through a
// link, sub/other.r2c: a file in another folder under another name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/negative_slope_map.hpp"

namespace testing_zal {

struct HeldWatershed {
  InTempDir dir;
  std::string folder = dir.path().string() + "/work";
  std::string temporaries = dir.path().string() + "/tmp";
  std::string file_folder;  // the folder the file is in
  std::string leaf;         // its name there
  std::string file;         // its path
  std::string blocker;      // the folder at its temporary's name

  explicit HeldWatershed(const std::string& earlier, bool through_a_link = false)
      : file_folder(through_a_link ? folder + "/sub" : folder), leaf(through_a_link ? "other.r2c" : "new_shd.r2c") {
    file = file_folder + "/" + leaf;
    blocker = file + ".zal-tmp";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(temporaries);
    std::filesystem::copy(std::string(ZAL_EXAMPLES) + "/demo", folder);
    std::filesystem::create_directories(file_folder);
    write_text(folder + "/demo.map", map_with_a_negative_slope());
    write_text(file, earlier);
    if (through_a_link) std::filesystem::create_symlink("sub/other.r2c", folder + "/new_shd.r2c");
    std::filesystem::create_directory(blocker);
    write_text(blocker + "/x", "x\n");
  }
  // The name under which the file's bytes wait in the temporary folder,
  // without its ending: "zal-<device>-<inode>-<k>-<name>", the device and
  // inode those of the folder the file is in.
  std::string held(int k) const {
    struct stat st {};
    EXPECT_EQ(::stat(file_folder.c_str(), &st), 0);
    return temporaries + "/zal-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
           std::to_string(k) + "-" + leaf;
  }
  std::set<std::string> temporary_files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temporaries)) names.insert(e.path().string());
    return names;
  }
  RunResult run(std::map<std::string, std::string> env = {}) const {
    env.emplace("TMPDIR", temporaries);
    std::string yes;  // at every pause and at the question
    for (int k = 0; k < 100; ++k) yes += "y\n";
    return run_zal({.input = yes, .env = env, .folder = folder, .time_limit_seconds = kHangSeconds});
  }
};

}  // namespace testing_zal
