#include "io/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

FolderLock::FolderLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  const int reason = errno;
  ::close(fd_);
  fd_ = -1;
  if (reason != EWOULDBLOCK) return;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  stop("another run is writing in the folder " + shown_text(ec ? "." : folder.string()) +
       ": one run at a time may work there; wait for it to end");
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace recio
