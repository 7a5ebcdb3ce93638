#include "io/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "io/flush_bytes.hpp"
#include "io/placement.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
constexpr std::string_view kTemporarySuffix = ".zal-tmp";

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The regular file at `path`, through links or not.
std::optional<FileId> regular_file_at(const std::string& path, bool follow_links) {
  struct stat st{};
  const int got = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return id_of(st);
}

// The name `name` leads to, symbolic links followed (also to a file not made
// yet), so that a temporary is placed beside the file itself and a link
// stays a link. None when the links go round in a loop.
std::optional<std::filesystem::path> followed_links(const std::string& name) {
  namespace fs = std::filesystem;
  constexpr int kMostLinks = 40;
  fs::path path = name;
  for (int k = 0; k < kMostLinks; ++k) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

std::string temporary_name(const std::filesystem::path& target) {
  std::string name = target.string();
  name += kTemporarySuffix;
  return name;
}

// The folder the file `target` is in, as the system knows it.
std::optional<FileId> folder_of(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

// Where the bytes of a file wait in the system's temporary folder when no
// temporary beside it can replace it. Their names say which file they are
// for, so that a later run that writes the file finds what a run killed
// beyond catching left there: "zal-<device>-<inode>-<k>-<name>", with the
// device and inode of the folder the file is in and the file's name (one
// too long for the folder's names cut, and marked with a hash of the whole
// name). k counts from 1: a name another process's file has taken is passed
// over for the next. The new bytes wait under that name with ".zal-tmp",
// the old ones are kept during the copy with ".zal-kept".
constexpr int kHeldNames = 100;

class HeldNames {
 public:
  HeldNames(FileId folder, const std::string& name) : folder_(temporary_folder()) {
    stem_ = folder_ + "/zal-" + std::to_string(folder.device) + "-" + std::to_string(folder.inode) + "-";
    constexpr std::size_t kLongest = 190;  // with the rest of the name, below the 255 bytes a name may have
    if (name.size() <= kLongest) {
      leaf_ = name;
      return;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    leaf_ = name.substr(0, kLongest - 17) + "~" + hex;
  }
  const std::string& folder() const { return folder_; }
  // The k-th name, without its ending.
  std::string name(int k) const { return stem_ + std::to_string(k) + "-" + leaf_; }

 private:
  std::string folder_;
  std::string stem_;
  std::string leaf_;
};

// Stops the run before `output` is written when a kept copy of the old bytes
// of its file waits in the system's temporary folder: a run ended beyond
// catching while it copied new bytes into the file, which may now hold old
// and new bytes mixed. The file is left as it is until the kept copy is
// moved away.
void refuse_kept_copy(const std::string& output, const HeldNames& held) {
  for (int k = 1; k <= kHeldNames; ++k) {
    const std::string kept = held.name(k) + std::string(kKeptSuffix);
    struct stat st{};
    if (::lstat(kept.c_str(), &st) != 0) continue;
    stop("cannot write " + shown_text(output) + ": a run that ended while it copied new bytes into it left its " +
         "earlier bytes in " + shown_text(kept) + ", so it may hold old and new bytes mixed; it is left as it is: " +
         "copy the kept bytes back over it if they are needed, then move the kept copy away and run again");
  }
}

// Stops the run at the open of `output`, which no temporary beside it can
// replace (`why`), when not even the system's temporary folder takes its new
// bytes (`reason`).
[[noreturn]] void stop_unheld(const std::string& output, const std::string& why, const HeldNames& held,
                              const std::string& reason) {
  stop("cannot write " + shown_text(output) + ": " + why + "; nor can its new bytes be held in " +
       shown_text(held.folder()) + ": " + reason);
}

// Removes the new bytes a run killed beyond catching left waiting in the
// system's temporary folder for the file of `held`. Called under the lock of
// that file's folder, which every run that holds bytes for the file takes
// first, so none of them is another run's. A name that cannot be removed
// (another user's file in a folder with the sticky bit) stays, passed over.
void remove_held_leftovers(const HeldNames& held) {
  for (int k = 1; k <= kHeldNames; ++k) {
    const std::string leftover = held.name(k) + std::string(kTemporarySuffix);
    struct stat st{};
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::unlink(leftover.c_str());
  }
}

// Stops the run: a file at the temporary name `path` of the output `name`
// may be another run's temporary, in a folder that keeps no lock to tell.
[[noreturn]] void stop_in_the_way(const std::string& path, const std::string& name) {
  stop(shown_text(path) + " is in the way of " + shown_text(name) +
       ": another run may be writing it; remove it when no run is writing in the folder " +
       shown_folder(std::filesystem::path(path).parent_path().string()));
}

// True when this process may pass over the owner of a file where the system
// asks for it (CAP_FOWNER): in a folder with the sticky bit, replace a file
// of another user.
bool may_pass_over_owners() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  return ::syscall(SYS_capget, &header, caps) == 0 && (caps[0].effective & (1u << CAP_FOWNER)) != 0;
}

// True when a file renamed over `target` (the file `old`) may replace it: in
// a folder with the sticky bit only the file's owner, the folder's owner or
// a process that may pass over owners may.
bool replaceable_by_rename(const std::filesystem::path& target, const struct stat& old) {
  const std::filesystem::path folder_path = target.has_parent_path() ? target.parent_path() : ".";
  struct stat folder{};
  if (::stat(folder_path.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t me = ::geteuid();
  return old.st_uid == me || folder.st_uid == me || may_pass_over_owners();
}

bool writable(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

WriteCheck check_writable(const std::string& name) {
  WriteCheck check;
  struct stat st{};
  if (::stat(name.c_str(), &st) == 0) {
    check.existed = true;
    if (!S_ISREG(st.st_mode)) {
      check.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return check;
    }
    // Without waiting (a FIFO put there meanwhile) and never truncated.
    const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      check.error = errno;
      return check;
    }
    check.writable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!check.writable) check.error = EINVAL;
    ::close(fd);
    return check;
  }
  if (errno != ENOENT) {
    check.error = errno;
    return check;
  }
  // A new file, or one a symbolic link leads to that is not made yet: made
  // where the name leads and removed at once, with the ending signals held
  // so that none ends the run between the two.
  const std::optional<std::filesystem::path> target = followed_links(name);
  if (!target) {
    check.error = ELOOP;
    return check;
  }
  const SignalsHeld held;
  const int fd = ::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    check.error = errno;
    return check;
  }
  ::unlink(target->c_str());
  ::close(fd);
  check.writable = true;
  return check;
}

Channels::Channels() : notices_(&std::cerr) {}

Channels::Channels(std::ostream& notices) : notices_(&notices) {}

// Every file still open is closed and every temporary removed, whatever
// memory is left: each try closes one file at least.
Channels::~Channels() {
  for (;;) {
    try {
      close_all(RunEnd::stopped);
      return;
    } catch (...) {
    }
  }
}

// Stops the run before `name` is opened for writing when it is the same file
// as an input of the run or as a file another channel is writing.
void Channels::refuse_shared(const std::string& name) const {
  if (const std::string* input = input_named(regular_file_at(name, true)))
    stop("cannot write " + name + ": it is the same file as " + *input + ", an input of this run");
  const auto writer = writer_of(name);
  if (writer != files_.end())
    stop("cannot write " + name + ": it is the same file as " + writer->second.name + ", which this run is writing");
}

// The channel writing the file `name` leads to: the file itself, the file its
// temporary replaces, or, for a file not made yet, its temporary.
std::map<int, Channels::File>::const_iterator Channels::writer_of(const std::string& name) const {
  const std::optional<FileId> at_name = regular_file_at(name, true);
  const std::optional<std::filesystem::path> target = followed_links(name);
  const std::optional<FileId> at_temporary =
      target && target->has_filename() ? regular_file_at(temporary_name(*target), false) : std::nullopt;
  // A new file whose temporary is in the temporary folder is known by its
  // folder and name, however the path to it is spelled.
  const std::optional<FileId> new_in = !at_name && target && target->has_filename() ? folder_of(*target) : std::nullopt;
  const std::string new_leaf = new_in ? target->filename().string() : std::string();
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    const File& f = it->second;
    if (at_name && (f.written == *at_name || f.replaced == at_name)) return it;
    if (at_temporary && f.written == *at_temporary) return it;
    if (new_in && !f.in_place_why.empty() && f.folder == *new_in && f.leaf == new_leaf) return it;
  }
  return files_.end();
}

// Opens the temporary that stands in for `f.name` until it is complete:
// beside the file the name leads to, made afresh with nothing at its name
// followed or kept, open to its owner only until it has the old file's
// owner, group and mode. Its folder is locked first (io/folder_lock.hpp): a
// leftover at its name is removed only under that lock, and stops the run
// where the folder cannot be locked. Leaves `f.fd` unset when the file is to
// be written straight to its name: the name is not that of a regular file (an
// empty name or a folder then fails its open as before, a device takes the
// records), or an existing file cannot be written (its open then fails as
// before). Where no temporary can replace the file (see open_elsewhere),
// opens one in the system's temporary folder. False when the file cannot be
// written at all (open_error_ says why).
bool Channels::open_temporary(File& f) {
  const std::optional<std::filesystem::path> target = followed_links(f.name);
  if (!target || !target->has_filename()) return true;
  struct stat old{};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || !writable(*target))) return true;

  std::string path = temporary_name(*target);
  const bool locked = folders_.lock(target->parent_path().string());
  std::string target_name = target->string();  // made before the temporary, as everything that allocates
  // What a run killed while it held this file's bytes in the temporary
  // folder left there: a kept copy of old bytes stops the run, new bytes go.
  if (const std::optional<FileId> folder = folder_of(*target)) {
    const HeldNames held(*folder, target->filename().string());
    refuse_kept_copy(f.name, held);
    if (locked) remove_held_leftovers(held);
  }
  if (exists && !replaceable_by_rename(*target, old))
    return open_elsewhere(f, std::move(target_name), &old,
                          "it belongs to another user in a folder with the sticky bit, where no file may be "
                          "renamed over it");
  const SignalsHeld held;
  struct stat leftover{};
  if (::lstat(path.c_str(), &leftover) == 0) {
    const std::string* input = S_ISREG(leftover.st_mode) ? input_named(id_of(leftover)) : nullptr;
    if (input != nullptr)
      stop("cannot write " + f.name + ": its temporary " + path + " is the same file as " + *input +
           ", an input of this run");
    if (!locked) stop_in_the_way(path, f.name);
    if ((S_ISDIR(leftover.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0) {
      const int error = errno;
      return open_elsewhere(f, std::move(target_name), exists ? &old : nullptr,
                            with_system_reason("the name of its temporary, " + shown_text(path) +
                                                   ", is taken by a file that cannot be removed",
                                               error));
    }
  }
  auto temporary = std::make_unique<ListedForRemoval>(std::move(path));
  const int fd = ::open(temporary->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    const std::string shown = shown_text(temporary->path());
    temporary.reset();
    return open_elsewhere(f, std::move(target_name), exists ? &old : nullptr,
                          with_system_reason("its temporary " + shown + " cannot be made", error));
  }
  if (!take_owner_and_mode(fd, exists ? &old : nullptr)) {
    const int error = errno;
    ::close(fd);
    remove_or_name(temporary->path(), *notices_);
    stop(with_system_reason("cannot write " + f.name + ": its temporary " + temporary->path() +
                                " could not be given the mode of " + (exists ? "the file it replaces" : "a new file"),
                            error));
  }
  f.fd = fd;
  if (exists) {
    f.replaced = id_of(old);
    // A write clears these bits where the run may not keep them: they are
    // given again after the last byte.
    if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) f.mode_after = old.st_mode & 07777;
  }
  f.target = std::move(target_name);
  f.temporary = std::move(temporary);
  return true;
}

// Opens the temporary of `f` in the system's temporary folder, for an output
// that no temporary beside it can replace (`why`): the file `target` (`old`,
// or null when there is none yet) is then written as one with other hard
// links is, its new bytes copied into it at the close, so that a stop before
// then leaves it as it was. A new file must be one the run can make: one that
// cannot be is not opened (false, with open_error_ set), as before. Stops the
// run when no temporary can be made in that folder either.
bool Channels::open_elsewhere(File& f, std::string target, const struct stat* old, std::string why) {
  if (old == nullptr) {
    const WriteCheck check = check_writable(target);
    if (!check.writable) {
      open_error_ = check.error;
      return false;
    }
  }
  const std::filesystem::path target_path = target;
  const std::optional<FileId> folder = folder_of(target_path);
  const int folder_error = errno;
  const std::string leaf = target_path.filename().string();
  const HeldNames held(folder.value_or(FileId{}), leaf);
  if (!folder) stop_unheld(f.name, why, held, std::strerror(folder_error));
  for (int k = 1; k <= kHeldNames; ++k) {
    const std::string path = held.name(k);
    auto temporary = std::make_unique<ListedForRemoval>(path + std::string(kTemporarySuffix));
    std::string kept = path + std::string(kKeptSuffix);
    const SignalsHeld signals_held;
    const int fd = ::open(temporary->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = errno;
    if (fd < 0 && error == EEXIST) continue;  // another process's file, or a leftover that cannot be removed
    if (fd < 0) stop_unheld(f.name, why, held, std::strerror(error));
    f.fd = fd;
    if (old != nullptr) f.replaced = id_of(*old);
    f.target = std::move(target);
    f.temporary = std::move(temporary);
    f.kept = std::move(kept);
    f.in_place_why = std::move(why);
    f.folder = *folder;
    f.leaf = leaf;
    return true;
  }
  stop_unheld(f.name, why, held, "every name tried there is taken");
}

bool Channels::open_write(int channel, const std::string& name, Placement placement) {
  if (is_open(channel)) close(channel);
  refuse_shared(name);
  File f;
  f.name = name;
  // Allocated before any file is made, so that memory running out leaves none.
  f.buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  if (placement == Placement::when_complete && !open_temporary(f)) return false;
  if (f.fd < 0) {
    lock_folder_of(name);
    f.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (f.fd < 0) {
    open_error_ = errno;
    return false;
  }
  struct stat st{};
  if (::fstat(f.fd, &st) == 0) f.written = id_of(st);
  try {
    files_[channel] = std::move(f);
  } catch (...) {
    discard(f);
    throw;
  }
  return true;
}

// A file written straight to its name (the run log, the fort.N reports)
// takes the lock of the folder its name leads to, links followed, before it
// is opened: no other run may write there meanwhile, nor this run into a file
// another run is writing. A name that leads to no regular file (a device)
// locks nothing.
void Channels::lock_folder_of(const std::string& name) {
  const std::optional<std::filesystem::path> target = followed_links(name);
  if (!target || !target->has_filename()) return;
  struct stat st{};
  if (::stat(target->c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return;
  folders_.lock(target->parent_path().string());
}

std::string Channels::unopened(std::string text) const { return with_system_reason(std::move(text), open_error_); }

void Channels::tell(std::string_view text) const { *notices_ << text << '\n' << std::flush; }

bool Channels::is_open(int channel) const { return files_.count(channel) != 0; }

const std::string& Channels::name(int channel) const { return files_.at(channel).name; }

Channels::File& Channels::file_for(int channel) {
  auto it = files_.find(channel);
  if (it != files_.end()) return it->second;
  const std::string fallback = "fort." + std::to_string(channel);
  if (!open_write(channel, fallback, Placement::in_place))
    stop_because(unopened(fallback + " could not be opened for writing"),
                 "cannot create " + fallback + " for the records of channel " + std::to_string(channel));
  return files_.at(channel);
}

// Writes out the buffered records. After a failed write the file is marked
// failed and takes no more bytes: it cannot be complete.
void Channels::flush(File& f) {
  write_out(f, f.buffer.get(), f.buffered);
  f.buffered = 0;
}

// Writes `size` bytes to the file unless an earlier write failed; the first
// failure's error is kept, for the reason the file is not complete.
void Channels::write_out(File& f, const char* bytes, std::size_t size) {
  if (size == 0 || f.failed || write_all(f.fd, bytes, size)) return;
  f.failed = true;
  f.error = errno;
}

// Why the file could not be written in full: where its bytes went, and the
// system's reason (a full disk, a file size limit, an I/O error).
std::string Channels::write_failure(const File& f) {
  const int error = f.error != 0 ? f.error : EIO;
  if (!f.temporary) return with_system_reason(shown_text(f.name) + " could not be written", error);
  if (!f.in_place_why.empty())
    return with_system_reason("the new bytes of " + shown_text(f.name) + " could not be held in " +
                                  shown_text(f.temporary->path()),
                              error);
  return with_system_reason(shown_text(f.name) + " could not be written to its temporary " +
                                shown_text(f.temporary->path()),
                            error);
}

// Adds `bytes` to the file's buffer, writing it out when they do not fit; a
// text as large as the buffer is written straight from where it is.
void Channels::append(File& f, std::string_view bytes) {
  if (bytes.size() > kBufferBytes - f.buffered) {
    flush(f);
    if (bytes.size() >= kBufferBytes) {
      write_out(f, bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(f.buffer.get() + f.buffered, bytes.data(), bytes.size());
  f.buffered += bytes.size();
}

void Channels::write(int channel, std::string_view record) {
  File& f = file_for(channel);
  append(f, record);
  append(f, "\n");
}

void Channels::write_raw(int channel, std::string_view text) { append(file_for(channel), text); }

void Channels::write_when_full(int channel, std::string& text) {
  if (text.size() < kFlushBytes) return;
  write_raw(channel, text);
  text.clear();
}

// Closes a file whose closing was cut short (memory ran out) without
// allocating: a file written in place keeps what was written, a temporary is
// removed.
void Channels::discard(File& f) noexcept {
  if (!f.temporary) flush(f);
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (f.temporary) ::unlink(f.temporary->path().c_str());
  f.temporary.reset();
}

// finish(); when memory runs out on the way, the file is discarded before
// the exception goes on.
bool Channels::finish_or_discard(File& f, bool place, std::string& why) {
  try {
    return finish(f, place, why);
  } catch (...) {
    discard(f);
    throw;
  }
}

// Writes out and closes the file. A temporary is put in place of the file it
// stands in for when `place` is set and every byte reached it, and is removed
// otherwise. False when a file that was to be kept is not complete in place;
// `why` then says what failed beyond a write, when something did.
bool Channels::finish(File& f, bool place, std::string& why) {
  if (place || !f.temporary) flush(f);
  if (place && f.mode_after && !f.failed && !set_mode(f.fd, *f.mode_after)) {
    const int error = errno;
    why = with_system_reason("cannot write " + shown_text(f.name) + ": its temporary " +
                                 shown_text(f.temporary->path()) + " could not be given the mode of the file it replaces",
                             error);
    f.failed = true;
  }
  const SignalsHeld held;
  const bool closed = ::close(f.fd) == 0;
  if (!closed && !f.failed) f.error = errno;
  f.fd = -1;
  bool written = closed && !f.failed;
  if (!written && why.empty() && (place || !f.temporary)) why = write_failure(f);
  if (!f.temporary) {
    if (written) outputs_done_.emplace_back(f.written, f.name);
    return written;
  }
  if (written && place) {
    const std::span<char> buffer{f.buffer.get(), kBufferBytes};
    why = f.in_place_why.empty() ? put_in_place(f.temporary->path(), f.target, buffer, *notices_)
                                 : copy_in_place(f.temporary->path(), f.target, f.kept, buffer, *notices_);
    written = why.empty();
    if (written && !f.in_place_why.empty())
      *notices_ << shown_text(f.name) << " was written in place, its new bytes held in "
                << shown_text(std::filesystem::path(f.kept).parent_path().string()) << " until complete: "
                << f.in_place_why << '\n';
    // The file now at the name: the temporary renamed, or the old file rewritten.
    const std::optional<FileId> done = written ? regular_file_at(f.target, true) : std::nullopt;
    if (done) outputs_done_.emplace_back(*done, f.name);
  } else {
    remove_or_name(f.temporary->path(), *notices_);
  }
  f.temporary.reset();
  return written || !place;
}

// Stops the run before `name` is read when it is a file an output of this
// run is writing or has written.
void Channels::refuse_written(const std::string& name) const {
  const std::optional<FileId> id = regular_file_at(name, true);
  if (!id) return;
  const auto writer = writer_of(name);
  if (writer != files_.end())
    stop("cannot read " + name + ": it is the same file as " + writer->second.name + ", which this run is writing");
  for (const auto& [output, output_name] : outputs_done_)
    if (output == *id)
      stop("cannot read " + name + ": it is the same file as " + output_name + ", which this run has written");
}

bool Channels::open_read(int channel, const std::string& name) {
  refuse_written(name);
  std::optional<LineSource> src = LineSource::open(name);
  if (!src) {
    open_error_ = errno;
    return false;
  }
  inputs_[channel] = std::make_unique<Input>(std::move(*src));
  note_input(name);
  return true;
}

void Channels::note_input(const std::string& name) {
  refuse_written(name);
  if (const std::optional<FileId> id = regular_file_at(name, true)) inputs_seen_.emplace_back(*id, name);
}

bool Channels::is_input(const std::string& name) const { return input_named(regular_file_at(name, true)) != nullptr; }

// The name under which the file `id` was read as an input; null when it was not.
const std::string* Channels::input_named(std::optional<FileId> id) const {
  if (!id) return nullptr;
  for (const auto& [input, input_name] : inputs_seen_)
    if (input == *id) return &input_name;
  return nullptr;
}

bool Channels::is_open_for_reading(int channel) const { return inputs_.count(channel) != 0; }

LineSource& Channels::source(int channel) { return inputs_.at(channel)->source; }

ListReader& Channels::reader(int channel) { return inputs_.at(channel)->reader; }

void Channels::close(int channel) {
  inputs_.erase(channel);
  auto it = files_.find(channel);
  if (it == files_.end()) return;
  File f = std::move(it->second);
  files_.erase(it);
  std::string why;
  if (finish_or_discard(f, true, why)) return;
  const std::string text = "error writing file " + f.name + ": the disk may be full or the file not writable";
  if (why.empty()) stop(text);
  stop_because(why, text);
}

void Channels::close_writer_of(const std::string& name) {
  const auto writer = writer_of(name);
  if (writer != files_.end()) close(writer->first);
  // Read back on purpose: the file is an input now.
  if (const std::optional<FileId> id = regular_file_at(name, true))
    std::erase_if(outputs_done_, [&](const auto& output) { return output.first == *id; });
}

// Each file leaves the table before it is closed, so that when memory runs
// out on the way the files still listed are the ones not closed yet.
std::string Channels::close_all(RunEnd end) {
  inputs_.clear();
  std::string failed;
  while (!files_.empty()) {
    auto node = files_.extract(files_.begin());
    File& f = node.mapped();
    std::string why;
    if (finish_or_discard(f, end == RunEnd::complete, why)) continue;
    failed += (failed.empty() ? "" : ", ") + f.name;
    if (!why.empty()) *notices_ << why << '\n';
  }
  return failed;
}

void Channels::own_working_folder() { folders_.lock(""); }

void Channels::refuse_temporaries_in_the_way(std::span<const std::string_view> outputs) const {
  for (const std::string_view output : outputs) {
    const std::string name(output);
    const std::optional<std::filesystem::path> target = followed_links(name);
    if (!target || !target->has_filename() || !folders_.unlocked(target->parent_path().string())) continue;
    const std::string path = temporary_name(*target);
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) stop_in_the_way(path, name);
  }
}

}  // namespace recio
