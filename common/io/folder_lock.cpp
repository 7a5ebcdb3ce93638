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
  for (const Folder& f : folders_) ::close(f.fd);
}

const FolderLocks::Folder* FolderLocks::find(FileId id) const {
  for (const Folder& f : folders_)
    if (f.id == id) return &f;
  return nullptr;
}

bool FolderLocks::unlocked(const std::string& folder) const {
  struct stat st{};
  if (::stat(path_of(folder), &st) != 0) return false;
  const Folder* f = find(id_of(st));
  return f != nullptr && !f->locked;
}

const FolderLocks::Folder* FolderLocks::settle(const std::string& folder) {
  // A folder its user may write in but not list is held as a place only.
  int fd = ::open(path_of(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool readable = fd >= 0;
  if (!readable) fd = ::open(path_of(folder), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;  // gone or out of reach: no file can be made in it either
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  if (const Folder* f = find(id_of(st))) {
    // Met before, under this path or another: its lock is not taken twice.
    ::close(fd);
    return f;
  }
  Folder entry{id_of(st), fd, false};
  if (readable && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    entry.locked = true;
  } else if (readable && errno == EWOULDBLOCK) {
    ::close(fd);
    stop("another run is writing in the folder " + shown_folder(folder) +
         ": one run at a time may work there; wait for it to end");
  }
  // Otherwise a file system that keeps no locks: held open, not locked.
  folders_.push_back(entry);
  return &folders_.back();
}

bool FolderLocks::lock(const std::string& folder) {
  const Folder* f = settle(folder);
  return f != nullptr && f->locked;
}

}  // namespace recio
