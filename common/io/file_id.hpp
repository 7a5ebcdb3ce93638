#pragma once
// A file as the system knows it: two names lead to one file when they give the
// same device and inode, however the names are spelled.
#include <sys/stat.h>

#include <cstdint>

namespace recio {

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

inline FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace recio
