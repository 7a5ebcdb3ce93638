#include "io/placement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

#include "io/ending_signals.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

// "<what>: <the system's reason>", for the error of the call that failed.
std::string failed(const std::string& what, int error = errno) { return with_system_reason(what, error); }

// A file descriptor closed when it goes, unless closed before.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // True when the file was closed without error.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Copies what is left to read of `from` over the start of `to`, through
// `buffer`. The number of bytes copied; -1 when a call failed.
off_t copy_bytes(int from, int to, std::span<char> buffer) {
  if (::lseek(to, 0, SEEK_SET) != 0) return -1;
  off_t copied = 0;
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return copied;
    if (!write_all(to, buffer.data(), static_cast<std::size_t>(n))) return -1;
    copied += n;
  }
}

// Copies all `size` bytes of the file `from` over the start of `to` and cuts
// `to` to them. False when a call fails or `from` no longer holds `size` bytes.
bool copy_whole(int from, int to, off_t size, std::span<char> buffer) {
  const off_t copied = ::lseek(from, 0, SEEK_SET) == 0 ? copy_bytes(from, to, buffer) : -1;
  if (copied >= 0 && copied != size) errno = EIO;
  return copied == size && ::ftruncate(to, size) == 0;
}

// Secures the blocks for `new_size` bytes of the file `fd` (now `old_size`
// bytes long), so that writing them cannot run out of room. Where the file
// system reserves no blocks, the bytes past the old end are written first,
// as zeros.
bool secure_room(int fd, off_t old_size, off_t new_size, std::span<char> buffer) {
  if (new_size == 0) return true;
  const int result = ::posix_fallocate(fd, 0, new_size);
  if (result == 0) return true;
  errno = result;
  if (result != EOPNOTSUPP && result != EINVAL) return false;
  if (new_size <= old_size || ::lseek(fd, old_size, SEEK_SET) != old_size) return new_size <= old_size;
  std::fill(buffer.begin(), buffer.end(), '\0');
  for (off_t left = new_size - old_size; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(left, static_cast<off_t>(buffer.size())));
    if (!write_all(fd, buffer.data(), n)) return false;
    left -= static_cast<off_t>(n);
  }
  return true;
}

// Writes the kept bytes back over `target` and cuts it to their size.
bool write_back(const std::string& target, int kept, off_t size, std::span<char> buffer) {
  Descriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  return out && copy_whole(kept, out.get(), size, buffer) && out.close();
}

// Sets the mode `mode` of the file `fd` again when writing to it cleared
// its setuid or setgid bits (as a write does for a process without the
// right to keep them); says so on `notices` when it cannot.
void keep_mode(int fd, mode_t mode, const std::string& shown, std::ostream& notices) {
  struct stat now{};
  if (::fstat(fd, &now) != 0 || (now.st_mode & 07777) == (mode & 07777) || set_mode(fd, mode & 07777)) return;
  notices << failed(shown + ": the setuid and setgid bits that writing it cleared could not be set again") << '\n';
}

// Rewrites the existing file `target` with the bytes of `temporary`, keeping
// its old bytes in the copy `kept` until the new ones are in. "" when done,
// otherwise why not.
std::string copy_into(const std::string& temporary, const std::string& target, const std::string& kept_path,
                      std::span<char> buffer, std::ostream& notices) {
  const std::string shown = shown_text(target);
  Descriptor in(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return failed(shown_text(temporary) + " could not be opened to copy it into " + shown);
  Descriptor out(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (!out) return failed(shown + " could not be opened to copy the new bytes into it");
  struct stat old{}, now{};
  if (::fstat(out.get(), &old) != 0 || ::fstat(in.get(), &now) != 0) return failed(shown + " could not be examined");

  const ListedForRemoval kept(kept_path, ListedForRemoval::Kind::kept_copy);
  const std::string kept_shown = shown_text(kept.path());
  Descriptor keep(::open(kept.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!keep && errno == EEXIST)
    return kept_shown + " is in the way of the copy of the earlier bytes of " + shown +
           ": it may hold them from a copy that did not end; move it away and run again";
  if (!keep) return failed("the earlier bytes of " + shown + " could not be kept in " + kept_shown);
  if (!copy_whole(out.get(), keep.get(), old.st_size, buffer)) {
    const int error = errno;
    keep.close();
    remove_or_name(kept.path(), notices);
    return failed("the earlier bytes of " + shown + " could not be kept in " + kept_shown, error);
  }

  // The new bytes are written over the old ones; the file is cut to their
  // number last, so that the old bytes are never cut off before the new ones
  // are in. Nothing is allocated from here until the old bytes are back: a
  // run out of memory must not leave the file half rewritten.
  enum class Failed { nothing, room, copy, cut } step = Failed::nothing;
  off_t copied = -1;
  if (!secure_room(out.get(), old.st_size, now.st_size, buffer))
    step = Failed::room;
  else if ((copied = copy_bytes(in.get(), out.get(), buffer)) < 0)  // the temporary, read from its start
    step = Failed::copy;
  else if (::ftruncate(out.get(), copied) != 0)
    step = Failed::cut;
  if (step == Failed::nothing) keep_mode(out.get(), old.st_mode, shown, notices);
  if (step == Failed::nothing && !out.close()) step = Failed::cut;
  const int error = errno;
  if (step == Failed::nothing) {
    keep.close();
    remove_or_name(kept.path(), notices);
    return "";
  }
  out.close();
  const bool back = write_back(target, keep.get(), old.st_size, buffer);
  const int back_error = errno;
  if (back) {
    keep.close();
    remove_or_name(kept.path(), notices);
  }
  const std::string why = step == Failed::room   ? failed("no room could be secured for the new bytes of " + shown, error)
                          : step == Failed::copy ? failed("the new bytes could not be copied into " + shown, error)
                                                 : failed(shown + " could not be cut to its new size", error);
  if (!back)
    return why + "; its earlier bytes could not be written back (" + std::strerror(back_error) +
           "): they are kept in " + kept_shown;
  return why + "; its earlier bytes are back in place";
}

// Makes the new file `target` with the bytes of `temporary`; removes it again
// when they cannot all be written. "" when done, otherwise why not.
std::string copy_into_new(const std::string& temporary, const std::string& target, std::span<char> buffer,
                          std::ostream& notices) {
  const std::string shown = shown_text(target);
  Descriptor in(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return failed(shown_text(temporary) + " could not be opened to copy it into " + shown);
  Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) return failed(shown + " could not be made");
  if (copy_bytes(in.get(), out.get(), buffer) >= 0 && out.close()) return "";
  const int error = errno;
  out.close();
  const std::string why = failed("the new bytes could not be copied into " + shown, error);
  remove_or_name(target, notices);
  return why;
}

}  // namespace

mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0077);  // read once; the run's umask is set back at once
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool set_mode(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return true;
  return errno == ENOSYS || errno == EOPNOTSUPP;
}

bool take_owner_and_mode(int fd, const struct stat* old) {
  if (old == nullptr) return set_mode(fd, new_file_mode());
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  return set_mode(fd, old->st_mode & 07777);
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string put_in_place(const std::string& temporary, const std::string& target, std::span<char> buffer,
                         std::ostream& notices) {
  const SignalsHeld held;
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) {
    if (::rename(temporary.c_str(), target.c_str()) == 0) return "";
    const std::string why = failed(shown_text(temporary) + " could not be renamed to " + shown_text(target));
    remove_or_name(temporary, notices);
    return why;
  }
  std::string why = copy_into(temporary, target, target + std::string(kKeptSuffix), buffer, notices);
  remove_or_name(temporary, notices);
  return why;
}

std::string copy_in_place(const std::string& temporary, const std::string& target, const std::string& kept,
                          std::span<char> buffer, std::ostream& notices) {
  const SignalsHeld held;
  struct stat st{};
  std::string why = ::stat(target.c_str(), &st) == 0 ? copy_into(temporary, target, kept, buffer, notices)
                                                      : copy_into_new(temporary, target, buffer, notices);
  remove_or_name(temporary, notices);
  return why;
}

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Writes the notice piece by piece: it may come when memory has run out.
void remove_or_name(const std::string& path, std::ostream& notices) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  const int error = errno;
  write_shown(notices, path);
  notices << " could not be removed: " << std::strerror(error) << '\n';
}

}  // namespace recio
