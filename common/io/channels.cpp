#include "io/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "io/flush_bytes.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
constexpr std::string_view kTemporarySuffix = ".zal-tmp";

// The temporaries that exist now, for the signal handler: each slot holds a
// name or null. Slots change only while the signals are held, and the handler
// reads them with nothing but lock-free loads.
constexpr std::size_t kTemporarySlots = 64;
std::atomic<const char*> listed_temporaries[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGINT, SIGTERM};
struct sigaction earlier_actions[std::size(kEndingSignals)];

// SIGINT or SIGTERM: removes the temporaries, so that every final name keeps
// its earlier file, then ends the run as the signal would have (the action
// the signal had before, normally the default, taken again).
void remove_temporaries_and_end(int signal) {
  const int saved_errno = errno;  // for an earlier handler that lets the run go on
  for (const auto& slot : listed_temporaries) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  const std::size_t k = signal == SIGINT ? 0 : 1;
  ::sigaction(signal, &earlier_actions[k], nullptr);
  ::raise(signal);
  errno = saved_errno;
}

// Installs the handler once, for signals the run was not started ignoring.
void handle_ending_signals() {
  static const bool installed = [] {
    struct sigaction action{};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < std::size(kEndingSignals); ++k) {
      const int signal = kEndingSignals[k];
      ::sigaction(signal, nullptr, &earlier_actions[k]);
      const bool ignored = (earlier_actions[k].sa_flags & SA_SIGINFO) == 0 && earlier_actions[k].sa_handler == SIG_IGN;
      if (!ignored) ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// SIGINT and SIGTERM wait while a temporary is made, listed, put in place or
// removed: the handler then never sees a file that is not listed yet, nor a
// final name half copied.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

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
std::optional<std::filesystem::path> followed(const std::string& name) {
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

bool writable(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Gives a temporary the owner and group of the file it replaces, as far as
// the run may: a user who may not give a file away may still give it one of
// their own groups. True when both were kept.
bool keep_owner(int fd, const struct stat& old) {
  return ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Rewrites the file `to` with the bytes of `from`, through `buffer`.
bool copy_into(const std::string& from, const std::string& to, char* buffer) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = in < 0 ? -1 : ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool copied = in >= 0 && out >= 0;
  while (copied) {
    const ssize_t n = ::read(in, buffer, kBufferBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    copied = write_all(out, buffer, static_cast<std::size_t>(n));
  }
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0) copied = false;
  return copied;
}

// Puts a complete temporary in place of its target: renamed over it, or,
// when the target has other hard links, copied into it so that every name
// sees the new bytes (the temporary is then removed).
bool put_in_place(const std::string& temporary, const std::string& target, char* buffer) {
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
    return ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!copy_into(temporary, target, buffer)) return false;
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

Channels::Temporary::Temporary(std::string path) : path_(std::move(path)), slot_(kTemporarySlots) {
  handle_ending_signals();
  for (std::size_t k = 0; k < kTemporarySlots; ++k) {
    if (listed_temporaries[k].load() != nullptr) continue;
    listed_temporaries[k].store(path_.c_str());
    slot_ = k;
    return;
  }
  stop("cannot write " + path_ + ": more than " + std::to_string(kTemporarySlots) + " outputs open at once");
}

Channels::Temporary::~Temporary() { listed_temporaries[slot_].store(nullptr); }

Channels::~Channels() { close_all(RunEnd::stopped); }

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
  const std::optional<std::filesystem::path> target = followed(name);
  const std::optional<FileId> at_temporary =
      target && target->has_filename() ? regular_file_at(temporary_name(*target), false) : std::nullopt;
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    const File& f = it->second;
    if (at_name && (f.written == *at_name || f.replaced == at_name)) return it;
    if (at_temporary && f.written == *at_temporary) return it;
  }
  return files_.end();
}

// Opens the temporary that stands in for `f.name` until it is complete:
// beside the file the name leads to, made afresh with nothing at its name
// followed or kept, with the old file's mode, owner and group. Leaves `f.fp`
// null when the file is to be written in place: the name is not that of a
// regular file (an empty name or a folder then fails its open as before, a
// device takes the records), an existing file cannot be written (its open
// then fails as before), or no temporary can be made beside it (a folder that
// takes no new file, a folder with files at the temporary's name).
void Channels::open_temporary(File& f) const {
  const std::optional<std::filesystem::path> target = followed(f.name);
  if (!target || !target->has_filename()) return;
  struct stat old{};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || !writable(*target))) return;

  std::string path = temporary_name(*target);
  const SignalsHeld held;
  struct stat leftover{};
  if (::lstat(path.c_str(), &leftover) == 0) {
    const std::string* input = S_ISREG(leftover.st_mode) ? input_named(id_of(leftover)) : nullptr;
    if (input != nullptr)
      stop("cannot write " + f.name + ": its temporary " + path + " is the same file as " + *input +
           ", an input of this run");
    if (S_ISDIR(leftover.st_mode))
      ::rmdir(path.c_str());
    else
      ::unlink(path.c_str());
  }
  auto temporary = std::make_unique<Temporary>(std::move(path));
  const char* made = temporary->path().c_str();
  const int fd = ::open(made, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (exists) {
    keep_owner(fd, old);
    ::fchmod(fd, old.st_mode & 07777);
  }
  f.fp = ::fdopen(fd, "wb");
  if (f.fp == nullptr) {
    ::close(fd);
    ::unlink(made);
    return;
  }
  if (exists) f.replaced = id_of(old);
  f.target = target->string();
  f.temporary = std::move(temporary);
}

bool Channels::open_write(int channel, const std::string& name, Placement placement) {
  if (is_open(channel)) close(channel);
  refuse_shared(name);
  File f;
  f.name = name;
  if (placement == Placement::when_complete) open_temporary(f);
  if (f.fp == nullptr) f.fp = std::fopen(name.c_str(), "wb");
  if (f.fp == nullptr) return false;
  struct stat st{};
  if (::fstat(::fileno(f.fp), &st) == 0) f.written = id_of(st);
  f.buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  std::setvbuf(f.fp, f.buffer.get(), _IOFBF, kBufferBytes);
  files_[channel] = std::move(f);
  return true;
}

bool Channels::is_open(int channel) const { return files_.count(channel) != 0; }

const std::string& Channels::name(int channel) const { return files_.at(channel).name; }

Channels::File& Channels::file_for(int channel) {
  auto it = files_.find(channel);
  if (it != files_.end()) return it->second;
  const std::string fallback = "fort." + std::to_string(channel);
  if (!open_write(channel, fallback, Placement::in_place))
    stop("cannot create " + fallback + " for the records of channel " + std::to_string(channel));
  return files_.at(channel);
}

void Channels::write(int channel, std::string_view record) {
  File& f = file_for(channel);
  std::fwrite(record.data(), 1, record.size(), f.fp);
  std::fputc('\n', f.fp);
}

void Channels::write_raw(int channel, std::string_view text) {
  File& f = file_for(channel);
  std::fwrite(text.data(), 1, text.size(), f.fp);
}

void Channels::write_when_full(int channel, std::string& text) {
  if (text.size() < kFlushBytes) return;
  write_raw(channel, text);
  text.clear();
}

// Flushes and closes the file. A temporary is put in place of the file it
// stands in for when `place` is set and every byte reached it, and is removed
// otherwise. False when a file that was to be kept is not complete in place.
bool Channels::finish(File& f, bool place) {
  const SignalsHeld held;
  const bool failed = std::ferror(f.fp) != 0;
  const bool closed = std::fclose(f.fp) == 0;
  f.fp = nullptr;
  bool written = closed && !failed;
  if (!f.temporary) return written;
  if (written && place) written = put_in_place(f.temporary->path(), f.target, f.buffer.get());
  if (!written || !place) ::unlink(f.temporary->path().c_str());
  f.temporary.reset();
  return written || !place;
}

bool Channels::open_read(int channel, const std::string& name) {
  std::optional<LineSource> src = LineSource::open(name);
  if (!src) return false;
  inputs_[channel] = std::make_unique<Input>(std::move(*src));
  note_input(name);
  return true;
}

void Channels::note_input(const std::string& name) {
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
  if (!finish(f, true)) stop("error writing file " + f.name + ": the disk may be full or the file not writable");
}

void Channels::close_writer_of(const std::string& name) {
  const auto writer = writer_of(name);
  if (writer != files_.end()) close(writer->first);
}

std::string Channels::close_all(RunEnd end) {
  std::string failed;
  for (auto& [channel, f] : files_) {
    if (!finish(f, end == RunEnd::complete)) failed += (failed.empty() ? "" : ", ") + f.name;
  }
  files_.clear();
  inputs_.clear();
  return failed;
}

}  // namespace recio
