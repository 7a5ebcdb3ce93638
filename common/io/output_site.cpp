#include "io/output_site.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace fs = std::filesystem;

namespace {

// The names tried in the temporary folder for one file's held bytes.
constexpr int kHeldNames = 100;

// The names under which a file's bytes wait in the temporary folder, without
// their ending. A file name of up to kWhole bytes is kept whole; a longer one
// is cut to its first kWhole bytes and marked with a hash of the whole name,
// which makes it longer than any whole name: no cut name is ever a whole one.
// With the rest of the name and the longest ending, it stays below the 255
// bytes a name may have.
class HeldNames {
 public:
  static constexpr std::size_t kWhole = 173;

  HeldNames(TemporaryFolder& temporaries, FileId folder, const std::string& leaf)
      : folder_(temporaries.fd()), path_(temporaries.path()) {
    stem_ = "zal-" + std::to_string(folder.device) + "-" + std::to_string(folder.inode) + "-";
    if (leaf.size() <= kWhole) {
      leaf_ = leaf;
      return;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : leaf) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    leaf_ = leaf.substr(0, kWhole) + "~" + hex;
  }
  // The temporary folder, or -1 when it cannot be opened.
  int folder() const { return folder_; }
  // The k-th name with `ending`, in the temporary folder.
  Place place(int k, std::string_view ending) const {
    std::string leaf = stem_ + std::to_string(k) + "-" + leaf_ + std::string(ending);
    std::string shown = path_ + "/" + leaf;
    return {folder_, std::move(leaf), std::move(shown)};
  }

 private:
  int folder_;
  std::string path_;
  std::string stem_;
  std::string leaf_;
};

// What stands at `place`: 0 when something does (`st` then says what),
// ENOENT when nothing does, otherwise the system's error of the look. A
// place in a folder that could not be opened (-1) holds nothing.
int look_at(const Place& place, struct stat& st) {
  if (place.folder == -1) return ENOENT;
  if (::fstatat(place.folder, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  return errno == ENOTDIR ? ENOENT : errno;
}

// True when something stands at `place`; `st` then says what.
bool exists_at(const Place& place, struct stat& st) { return look_at(place, st) == 0; }

// " of user <name>" when the file `st` is another user's, else "".
std::string of_another_user(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return "";
  struct passwd entry{}, *found = nullptr;
  char text[4096];
  if (::getpwuid_r(st.st_uid, &entry, text, sizeof text, &found) == 0 && found != nullptr)
    return std::string(" of user ") + found->pw_name;
  return " of user " + std::to_string(st.st_uid);
}

// Removes what a run killed beyond catching left at `place` for a file: its
// held new bytes, or a part copy of its earlier bytes. Called under the lock
// of that file's folder, which every run that holds bytes for the file takes
// first, so none of them is another run's; the files of this run's own
// outputs are passed over all the same. A name that cannot be removed
// (another user's file in a folder with the sticky bit) stays, passed over.
void remove_leftover(const Place& place, const std::vector<FileKey>& own) {
  if (place.folder == -1) return;
  const std::optional<FileKey> leftover = file_key_at(place.folder, place.leaf);
  if (!leftover) return;
  for (const FileKey& key : own)
    if (same_file(key, *leftover)) return;
  (void)::unlinkat(place.folder, place.leaf.c_str(), 0);
}

// Stops the run at the open of `output`, which no temporary beside it can
// replace (`why`), when not even the temporary folder `folder` takes its new
// bytes (`reason`).
[[noreturn]] void stop_unheld(const std::string& output, const std::string& why, const std::string& folder,
                              const std::string& reason) {
  stop("cannot write " + shown_text(output) + ": " + why + "; nor can its new bytes be held in " + shown_text(folder) +
       ": " + reason);
}

// Stops the run: a file at the temporary name `path` of the output `name`
// may be another run's temporary, in a folder that keeps no lock to tell.
[[noreturn]] void stop_in_the_way(const std::string& path, const std::string& name) {
  stop(shown_text(path) + " is in the way of " + shown_text(name) +
       ": another run may be writing it; remove it when no run is writing in the folder " +
       shown_folder(fs::path(path).parent_path().string()));
}

// True when this process may pass over the owner of a file where the system
// asks for it (CAP_FOWNER): in a folder with the sticky bit, replace a file
// of another user.
bool may_pass_over_owners() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  return ::syscall(SYS_capget, &header, caps) == 0 && (caps[0].effective & (1u << CAP_FOWNER)) != 0;
}

// True when a file renamed over the file `old` in the open folder `folder`
// may replace it: in a folder with the sticky bit only the file's owner, the
// folder's owner or a process that may pass over owners may.
bool replaceable_by_rename(int folder, const struct stat& old) {
  struct stat st{};
  if (::fstat(folder, &st) != 0 || (st.st_mode & S_ISVTX) == 0) return true;
  const uid_t me = ::geteuid();
  return old.st_uid == me || st.st_uid == me || may_pass_over_owners();
}

// True when new bytes for the existing file `st`, in the open folder
// `folder`, are to be copied into it rather than renamed over it: it has
// other names, no file may be renamed over it, or its folder takes no new
// file.
bool copied_into(int folder, const struct stat& st) {
  return st.st_nlink >= 2 || !replaceable_by_rename(folder, st) || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0;
}

// Stops the run: the existing file `shown`, which the output `name` copies its
// new bytes into, cannot be opened to do so (`error`). `why`, when not empty,
// says why the bytes were to be copied: no temporary beside it could be made.
[[noreturn]] void stop_not_opened_for_copy(const std::string& name, const std::string& shown, int error,
                                           const std::string& why = "") {
  stop("cannot write " + shown_text(name) + ": " + (why.empty() ? "" : why + "; and ") +
       not_opened_for_copy(shown_text(shown), error));
}

// Stops the run when the existing file `file`, which the output `name` would
// copy new bytes into, is held by another run (it holds the file's lock), or
// cannot be opened to copy into though it may be written (a file its user may
// write but not read). A file that may not be written at all is left to the
// output's open, which fails as any output's does that cannot be written.
void refuse_copy_held_elsewhere(const std::string& name, const Place& file) {
  constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  Descriptor fd(::openat(file.folder, file.leaf.c_str(), O_RDWR | kFlags));
  if (!fd && (errno == EACCES || errno == EPERM)) {
    const int error = errno;
    if (Descriptor(::openat(file.folder, file.leaf.c_str(), O_WRONLY | kFlags)))
      stop_not_opened_for_copy(name, file.shown, error);
    fd = Descriptor(::openat(file.folder, file.leaf.c_str(), O_RDONLY | kFlags));
  }
  // The lock is let go with the descriptor.
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) stop(held_by_another_run(name));
}

// Whether the existing file `file` may be written: 0 when it may, otherwise
// the system's error of the open that tried.
int write_refused(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// Makes the new file `place` and removes it at once, with the ending signals
// held so that none ends the run between the two: 0 when it can be made,
// otherwise the system's error.
int can_make(const Place& place, std::ostream& notices) {
  const SignalsHeld held;
  const int fd =
      ::openat(place.folder, place.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  remove_or_name(place, notices);
  ::close(fd);
  return 0;
}

}  // namespace

// Notes a kept copy of the earlier bytes of `output`'s file that stands at
// `kept`: a run ended beyond catching while it copied new bytes into the
// file, which may now hold old and new bytes mixed (or a run could not remove
// it once its copy was complete). Only a regular file is a kept copy:
// anything else at that name beside the file (`beside`) is in the way of the
// copy into it and stops the run at once, saying what stands there; in the
// temporary folder the name is passed over when the names of the file's held
// bytes are chosen.
void KeptCopies::look(const std::string& output, const Place& kept, bool beside) {
  struct stat st{};
  if (!exists_at(kept, st)) return;
  if (!S_ISREG(st.st_mode)) {
    if (!beside) return;
    stop("cannot write " + shown_text(output) + ": " + what_stands(st) + " stands at " + shown_text(kept.shown) +
         ", the name its earlier bytes are kept under while new bytes are copied into it; move it away and run again");
  }
  // One kept copy reached through two outputs' names (a link) is named once.
  for (const Found& f : found_)
    if (f.device == st.st_dev && f.inode == st.st_ino) return;
  found_.push_back({output, kept.shown, of_another_user(st), st.st_dev, st.st_ino});
}

// Stops the run when a kept copy was found, naming every one in a single stop,
// so that one restore of each lets the next run complete. The files are left
// as they are until their kept copies are moved away.
void KeptCopies::stop_if_any() const {
  if (found_.empty()) return;
  constexpr std::string_view kAdvice = ": copy the kept bytes back over it if they are needed, then move the kept copy";
  if (found_.size() == 1) {
    const Found& f = found_.front();
    stop("cannot write " + shown_text(f.output) + ": a run" + f.user +
         " that ended while it copied new bytes into it left its earlier bytes in " + shown_text(f.kept) +
         ", so it may hold old and new bytes mixed; it is left as it is" + std::string(kAdvice) +
         " away and run again");
  }
  // The outputs, each once, in the order found.
  std::vector<std::string> outputs;
  for (const Found& f : found_)
    if (std::find(outputs.begin(), outputs.end(), f.output) == outputs.end()) outputs.push_back(f.output);
  const auto listed = [](std::size_t k, std::size_t count) {
    return k == 0 ? "" : k + 1 == count ? " and " : ", ";
  };
  std::string text = "cannot write ";
  for (std::size_t k = 0; k < outputs.size(); ++k) text += listed(k, outputs.size()) + shown_text(outputs[k]);
  text += ": runs that ended while they copied new bytes into them left their earlier bytes in " +
          std::to_string(found_.size()) + " kept copies, ";
  for (std::size_t k = 0; k < found_.size(); ++k) {
    const Found& f = found_[k];
    text += listed(k, found_.size()) + shown_text(f.kept) + " for " + shown_text(f.output) +
            (f.user.empty() ? "" : " (a run" + f.user + ")");
  }
  stop(text + ", so each file may hold old and new bytes mixed; each is left as it is" + std::string(kAdvice) +
       " away; then run again");
}

std::optional<fs::path> followed_links(const std::string& name) {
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

std::optional<Destination> destination_of(const std::string& name) {
  const std::optional<fs::path> target = followed_links(name);
  if (!target || !target->has_filename()) return std::nullopt;
  const fs::path folder = target->has_parent_path() ? target->parent_path() : ".";
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return Destination{id_of(st), target->filename().string()};
}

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
  // where the name leads and removed at once.
  const std::optional<fs::path> target = followed_links(name);
  if (!target) {
    check.error = ELOOP;
    return check;
  }
  check.error = can_make({AT_FDCWD, target->string(), target->string()}, std::cerr);
  check.writable = check.error == 0;
  return check;
}

void TemporaryFolder::settle() {
  if (settled_) return;
  settled_ = true;
  const char* folder = std::getenv("TMPDIR");
  path_ = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  fd_ = Descriptor(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) fd_ = Descriptor(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) error_ = errno;
}

int TemporaryFolder::fd() {
  settle();
  return fd_.get();
}

const std::string& TemporaryFolder::path() {
  settle();
  return path_;
}

int TemporaryFolder::error() {
  settle();
  return error_;
}

void refuse_output_held_elsewhere(const std::string& name, FolderLocks& folders, TemporaryFolder& temporaries,
                                  KeptCopies& kept) {
  const std::optional<fs::path> target = followed_links(name);
  if (!target || !target->has_filename()) return;
  const std::string folder_name = target->parent_path().string();
  const Descriptor folder(::open(folder_name.empty() ? "." : folder_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat in{};
  if (!folder || ::fstat(folder.get(), &in) != 0) return;  // no folder there: no file either
  const Place file{folder.get(), target->filename().string(), target->string()};
  struct stat st{};
  const bool existing = exists_at(file, st) && S_ISREG(st.st_mode);
  const bool linked = existing && st.st_nlink >= 2;
  if (existing && copied_into(folder.get(), st)) refuse_copy_held_elsewhere(name, file);

  const HeldNames held(temporaries, id_of(in), file.leaf);
  for (int k = 1; k <= kHeldNames; ++k) kept.look(name, held.place(k, kKeptSuffix), false);
  const KeptCopy beside = kept_beside(file);
  if (linked) kept.look(name, beside.kept, true);

  // A temporary, or a part copy beside a file with other names, may be
  // another run's where the folder cannot be locked: it is never removed. In
  // a folder that can be locked, the run takes the lock now and removes it
  // at the output's open.
  const Place temporary{folder.get(), file.leaf + std::string(kTemporarySuffix),
                        file.shown + std::string(kTemporarySuffix)};
  struct stat left{};
  const Place* in_the_way = exists_at(temporary, left)            ? &temporary
                            : linked && exists_at(beside.part, left) ? &beside.part
                                                                   : nullptr;
  if (in_the_way == nullptr) return;
  const FolderLocks::Folder* settled = folders.settle(folder_name);
  if (settled != nullptr && !settled->locked) stop_in_the_way(in_the_way->shown, name);
}

OutputSite::~OutputSite() = default;

OutputSite::Opened OutputSite::open(const std::string& name, RunFiles& run) {
  Opened opened;
  const std::optional<fs::path> target = followed_links(name);
  if (!target || !target->has_filename()) return opened;
  struct stat old{};
  if (::stat(target->c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return opened;
    // A file that may not be written fails its open as before; one that
    // could not be tried (no descriptor left, no memory) stops here with the
    // reason: it is never taken for the first kind and written in place.
    const int refused = write_refused(*target);
    if (refused == EACCES || refused == EPERM || refused == EROFS || refused == ETXTBSY) return opened;
    if (refused != 0) {
      opened.error = refused;
      return opened;
    }
  }

  const FolderLocks::Folder* folder = run.folders.settle(target->parent_path().string());
  if (folder == nullptr) {
    opened.error = errno;
    return opened;
  }
  std::unique_ptr<OutputSite> site(new OutputSite);
  site->name_ = name;
  site->target_ = {folder->fd, target->filename().string(), target->string()};
  site->folder_id_ = folder->id;
  // From here on the file is what the folder holds at that name.
  const int look = look_at(site->target_, old);
  if (look != 0 && look != ENOENT) {
    opened.error = look;
    return opened;
  }
  const bool existed = look == 0;
  if (existed && !S_ISREG(old.st_mode)) return opened;
  if (existed) site->replaced_ = key_of(folder->fd, site->target_.leaf, old);
  // A file with other names gets the new bytes copied into it at the close.
  const bool linked = existed && old.st_nlink >= 2;
  if (linked) site->lock_file();
  site->clear_what_a_killed_run_left(run, folder->locked, linked);

  if (existed && !replaceable_by_rename(folder->fd, old))
    site->hold_elsewhere(run, opened,
                         "it belongs to another user in a folder with the sticky bit, where no file may be renamed over it");
  else
    site->open_beside(run, folder->locked, old, opened);
  if (opened.fd >= 0) opened.site = std::move(site);
  return opened;
}

// Looks for what a run killed beyond catching left for this file: a kept copy
// of its earlier bytes stops the run; held new bytes and a part copy go, when
// the file's folder is `locked`. `linked`: the file has other names, and a
// kept copy beside it counts too.
void OutputSite::clear_what_a_killed_run_left(RunFiles& run, bool locked, bool linked) const {
  const HeldNames held(run.temporaries, folder_id_, target_.leaf);
  const KeptCopy beside = kept_beside(target_);
  KeptCopies kept;
  for (int k = 1; k <= kHeldNames; ++k) kept.look(name_, held.place(k, kKeptSuffix), false);
  if (linked) kept.look(name_, beside.kept, true);
  kept.stop_if_any();
  if (!locked) {
    // Never removed there, a part copy that may be another run's stops the
    // run now rather than at the copy.
    struct stat st{};
    if (linked && exists_at(beside.part, st)) stop_in_the_way(beside.part.shown, name_);
    return;
  }
  for (int k = 1; k <= kHeldNames; ++k) {
    remove_leftover(held.place(k, kTemporarySuffix), run.own);
    remove_leftover(held.place(k, kPartSuffix), run.own);
  }
  remove_leftover(beside.part, run.own);
}

// Opens the temporary beside the file (`old`, when it existed), made afresh
// whatever stood at its name; a leftover there is removed only in a `locked`
// folder. Where none can be made, the new bytes wait in the temporary folder.
void OutputSite::open_beside(RunFiles& run, bool locked, const struct stat& old, Opened& opened) {
  Place temporary{target_.folder, target_.leaf + std::string(kTemporarySuffix),
                  target_.shown + std::string(kTemporarySuffix)};
  const SignalsHeld signals_held;
  struct stat leftover{};
  const int look = look_at(temporary, leftover);
  if (look != 0 && look != ENOENT)
    return hold_elsewhere(run, opened,
                          with_system_reason("the name of its temporary, " + shown_text(temporary.shown) +
                                                 ", could not be looked at",
                                             look));
  if (look == 0) {
    const std::optional<FileKey> key = file_key_at(temporary.folder, temporary.leaf);
    const std::string* input = key ? run.input_named(*key) : nullptr;
    if (input != nullptr)
      stop("cannot write " + name_ + ": its temporary " + temporary.shown + " is the same file as " + *input +
           ", an input of this run");
    if (!locked) stop_in_the_way(temporary.shown, name_);
    if (::unlinkat(target_.folder, temporary.leaf.c_str(), S_ISDIR(leftover.st_mode) ? AT_REMOVEDIR : 0) != 0)
      return hold_elsewhere(run, opened,
                            with_system_reason("the name of its temporary, " + shown_text(temporary.shown) +
                                                   ", is taken by a file that cannot be removed",
                                               errno));
  }
  auto listed = std::make_unique<ListedForRemoval>(std::move(temporary));
  const Place& made = listed->place();
  const int fd = ::openat(made.folder, made.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string why = with_system_reason("its temporary " + shown_text(made.shown) + " cannot be made", errno);
    listed.reset();
    return hold_elsewhere(run, opened, std::move(why));
  }
  if (!take_owner_and_mode(fd, replaced_ ? &old : nullptr)) {
    const int error = errno;
    ::close(fd);
    remove_or_name(made, run.notices);
    stop(with_system_reason("cannot write " + name_ + ": its temporary " + made.shown +
                                " could not be given the mode of " + (replaced_ ? "the file it replaces" : "a new file"),
                            error));
  }
  // A write clears these bits where the run may not keep them: they are
  // given again after the last byte.
  if (replaced_ && (old.st_mode & (S_ISUID | S_ISGID)) != 0) mode_after_ = old.st_mode & 07777;
  temporary_ = std::move(listed);
  opened.fd = fd;
}

// Opens and locks the existing file, which new bytes are to be copied into:
// stops the run when another run holds it, or when it cannot be opened so
// (saying `why` the bytes were to be copied, when there is a reason to give).
void OutputSite::lock_file(const std::string& why) {
  if (file_) return;
  file_ = open_for_copy(target_);
  if (file_) return;
  if (errno == EWOULDBLOCK) stop(held_by_another_run(name_));
  stop_not_opened_for_copy(name_, target_.shown, errno, why);
}

// Opens the temporary in the system's temporary folder, for an output that no
// temporary beside it can replace (`why`): its file is then written as one
// with other hard links is, its new bytes copied into it at the close, so
// that a stop before then leaves it as it was. A new file must be one the run
// can make: one that cannot be is not opened (`error` set), as before. Stops
// the run when no temporary can be made in that folder either.
void OutputSite::hold_elsewhere(RunFiles& run, Opened& opened, std::string why) {
  if (!replaced_) {
    opened.error = can_make(target_, run.notices);
    if (opened.error != 0) return;
  } else {
    lock_file(why);
  }
  const std::string& folder = run.temporaries.path();
  if (run.temporaries.fd() < 0) stop_unheld(name_, why, folder, std::strerror(run.temporaries.error()));
  const HeldNames held(run.temporaries, folder_id_, target_.leaf);
  for (int k = 1; k <= kHeldNames; ++k) {
    // Everything that allocates comes before the file is made, so that
    // memory running out leaves none.
    auto listed = std::make_unique<ListedForRemoval>(held.place(k, kTemporarySuffix));
    KeptCopy kept{held.place(k, kPartSuffix), held.place(k, kKeptSuffix)};
    // The three names take one k: one that anything stands at (another
    // process's file, a folder, a link) is passed over for the next k.
    struct stat st{};
    if (look_at(kept.part, st) != ENOENT || look_at(kept.kept, st) != ENOENT) continue;
    const Place& made = listed->place();
    const SignalsHeld signals_held;
    const int fd = ::openat(made.folder, made.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = errno;
    if (fd < 0 && error == EEXIST) continue;  // another process's file, or a leftover that cannot be removed
    if (fd < 0) stop_unheld(name_, why, folder, std::strerror(error));
    kept_ = std::move(kept);
    held_why_ = std::move(why);
    temporary_ = std::move(listed);
    opened.fd = fd;
    return;
  }
  stop_unheld(name_, why, folder, "every name tried there is taken");
}

Placed OutputSite::place(std::span<char> buffer, std::ostream& notices) {
  const Place& temporary = temporary_->place();
  Placed why = held_why_.empty() ? put_in_place(temporary, target_, file_, buffer, notices)
                                 : copy_in_place(temporary, target_, file_, kept_, buffer, notices);
  temporary_.reset();
  file_.close();
  return why;
}

void OutputSite::discard(std::ostream& notices) noexcept {
  if (temporary_) remove_or_name(temporary_->place(), notices);
  temporary_.reset();
  file_.close();
}

std::optional<FileKey> OutputSite::placed() const { return file_key_at(target_.folder, target_.leaf); }

bool OutputSite::leads_to(const Destination& where) const {
  if (where.folder != folder_id_) return false;
  if (where.leaf == target_.leaf) return true;
  if (folded(where.leaf) != folded(target_.leaf)) return false;
  // Another spelling of the name: the same file where the folder folds case,
  // as the file itself shows, or the temporary made beside it.
  if (replaced_) return !replaced_->folded.empty();
  return held_why_.empty() && folds_case(target_.folder, temporary_->place().leaf);
}

std::optional<FileKey> OutputSite::temporary_key() const {
  return file_key_at(temporary_->place().folder, temporary_->place().leaf);
}

}  // namespace recio
