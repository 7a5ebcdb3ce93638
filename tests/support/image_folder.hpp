#pragma once
// A folder on a file system of another kind than the test machine's: a fresh
// image of its own, mounted through a FUSE driver in this test process's
// mount namespace (see small_disks_available()), so that no other process
// sees it. The driver runs as a child of this process and ends with it: a
// test that fails or crashes leaves no mount and no driver behind.
//
//   fat:      FAT through fusefat, which folds the case of names and gives
//             each spelling of a name an inode number of its own.
//   exfat:    exFAT through exfat-fuse, mounted for every user (allow_other,
//             umask=0): every file shows mode 0777 and root as its owner,
//             and only the mount's owner may change a mode. exfat-fuse run
//             by root mounts block devices only: the image is put on a loop
//             device, which the system lets go once the driver has ended.
//   ntfs_3g:  NTFS through ntfs-3g, mounted for every user as exfat is.
//   lowntfs_3g: the same through lowntfs-3g.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_zal {

enum class ImageKind { fat, exfat, ntfs_3g, lowntfs_3g };

class ImageFolder {
 public:
  // Makes and mounts the image; mounted() tells whether that worked.
  explicit ImageFolder(ImageKind kind = ImageKind::fat);
  // Unmounts the image, waits for the driver to end, and removes the image.
  ~ImageFolder();
  ImageFolder(const ImageFolder&) = delete;
  ImageFolder& operator=(const ImageFolder&) = delete;

  bool mounted() const { return why_not_.empty(); }
  // Why no such folder could be had here (not root, a program missing, the
  // mount refused), for the test's skip; empty when mounted.
  const std::string& why_not() const { return why_not_; }
  // The mounted folder. The folders above it may be passed through by every
  // user.
  std::string path() const { return (root_ / "mnt").string(); }
  // A second mount point of the same mount (a bind mount), made at the first
  // call: every file of path() is there too, under the same path within the
  // file system. Empty when it cannot be made.
  std::string second_path();

 private:
  void unmount();

  std::filesystem::path root_;  // holds the image and the mount points
  pid_t driver_ = -1;           // the FUSE driver, in the foreground
  bool mounted_ = false;
  bool bound_ = false;  // second_path() is mounted
  std::string why_not_;
};

}  // namespace testing_zal
