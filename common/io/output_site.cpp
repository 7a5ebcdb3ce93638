#include "io/output_site.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// True when something stands at `place`; `st` then says what. A place in a
// folder that could not be opened (-1) holds nothing.
bool exists_at(const Place& place, struct stat& st) {
  return place.folder != -1 && ::fstatat(place.folder, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// " of user <name>" when the file `st` is another user's, else "".
std::string of_another_user(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return "";
  struct passwd entry{}, *found = nullptr;
  char text[4096];
  if (::getpwuid_r(st.st_uid, &entry, text, sizeof text, &found) == 0 && found != nullptr)
    return std::string(" of user ") + found->pw_name;
  return " of user " + std::to_string(st.st_uid);
}

// Stops the run before `output` is written when a kept copy of its file's
// earlier bytes stands at `kept`: a run ended beyond catching while it copied
// new bytes into the file, which may now hold old and new bytes mixed. The
// file is left as it is until the kept copy is moved away.
void refuse_kept_copy(const std::string& output, const Place& kept) {
  struct stat st{};
  if (!exists_at(kept, st)) return;
  stop("cannot write " + shown_text(output) + ": a run" + of_another_user(st) +
       " that ended while it copied new bytes into it left its earlier bytes in " + shown_text(kept.shown) +
       ", so it may hold old and new bytes mixed; it is left as it is: copy the kept bytes back over it if they are "
       "needed, then move the kept copy away and run again");
}

// Removes what a run killed beyond catching left at `place` for a file: its
// held new bytes, or a part copy of its earlier bytes. Called under the lock
// of that file's folder, which every run that holds bytes for the file takes
// first, so none of them is another run's; the files of this run's own
// outputs are passed over all the same. A name that cannot be removed
// (another user's file in a folder with the sticky bit) stays, passed over.
void remove_leftover(const Place& place, const std::vector<FileId>& own) {
  struct stat st{};
  if (!exists_at(place, st) || !S_ISREG(st.st_mode)) return;
  for (const FileId& id : own)
    if (id == id_of(st)) return;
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

bool writable(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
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

void refuse_output_held_elsewhere(const std::string& name, const FolderLocks& folders) {
  const std::optional<fs::path> target = followed_links(name);
  if (!target || !target->has_filename()) return;
  const Descriptor file(::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st{};
  if (file && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
      ::flock(file.get(), LOCK_UN);
    else if (errno == EWOULDBLOCK)
      stop(held_by_another_run(name));
  }
  if (!folders.unlocked(target->parent_path().string())) return;
  const std::string temporary = target->string() + std::string(kTemporarySuffix);
  if (::lstat(temporary.c_str(), &st) == 0) stop_in_the_way(temporary, name);
}

OutputSite::~OutputSite() = default;

OutputSite::Opened OutputSite::open(const std::string& name, RunFiles& run) {
  Opened opened;
  const std::optional<fs::path> target = followed_links(name);
  if (!target || !target->has_filename()) return opened;
  struct stat old{};
  if (::stat(target->c_str(), &old) == 0 && (!S_ISREG(old.st_mode) || !writable(*target))) return opened;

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
  const bool existed = ::fstatat(folder->fd, site->target_.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed && !S_ISREG(old.st_mode)) return opened;
  if (existed) site->replaced_ = id_of(old);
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
  for (int k = 1; k <= kHeldNames; ++k) refuse_kept_copy(name_, held.place(k, kKeptSuffix));
  if (linked) refuse_kept_copy(name_, beside.kept);
  if (!locked) return;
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
  if (exists_at(temporary, leftover)) {
    const std::string* input = S_ISREG(leftover.st_mode) ? run.input_named(id_of(leftover)) : nullptr;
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
// stops the run when another run holds it, or when it cannot be opened so.
void OutputSite::lock_file() {
  if (file_) return;
  file_ = open_for_copy(target_);
  if (file_) return;
  if (errno == EWOULDBLOCK) stop(held_by_another_run(name_));
  stop(with_system_reason("cannot write " + shown_text(name_) + ": " + shown_text(target_.shown) +
                              " could not be opened to copy the new bytes into it",
                          errno));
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
    lock_file();
  }
  const std::string& folder = run.temporaries.path();
  if (run.temporaries.fd() < 0) stop_unheld(name_, why, folder, std::strerror(run.temporaries.error()));
  const HeldNames held(run.temporaries, folder_id_, target_.leaf);
  for (int k = 1; k <= kHeldNames; ++k) {
    // Everything that allocates comes before the file is made, so that
    // memory running out leaves none.
    auto listed = std::make_unique<ListedForRemoval>(held.place(k, kTemporarySuffix));
    KeptCopy kept{held.place(k, kPartSuffix), held.place(k, kKeptSuffix)};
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

std::string OutputSite::place(std::span<char> buffer, std::ostream& notices) {
  const Place& temporary = temporary_->place();
  std::string why = held_why_.empty() ? put_in_place(temporary, target_, file_, buffer, notices)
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

std::optional<FileId> OutputSite::placed() const {
  struct stat st{};
  if (!exists_at(target_, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return id_of(st);
}

}  // namespace recio
