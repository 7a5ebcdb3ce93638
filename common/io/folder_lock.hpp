#pragma once
// One run at a time writes in a folder. A run takes an exclusive lock on its
// working folder (flock on the folder itself, without waiting) before it
// opens, writes or removes any file there, and holds it to its end; the system
// drops it however the process ends, so a killed run leaves no stale lock. A
// second run in the folder stops at once, naming the folder, before it has
// touched anything: it can neither remove the first run's temporaries as
// leftovers nor put its own files in place among the first run's.
//
// The lock belongs to the open folder, not to the process: a second lock
// taken in the same process while the first is held is refused as well.
// Where the folder cannot be opened for reading or its file system keeps no
// locks, the run goes on without one, as it always did.
namespace recio {

class FolderLock {
 public:
  // Locks the working folder; stops the run when another run holds it.
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace recio
