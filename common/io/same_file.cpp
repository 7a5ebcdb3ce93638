#include "io/same_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "io/descriptor.hpp"
#include "io/output_site.hpp"

namespace recio {

namespace {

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

// The path of the open folder `folder` as the system names it, through the
// mount it was reached by; none when it cannot tell.
std::optional<std::string> system_path_of(int folder) {
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  std::string path(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path[0] != '/') return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// The field `text` of a line of the mount table, its escapes (`\040` for a
// blank, `\134` for a backslash) turned back into the bytes they stand for.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto octal = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '7'; };
    if (text[k] == '\\' && octal(k + 1) && octal(k + 2) && octal(k + 3)) {
      out += static_cast<char>((text[k + 1] - '0') * 64 + (text[k + 2] - '0') * 8 + (text[k + 3] - '0'));
      k += 3;
    } else {
      out += text[k];
    }
  }
  return out;
}

// The first `count` fields of the line `line`, split at blanks; fewer when
// the line has fewer.
std::vector<std::string_view> fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() < count && !line.empty()) {
    const std::size_t end = line.find(' ');
    out.push_back(line.substr(0, end));
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  }
  return out;
}

// The part of `path` below the mount point `point`, starting with "/" (""
// for the mount point itself); none when `path` does not lie in it.
std::optional<std::string_view> below(std::string_view path, std::string_view point) {
  if (point == "/") return path;
  if (!path.starts_with(point)) return std::nullopt;
  const std::string_view rest = path.substr(point.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  return rest;
}

}  // namespace

std::optional<std::string> path_from_root(std::string_view table, unsigned major, unsigned minor,
                                          std::string_view path) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  std::optional<std::string> found;
  std::size_t longest = 0;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    // The mount's id, its parent's, the device, the mount's root within the
    // file system, the mount point.
    const std::vector<std::string_view> f = fields(line, 5);
    if (f.size() < 5 || f[2] != device) continue;
    const std::string point = unescaped(f[4]);
    const std::optional<std::string_view> rest = below(path, point);
    // Of mounts on one mount point, the last is the one seen there.
    if (!rest || point.size() < longest) continue;
    longest = point.size();
    std::string root = unescaped(f[3]);
    if (root.ends_with('/') && rest->starts_with('/')) root.pop_back();
    found = root + std::string(*rest);
    if (found->empty()) found = "/";
  }
  return found;
}

std::string path_in_file_system(int folder, const struct stat& in) {
  const std::optional<std::string> path = system_path_of(folder);
  if (!path) return std::to_string(in.st_dev) + ":" + std::to_string(in.st_ino);
  std::ifstream table("/proc/self/mountinfo", std::ios::binary);
  if (!table.is_open()) return *path;
  std::ostringstream text;
  text << table.rdbuf();
  const std::optional<std::string> from_root = path_from_root(text.str(), major(in.st_dev), minor(in.st_dev), *path);
  return from_root ? *from_root : *path;
}

bool same_file(const FileKey& a, const FileKey& b) {
  return a.id == b.id || (!a.folded.empty() && a.id.device == b.id.device && a.folded == b.folded);
}

namespace {

// True when the open folder `folder` folds `leaf` and `swapped`, two
// spellings of one name, to one.
bool folds_to_one(int folder, const std::string& leaf, const std::string& swapped) {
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

}  // namespace

bool folds_case(int folder, const std::string& leaf) {
  // The ASCII letters first: a file system that folds those alone (FAT
  // through some drivers) may tell other letters' cases apart.
  const std::string ascii = swapped_case(leaf, true);
  if (ascii != leaf && folds_to_one(folder, leaf, ascii)) return true;
  const std::string every = swapped_case(leaf, false);
  return every != leaf && every != ascii && folds_to_one(folder, leaf, every);
}

FileKey key_of(int folder, const std::string& leaf, const struct stat& st) {
  FileKey key{id_of(st), {}};
  struct stat in{};
  if (folds_case(folder, leaf) && ::fstat(folder, &in) == 0) {
    const std::string path = path_in_file_system(folder, in);
    key.folded = folded(path + (path.ends_with('/') ? "" : "/") + leaf);
  }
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
