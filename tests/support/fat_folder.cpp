#include "support/fat_folder.hpp"

#include <fcntl.h>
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

constexpr std::uintmax_t kImageBytes = 16 << 20;

// The program `name` found on the PATH or in the system's folders of
// administration programs (mkfs.vfat is there, and not on every PATH).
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

}  // namespace

FatFolder::FatFolder() {
  if (!small_disks_available()) {
    why_not_ = "a FAT folder is mounted only as root, in a mount namespace of this test process";
    return;
  }
  const std::optional<std::string> fusefat = program("fusefat"), mkfs = program("mkfs.vfat");
  if (!fusefat || !mkfs) {
    why_not_ = !fusefat ? "fusefat (Debian package fusefat) is not installed"
                        : "mkfs.vfat (Debian package dosfstools) is not installed";
    return;
  }
  std::string tmpl = (fs::temp_directory_path() / "zal-fat-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  const fs::path image = root_ / "fat.img";
  { std::ofstream(image, std::ios::binary); }
  fs::resize_file(image, kImageBytes);
  fs::create_directory(path());
  if (waited(start({*mkfs, image.string()})) != 0) {
    why_not_ = "mkfs.vfat could not make a FAT image";
    return;
  }
  // In the foreground (-f), so that the driver stays this process's child
  // and ends with it; single-threaded (-s): a test's run waits on one
  // request at a time, and the driver is spared any race of its own.
  driver_ = start({*fusefat, "-f", "-s", "-o", "rw+", image.string(), path()});
  // Mounted once the mount point lies on a device of its own.
  struct stat outside {};
  ::stat(root_.c_str(), &outside);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (!mounted_) {
    int wstatus = 0;
    if (::waitpid(driver_, &wstatus, WNOHANG) == driver_) {
      driver_ = -1;
      why_not_ = "fusefat could not mount a FAT image (is /dev/fuse there?)";
      return;
    }
    struct stat at {};
    mounted_ = ::stat(path().c_str(), &at) == 0 && at.st_dev != outside.st_dev;
    if (!mounted_ && std::chrono::steady_clock::now() >= deadline) {
      why_not_ = "fusefat did not mount a FAT image in time";
      return;
    }
    if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

FatFolder::~FatFolder() {
  unmount();
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

// The driver ends by itself once its mount is gone; one that does not, or
// one whose mount never came, is killed.
void FatFolder::unmount() {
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
