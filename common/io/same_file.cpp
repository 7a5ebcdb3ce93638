#include "io/same_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "io/descriptor.hpp"
#include "io/output_site.hpp"

namespace recio {

namespace {

std::string swapped_case(std::string_view leaf) {
  std::string swapped(leaf);
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return swapped;
}

// Whether the open folder `folder` lists `a` and `b`, each spelled exactly
// so; false for both when it cannot be listed.
struct Listed {
  bool a = false;
  bool b = false;
  bool read = false;  // the folder could be listed
};
Listed listed(int folder, const std::string& a, const std::string& b) {
  Listed found;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return found;
  }
  found.read = true;
  while (const dirent* entry = ::readdir(dir)) {
    found.a = found.a || a == entry->d_name;
    found.b = found.b || b == entry->d_name;
  }
  ::closedir(dir);
  return found;
}

// The path of the open folder `folder` as the system names it; where it
// cannot tell, a name made of the folder's device and inode.
std::string path_of(int folder, const struct stat& in) {
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  std::string path(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n > 0 && static_cast<std::size_t>(n) < path.size()) {
    path.resize(static_cast<std::size_t>(n));
    return path;
  }
  return std::to_string(in.st_dev) + ":" + std::to_string(in.st_ino);
}

}  // namespace

std::string folded(std::string_view leaf) {
  std::string lower(leaf);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool same_file(const FileKey& a, const FileKey& b) {
  return a.id == b.id || (!a.folded.empty() && a.id.device == b.id.device && a.folded == b.folded);
}

bool folds_case(int folder, const std::string& leaf) {
  const std::string swapped = swapped_case(leaf);
  if (swapped == leaf) return false;  // no letters: no other spelling
  struct stat as_named{}, as_swapped{};
  // Where one spelling leads to nothing, the folder tells the two apart: on
  // a file system that folds case both lead to the file or neither does.
  if (::fstatat(folder, leaf.c_str(), &as_named, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstatat(folder, swapped.c_str(), &as_swapped, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (id_of(as_named) == id_of(as_swapped)) return true;
  const Listed found = listed(folder, leaf, swapped);
  return !found.read || !(found.a && found.b);
}

FileKey key_of(int folder, const std::string& leaf, const struct stat& st) {
  FileKey key{id_of(st), {}};
  struct stat in{};
  if (folds_case(folder, leaf) && ::fstat(folder, &in) == 0) key.folded = folded(path_of(folder, in) + "/" + leaf);
  return key;
}

std::optional<FileKey> file_key_at(int folder, const std::string& leaf) {
  struct stat st{};
  if (::fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return key_of(folder, leaf, st);
}

std::optional<FileKey> file_key(const std::string& name) {
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const std::optional<std::filesystem::path> target = followed_links(name);
  if (target && target->has_filename()) {
    const std::filesystem::path folder = target->has_parent_path() ? target->parent_path() : ".";
    const Descriptor in(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (in)
      if (std::optional<FileKey> key = file_key_at(in.get(), target->filename().string())) return key;
  }
  return FileKey{id_of(st), {}};
}

}  // namespace recio
