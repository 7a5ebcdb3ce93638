#include "io/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

const char* path_of(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

}  // namespace

std::string shown_folder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::canonical(path_of(folder), ec);
  return shown_text(ec ? std::string(path_of(folder)) : full.string());
}

FolderLocks::~FolderLocks() {
  for (const Folder& f : folders_)
    if (f.fd >= 0) ::close(f.fd);
}

const FolderLocks::Folder* FolderLocks::find(const struct stat& st) const {
  for (const Folder& f : folders_)
    if (f.device == static_cast<std::uint64_t>(st.st_dev) && f.inode == static_cast<std::uint64_t>(st.st_ino)) return &f;
  return nullptr;
}

bool FolderLocks::unlocked(const std::string& folder) const {
  struct stat st{};
  if (::stat(path_of(folder), &st) != 0) return false;
  const Folder* f = find(st);
  return f != nullptr && f->fd < 0;
}

bool FolderLocks::lock(const std::string& folder) {
  const int fd = ::open(path_of(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 ? ::fstat(fd, &st) != 0 : ::stat(path_of(folder), &st) != 0) {
    // Gone or out of reach: no file can be made in it either.
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (const Folder* f = find(st)) {
    // Met before, under this path or another: its lock is not taken twice.
    if (fd >= 0) ::close(fd);
    return f->fd >= 0;
  }
  Folder entry{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), fd};
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    ::close(fd);
    if (reason == EWOULDBLOCK)
      stop("another run is writing in the folder " + shown_folder(folder) +
           ": one run at a time may work there; wait for it to end");
    entry.fd = -1;  // a file system that keeps no locks
  }
  folders_.push_back(entry);
  return entry.fd >= 0;
}

}  // namespace recio
