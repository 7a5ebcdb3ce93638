#pragma once
// A fresh temporary folder that is the working folder for one test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace testing_zal {

class InTempDir {
 public:
  InTempDir() : old_(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zal-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  ~InTempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// Writes `text` to the file `name` as it stands (no line-feed translation).
inline void write_text(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A relative file name of exactly `length` bytes (at least last.size()) that
// ends in `last`: folders of 100 `letter`s, the last one shorter and glued to
// `last`, so no part of it passes the 255 bytes a name in a folder may have.
// Its first 256 bytes end inside the third folder's name: cut there, it names
// a file beside that folder.
inline std::string deep_name(std::size_t length, const std::string& last, char letter) {
  std::string name;
  for (std::size_t i = 0; i + last.size() < length; ++i) name += (i + 1) % 101 == 0 ? '/' : letter;
  return name + last;
}

// A working folder laid out from a fixture folder and more files, in a
// temporary folder of its own, removed when this goes (not the current folder).
class StagedFolder {
 public:
  StagedFolder(const std::string& fixture, const std::map<std::string, std::string>& files) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zal-staged-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::copy(fixture, dir_, std::filesystem::copy_options::recursive);
    for (const auto& [name, text] : files) put(name, text);
  }
  ~StagedFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  void put(const std::string& name, const std::string& text) { write_text((dir_ / name).string(), text); }
  void remove(const std::string& name) { std::filesystem::remove(dir_ / name); }
  void make_folder(const std::string& name) {
    remove(name);
    std::filesystem::create_directory(dir_ / name);
  }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_zal
