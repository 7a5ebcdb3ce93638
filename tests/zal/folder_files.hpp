#pragma once
// What whole runs leave in their folders, for tests that compare them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "support/run_zal.hpp"

namespace testing_zal {

// The names of the files a run left in its folder.
inline std::set<std::string> names_of(const RunResult& r) {
  std::set<std::string> names;
  for (const auto& [name, text] : r.files) names.insert(name);
  return names;
}

// Every entry of a folder with its inode and, for a file, its bytes: a file
// removed and made again shows as changed even with the same bytes. A file
// the test's user may not read (one a case makes writable only) shows its
// size, mode and time of change instead, which a write would change.
inline std::map<std::string, std::pair<ino_t, std::string>> folder_state(const std::string& folder) {
  std::map<std::string, std::pair<ino_t, std::string>> state;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string seen;
    if (S_ISREG(st.st_mode) && ::access(e.path().c_str(), R_OK) == 0)
      seen = read_file(e.path().string());
    else if (S_ISREG(st.st_mode))
      seen = "not readable: " + std::to_string(st.st_size) + " bytes, mode " + std::to_string(st.st_mode) +
             ", changed at " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    state[e.path().filename().string()] = {st.st_ino, seen};
  }
  return state;
}

// The run left the files of `good`, byte for byte but for their dates.
inline void expect_the_outputs_of(const RunResult& r, const RunResult& good) {
  EXPECT_EQ(names_of(r), names_of(good));
  for (const auto& [name, bytes] : good.files) EXPECT_TRUE(mask_dates(r.file(name)) == mask_dates(bytes)) << name;
}

}  // namespace testing_zal
