#pragma once
// A folder whose file system folds case: a fresh FAT image of its own,
// mounted through the FUSE driver fusefat in this test process's mount
// namespace (see small_disks_available()), so that no other process sees it.
// The driver runs as a child of this process and ends with it: a test that
// fails or crashes leaves no mount and no driver behind.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_zal {

class FatFolder {
 public:
  // Makes and mounts the image; mounted() tells whether that worked.
  FatFolder();
  // Unmounts the image, waits for the driver to end, and removes the image.
  ~FatFolder();
  FatFolder(const FatFolder&) = delete;
  FatFolder& operator=(const FatFolder&) = delete;

  bool mounted() const { return why_not_.empty(); }
  // Why no FAT folder could be had here (not root, a program missing, the
  // mount refused), for the test's skip; empty when mounted.
  const std::string& why_not() const { return why_not_; }
  // The mounted folder.
  std::string path() const { return (root_ / "mnt").string(); }

 private:
  void unmount();

  std::filesystem::path root_;  // holds the image and the mount point
  pid_t driver_ = -1;           // fusefat, in the foreground
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace testing_zal
