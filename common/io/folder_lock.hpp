#pragma once
// One run at a time writes in a folder. A run takes an exclusive lock (flock
// on the folder itself, without waiting) on its working folder before it
// opens, writes or removes any file there, and on every other folder where it
// makes a temporary or writes a file (the run log or a report, through a
// link) before it removes or makes anything there, and holds them
// to its end; the system drops them however the process ends, so a killed run
// leaves no stale lock. A second run that needs a folder another run holds
// stops at once, naming the folder, before it has touched anything there: it
// can neither remove the first run's temporaries as leftovers nor put its own
// files in place among the first run's.
//
// A lock belongs to the open folder, not to the process: a second lock taken
// on a new descriptor of a folder this process holds is refused as well. So
// each folder is locked once, told apart by device and inode whatever path
// leads to it. Where a folder cannot be opened for reading or its file system
// keeps no locks, it is noted as unlocked and the run goes on without a lock
// there: what may be another run's file is then never removed (io/channels).
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recio {

class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Locks `folder` ("" for the working folder) unless this run met it
  // before. True when this run holds its lock, false when it cannot be
  // locked. Stops the run, naming the folder, when another run holds it.
  bool lock(const std::string& folder);
  // True when `folder` is one this run met and could not lock.
  bool unlocked(const std::string& folder) const;

 private:
  struct Folder {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int fd = -1;  // the open folder holding the lock; -1 when it could not be locked
  };
  const Folder* find(const struct stat& st) const;
  std::vector<Folder> folders_;
};

// The folder as it is shown in a message: its full path when it can be
// found, otherwise as given ("." for "").
std::string shown_folder(const std::string& folder);

}  // namespace recio
