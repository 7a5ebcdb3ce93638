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
// there: what may be another run's file is then never removed (io/output_site).
//
// A folder met is held open until the end of the run: every file the run
// makes, renames or removes there is named relative to that descriptor, so a
// link re-pointed or a folder renamed meanwhile never sends a call elsewhere.
#include <deque>
#include <string>

#include "io/file_id.hpp"

namespace recio {

class FolderLocks {
 public:
  struct Folder {
    FileId id{};
    int fd = -1;          // open for reading, or only as a place (O_PATH) where it may not be read
    bool locked = false;  // this run holds its lock
  };

  FolderLocks() = default;
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Opens and locks `folder` ("" for the working folder) the first time this
  // run meets it, under this path or another; the same folder afterwards.
  // Null when it cannot be opened at all (errno says why). Stops the run,
  // naming the folder, when another run holds it.
  const Folder* settle(const std::string& folder);
  // settle(), for a folder the run writes in by name: true when this run
  // holds its lock, false when it cannot be locked.
  bool lock(const std::string& folder);
  // True when `folder` is one this run met and could not lock.
  bool unlocked(const std::string& folder) const;

 private:
  const Folder* find(FileId id) const;
  std::deque<Folder> folders_;  // never moved: callers keep pointers to them
};

// The folder as it is shown in a message: its full path when it can be
// found, otherwise as given ("." for "").
std::string shown_folder(const std::string& folder);

}  // namespace recio
