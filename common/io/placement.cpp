#include "io/placement.hpp"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "io/ending_signals.hpp"
#include "io/shown_text.hpp"

namespace recio {

namespace {

// Not an errno: a file held another number of bytes than it did a moment
// before, while they were copied (something else wrote it meanwhile).
constexpr int kChanged = -1;

std::string reason(int error) {
  return error == kChanged ? "the file changed while they were copied" : std::strerror(error);
}

// "<what>: <why the call failed>".
std::string failed(const std::string& what, int error = errno) { return what + ": " + reason(error); }

// Why a step that writes no bytes failed (an open, a rename): the disk is
// full only where the system says so.
Placed not_placed(const std::string& what, int error = errno) {
  return {failed(what, error), error == ENOSPC || error == EDQUOT};
}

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
// `to` to them. 0 when done; otherwise the error of the call that failed, or
// kChanged when `from` no longer holds `size` bytes.
int copy_whole(int from, int to, off_t size, std::span<char> buffer) {
  const off_t copied = ::lseek(from, 0, SEEK_SET) == 0 ? copy_bytes(from, to, buffer) : -1;
  if (copied < 0) return errno;
  if (copied != size) return kChanged;
  return ::ftruncate(to, size) == 0 ? 0 : errno;
}

// Writes the file `fd` to the disk. True when done, or where its file system
// keeps nothing on a disk to write it to (it answers "not supported").
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS; }

// The same for a folder, whose entries name the files: a folder held only as
// a place (one the run may not read) cannot be written to the disk by it.
bool folder_synced(int folder) { return synced(folder) || errno == EBADF; }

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

// Sets the mode `mode` of the file `fd` again when writing to it cleared
// its setuid or setgid bits (as a write does for a process without the
// right to keep them); says so on `notices` when it cannot.
void keep_mode(int fd, mode_t mode, const std::string& shown, std::ostream& notices) {
  struct stat now{};
  if (::fstat(fd, &now) != 0 || (now.st_mode & 07777) == (mode & 07777) || set_mode(fd, mode & 07777)) return;
  notices << failed(shown + ": the setuid and setgid bits that writing it cleared could not be set again") << '\n';
}

// Removes the kept copy `kept` of the file `shown` once the file holds
// `holds`: when it cannot be removed, says so on `notices`, and that it is no
// longer needed. Piece by piece, as remove_or_name.
void remove_no_longer_needed(const Place& kept, const std::string& shown, const char* holds, std::ostream& notices) {
  if (::unlinkat(kept.folder, kept.leaf.c_str(), 0) == 0 || errno == ENOENT) return;
  const int error = errno;
  write_shown(notices, kept.shown);
  notices << " could not be removed: " << std::strerror(error) << "; it is no longer needed, ";
  write_shown(notices, shown);
  notices << " holds " << holds << ": remove it\n";
}

// Keeps the `size` earlier bytes of the file `file` in `kept`: copied under
// the part name, written to the disk, then given the kept name and its
// folder written to the disk, so that a kept copy under its name is always
// whole. The kept copy, open; empty when it could not be made, with `why`
// saying why and nothing left behind.
Descriptor keep_earlier_bytes(int file, off_t size, const std::string& shown, const KeptCopy& kept,
                              std::span<char> buffer, std::ostream& notices, Placed& why) {
  const std::string what = "the earlier bytes of " + shown + " could not be kept in " + kept.kept.shown;
  struct stat st{};
  // A file there may hold the only whole copy of an earlier file: it stays
  // as it is; so does anything else there.
  if (::fstatat(kept.kept.folder, kept.kept.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    why.why = S_ISREG(st.st_mode) ? kept.kept.shown + " is in the way of the copy of the earlier bytes of " + shown +
                                        ": it may hold them from a copy that did not end; move it away and run again"
                                  : what_stands(st) + " stands at " + kept.kept.shown +
                                        ", in the way of the copy of the earlier bytes of " + shown +
                                        ": move it away and run again";
    return {};
  }
  std::optional<ListedForRemoval> listed;
  listed.emplace(kept.part, ListedForRemoval::Kind::part_copy);
  Descriptor keep(::openat(kept.part.folder, kept.part.leaf.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!keep && errno == EEXIST) {
    why.why = kept.part.shown + " is in the way of the copy of the earlier bytes of " + shown +
              ": another run may be making it; remove it when no run is writing in its folder";
    return {};
  }
  if (!keep) {
    why = not_placed(what);
    return {};
  }
  int error = copy_whole(file, keep.get(), size, buffer);
  if (error == 0 && !synced(keep.get())) error = errno;
  bool named = false;
  bool renamed = true;
  if (error == 0) {
    named = ::renameat(kept.part.folder, kept.part.leaf.c_str(), kept.kept.folder, kept.kept.leaf.c_str()) == 0;
    renamed = named;
    if (!named) error = errno;
  }
  listed.reset();
  if (error == 0 && !folder_synced(kept.kept.folder)) error = errno;
  if (error == 0) return keep;
  keep.close();
  remove_or_name(named ? kept.kept : kept.part, notices);
  // The copy, or the kept copy or its name written to the disk, failed
  // unless the rename did or the file changed while it was read.
  why = renamed && error != kChanged ? Placed{failed(what, error), true} : not_placed(what, error);
  return {};
}

// Rewrites the existing file `file` (shown as `shown`) with the bytes of
// `temporary`, keeping its earlier bytes in `kept` until the new ones are
// on the disk. Why not, when it was not done.
Placed copy_into(const Place& temporary, int file, const std::string& shown, const KeptCopy& kept,
                 std::span<char> buffer, std::ostream& notices) {
  Descriptor in(::openat(temporary.folder, temporary.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return {failed(shown_text(temporary.shown) + " could not be opened to copy it into " + shown)};
  struct stat old{}, now{};
  if (::fstat(file, &old) != 0 || ::fstat(in.get(), &now) != 0) return {failed(shown + " could not be examined")};
  Placed why;
  Descriptor keep = keep_earlier_bytes(file, old.st_size, shown, kept, buffer, notices, why);
  if (!keep) return why;

  // The new bytes are written over the old ones; the file is cut to their
  // number last, so that the old bytes are never cut off before the new ones
  // are in. Nothing is allocated from here until the old bytes are back: a
  // run out of memory must not leave the file half rewritten.
  enum class Failed { nothing, room, copy, cut, sync } step = Failed::nothing;
  off_t copied = -1;
  if (!secure_room(file, old.st_size, now.st_size, buffer))
    step = Failed::room;
  else if ((copied = copy_bytes(in.get(), file, buffer)) < 0)  // the temporary, read from its start
    step = Failed::copy;
  else if (::ftruncate(file, copied) != 0)
    step = Failed::cut;
  if (step == Failed::nothing) keep_mode(file, old.st_mode, shown, notices);
  if (step == Failed::nothing && !synced(file)) step = Failed::sync;
  const int error = errno;
  if (step == Failed::nothing) {
    keep.close();
    remove_no_longer_needed(kept.kept, shown, "its whole new bytes", notices);
    return {};
  }
  int back = copy_whole(keep.get(), file, old.st_size, buffer);
  if (back == 0 && !synced(file)) back = errno;
  if (back == 0) {
    keep.close();
    remove_no_longer_needed(kept.kept, shown, "its whole earlier bytes again", notices);
  }
  const std::string what = step == Failed::room   ? failed("no room could be secured for the new bytes of " + shown, error)
                           : step == Failed::copy ? failed("the new bytes could not be copied into " + shown, error)
                           : step == Failed::cut  ? failed(shown + " could not be cut to its new size", error)
                                                  : failed("the new bytes of " + shown + " could not be written to the disk", error);
  if (back != 0)
    return {what + "; its earlier bytes could not be written back (" + reason(back) + "): they are kept in " +
                kept.kept.shown,
            true};
  return {what + "; its earlier bytes are back in place", true};
}

// Makes the new file `target` with the bytes of `temporary`; removes it again
// when they cannot all be written. Why not, when it was not done.
Placed copy_into_new(const Place& temporary, const Place& target, std::span<char> buffer, std::ostream& notices) {
  const std::string shown = shown_text(target.shown);
  Descriptor in(::openat(temporary.folder, temporary.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return {failed(shown_text(temporary.shown) + " could not be opened to copy it into " + shown)};
  Descriptor out(::openat(target.folder, target.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666));
  if (!out) return not_placed(shown + " could not be made");
  if (copy_bytes(in.get(), out.get(), buffer) >= 0 && out.close()) return {};
  const int error = errno;
  out.close();
  Placed why{failed("the new bytes could not be copied into " + shown, error), true};
  remove_or_name(target, notices);
  return why;
}

// The file `file` was removed from its folder while the run worked: no name
// leads to it any more.
bool gone(int file) {
  struct stat st{};
  return ::fstat(file, &st) == 0 && st.st_nlink == 0;
}

}  // namespace

KeptCopy kept_beside(const Place& target) {
  const auto beside = [&](std::string_view suffix) {
    return Place{target.folder, target.leaf + std::string(suffix), target.shown + std::string(suffix)};
  };
  return {beside(kPartSuffix), beside(kKeptSuffix)};
}

mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0077);  // read once; the run's umask is set back at once
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool shows_no_kept_mode(int fd) {
  const mode_t asked = 0600 & new_file_mode();
  struct stat st{};
  return ::fstat(fd, &st) == 0 && (st.st_mode & 07777 & ~asked) != 0;
}

bool set_mode(int fd, mode_t mode, bool kept_modes) {
  if (::fchmod(fd, mode) == 0) return true;
  return errno == ENOSYS || errno == EOPNOTSUPP || (errno == EPERM && !kept_modes);
}

bool take_owner_and_mode(int fd, const struct stat* old) {
  // Looked at before a change of owner, which may clear bits.
  const bool kept_modes = !shows_no_kept_mode(fd);
  if (old == nullptr) return set_mode(fd, new_file_mode(), kept_modes);
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  return set_mode(fd, old->st_mode & 07777, kept_modes);
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;  // nothing written and no error: no room for a byte
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

Descriptor open_for_copy(const Place& target) {
  Descriptor file(::openat(target.folder, target.leaf.c_str(),
                           O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return {};
  return file;
}

std::string held_by_another_run(const std::string& name) {
  return "another run is writing the file " + shown_text(name) + ": one run at a time may write it; wait for it to end";
}

Placed put_in_place(const Place& temporary, const Place& target, Descriptor& file, std::span<char> buffer,
                    std::ostream& notices) {
  const SignalsHeld held;
  struct stat st{};
  // A second name given to the file while the run worked: it must see the
  // new bytes too, so the file is never renamed over.
  if (!file && ::fstatat(target.folder, target.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_nlink >= 2) {
    file = open_for_copy(target);
    if (!file) {
      Placed why{errno == EWOULDBLOCK ? held_by_another_run(target.shown)
                                      : not_opened_for_copy(shown_text(target.shown), errno)};
      remove_or_name(temporary, notices);
      return why;
    }
  }
  Placed why;
  if (file) {
    why = copy_into(temporary, file.get(), shown_text(target.shown), kept_beside(target), buffer, notices);
  } else if (::renameat(temporary.folder, temporary.leaf.c_str(), target.folder, target.leaf.c_str()) == 0) {
    return {};
  } else {
    why = not_placed(shown_text(temporary.shown) + " could not be renamed to " + shown_text(target.shown));
  }
  remove_or_name(temporary, notices);
  return why;
}

Placed copy_in_place(const Place& temporary, const Place& target, Descriptor& file, const KeptCopy& kept,
                     std::span<char> buffer, std::ostream& notices) {
  const SignalsHeld held;
  Placed why = !file || gone(file.get())
                   ? copy_into_new(temporary, target, buffer, notices)
                   : copy_into(temporary, file.get(), shown_text(target.shown), kept, buffer, notices);
  remove_or_name(temporary, notices);
  return why;
}

std::string not_opened_for_copy(const std::string& shown, int error) {
  return failed(shown + " could not be opened to copy the new bytes into it", error);
}

std::string what_stands(const struct stat& st) {
  switch (st.st_mode & S_IFMT) {
    case S_IFREG: return "a file";
    case S_IFDIR: return "a folder";
    case S_IFLNK: return "a symbolic link";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    default: return "a device";
  }
}

// Writes the notice piece by piece: it may come when memory has run out.
void remove_or_name(const Place& place, std::ostream& notices) {
  if (::unlinkat(place.folder, place.leaf.c_str(), 0) == 0 || errno == ENOENT) return;
  const int error = errno;
  write_shown(notices, place.shown);
  notices << " could not be removed: " << std::strerror(error) << '\n';
}

}  // namespace recio
