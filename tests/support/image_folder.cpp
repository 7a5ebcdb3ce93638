#include "support/image_folder.hpp"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/run_zal.hpp"

namespace fs = std::filesystem;

namespace testing_zal {

namespace {


// The program `name` found on the PATH or in the system's folders of
// administration programs (mkfs.vfat, mkntfs and mount.exfat-fuse are there,
// and not on every PATH).
std::optional<std::string> program(const std::string& name) {
  std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::istringstream in(folders);
  for (std::string folder; std::getline(in, folder, ':');) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// Starts `argv` with standard input, output and error on /dev/null (the
// driver and mkfs.vfat talk on them). The child is killed when this process
// ends, so that no driver outlives a test that crashed.
pid_t start(std::vector<std::string> argv_s) {
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) ::_exit(127);
  for (const int fd : {0, 1, 2}) ::dup2(null, fd);
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The exit status of `pid`, waited for; -1 when it did not exit by itself.
int waited(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// True once `pid` has ended, within `seconds`.
bool ended_within(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wstatus = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = ::waitpid(pid, &wstatus, WNOHANG);
    if (ended == pid || (ended < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// How an image of one kind is made and mounted.
struct Kind {
  std::uintmax_t bytes;
  std::string mkfs;                     // the program that makes the file system
  std::vector<std::string> mkfs_flags;  // before the image
  std::string mkfs_package;
  std::string driver;
  std::vector<std::string> driver_flags;  // before the image (or its loop device) and the mount point
  std::string driver_package;
  bool on_loop_device = false;  // the driver mounts block devices only
};

Kind kind_of(ImageKind kind) {
  // Mounted for every user, as a shared data drive often is; in the
  // foreground, so that the driver stays this process's child.
  const std::string for_everyone = "allow_other,umask=0";
  switch (kind) {
    case ImageKind::fat:
      // Single-threaded (-s): a test's run waits on one request at a time,
      // and the driver is spared any race of its own.
      return {16 << 20, "mkfs.vfat", {}, "dosfstools", "fusefat", {"-f", "-s", "-o", "rw+"}, "fusefat"};
    case ImageKind::exfat:
      return {32 << 20, "mkfs.exfat", {}, "exfatprogs", "mount.exfat-fuse", {"-d", "-o", for_everyone}, "exfat-fuse",
              true};
    case ImageKind::ntfs_3g:
    case ImageKind::lowntfs_3g:
      return {32 << 20,
              "mkntfs",
              {"-F", "-f", "-q"},
              "ntfs-3g",
              kind == ImageKind::ntfs_3g ? "ntfs-3g" : "lowntfs-3g",
              {"-o", "no_detach," + for_everyone},
              "ntfs-3g"};
  }
  return {};
}

// A loop device that holds `image`, open, and its name (`device`); the
// system lets it go once the last process that holds it open has closed it.
// -1 when none can be had, with `why` saying why.
int loop_device_of(const fs::path& image, std::string& device, std::string& why) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    why = "no loop device can be had here (/dev/loop-control)";
    return -1;
  }
  const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  int loop = -1;
  // Another test may take the free device first: then the next one is tried.
  for (int tries = 0; loop < 0 && file >= 0 && tries < 20; ++tries) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    device = "/dev/loop" + std::to_string(number);
    loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0) break;
    if (::ioctl(loop, LOOP_SET_FD, file) != 0) {
      ::close(loop);
      loop = -1;
      continue;
    }
    loop_info64 info{};
    info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop, LOOP_SET_STATUS64, &info) != 0) {
      ::ioctl(loop, LOOP_CLR_FD, 0);
      ::close(loop);
      loop = -1;
      break;
    }
  }
  if (file >= 0) ::close(file);
  ::close(control);
  if (loop < 0) why = "no loop device could be set up for the image";
  return loop;
}

}  // namespace

ImageFolder::ImageFolder(ImageKind image_kind) {
  const Kind kind = kind_of(image_kind);
  if (!small_disks_available()) {
    why_not_ = "an image is mounted only as root, in a mount namespace of this test process";
    return;
  }
  const std::optional<std::string> driver = program(kind.driver), mkfs = program(kind.mkfs);
  if (!driver || !mkfs) {
    why_not_ = !driver ? kind.driver + " (Debian package " + kind.driver_package + ") is not installed"
                       : kind.mkfs + " (Debian package " + kind.mkfs_package + ") is not installed";
    return;
  }
  std::string tmpl = (fs::temp_directory_path() / "zal-image-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  // Passed through by a run as another user.
  fs::permissions(root_, fs::perms(0711));
  const fs::path image = root_ / "image";
  { std::ofstream(image, std::ios::binary); }
  fs::resize_file(image, kind.bytes);
  fs::create_directory(path());
  std::vector<std::string> mkfs_argv{*mkfs};
  mkfs_argv.insert(mkfs_argv.end(), kind.mkfs_flags.begin(), kind.mkfs_flags.end());
  mkfs_argv.push_back(image.string());
  if (waited(start(mkfs_argv)) != 0) {
    why_not_ = kind.mkfs + " could not make an image";
    return;
  }
  std::string device = image.string();
  int loop = -1;
  if (kind.on_loop_device) {
    loop = loop_device_of(image, device, why_not_);
    if (loop < 0) return;
  }
  std::vector<std::string> driver_argv{*driver};
  driver_argv.insert(driver_argv.end(), kind.driver_flags.begin(), kind.driver_flags.end());
  driver_argv.push_back(device);
  driver_argv.push_back(path());
  driver_ = start(driver_argv);
  // Mounted once the mount point lies on a device of its own.
  struct stat outside {};
  ::stat(root_.c_str(), &outside);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (!mounted_) {
    int wstatus = 0;
    if (::waitpid(driver_, &wstatus, WNOHANG) == driver_) {
      driver_ = -1;
      why_not_ = kind.driver + " could not mount an image (is /dev/fuse there?)";
      break;
    }
    struct stat at {};
    mounted_ = ::stat(path().c_str(), &at) == 0 && at.st_dev != outside.st_dev;
    if (!mounted_ && std::chrono::steady_clock::now() >= deadline) {
      why_not_ = kind.driver + " did not mount an image in time";
      break;
    }
    if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The driver holds the loop device now, or failed: it goes when the
  // driver ends.
  if (loop >= 0) ::close(loop);
}

std::string ImageFolder::second_path() {
  const fs::path second = root_ / "second";
  if (!bound_ && mounted_) {
    std::error_code ec;
    fs::create_directory(second, ec);
    bound_ = !ec && ::mount(path().c_str(), second.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  return bound_ ? second.string() : std::string();
}

ImageFolder::~ImageFolder() {
  unmount();
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

// The driver ends by itself once its mount is gone; one that does not, or
// one whose mount never came, is killed.
void ImageFolder::unmount() {
  if (bound_) ::umount2((root_ / "second").c_str(), MNT_DETACH);
  bound_ = false;
  if (mounted_) {
    // A run that just ended may still hold a file there for a moment.
    for (int tries = 0; ::umount2(path().c_str(), 0) != 0; ++tries) {
      if (errno != EBUSY || tries == 500) {
        ::umount2(path().c_str(), MNT_DETACH);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mounted_ = false;
  } else if (driver_ > 0) {
    ::kill(driver_, SIGKILL);
    waited(driver_);
    driver_ = -1;
    ::umount2(path().c_str(), MNT_DETACH);  // a mount the driver may have made as it was killed
  }
  if (driver_ > 0 && !ended_within(driver_, 30)) {
    ::kill(driver_, SIGKILL);
    waited(driver_);
  }
  driver_ = -1;
}

}  // namespace testing_zal
