#include "io/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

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
// as an input of the run, as a file another channel is writing, or as a file
// an output of the run has written: two outputs are never one file.
void Channels::refuse_shared(const std::string& name) const {
  const std::optional<FileKey> key = file_key(name);
  if (const std::string* input = input_named(key))
    stop("cannot write " + name + ": it is the same file as " + *input + ", an input of this run");
  const auto writer = writer_of(name);
  if (writer != files_.end())
    stop("cannot write " + name + ": it is the same file as " + writer->second.name + ", which this run is writing");
  if (const std::string* output = key ? written_output(*key) : nullptr)
    stop("cannot write " + name + ": it is the same file as " + *output + ", which this run has written");
}

// The channel writing the file `name` leads to: the file itself, the file its
// temporary replaces, or, for a file not made yet, the file its output's name
// led to, however the path to it is spelled.
std::map<int, Channels::File>::const_iterator Channels::writer_of(const std::string& name) const {
  const std::optional<FileKey> at_name = file_key(name);
  const std::optional<Destination> where = destination_of(name);
  const auto same = [&](const std::optional<FileKey>& key) { return key && same_file(*key, *at_name); };
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    const File& f = it->second;
    if (at_name && (same(f.written) || (f.site && same(f.site->replaced())))) return it;
    if (where && f.site && f.site->leads_to(*where)) return it;
  }
  return files_.end();
}

// The name of the output of this run that put the file `key` in place; null
// when none did.
const std::string* Channels::written_output(const FileKey& key) const {
  for (const auto& [output, output_name] : outputs_done_)
    if (same_file(output, key)) return &output_name;
  return nullptr;
}

bool Channels::open_write(int channel, const std::string& name, Placement placement) {
  if (is_open(channel)) close(channel);
  refuse_shared(name);
  File f;
  f.name = name;
  // Allocated before any file is made, so that memory running out leaves none.
  f.buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  if (placement == Placement::when_complete) {
    std::vector<FileKey> own;
    for (const auto& [number, open] : files_)
      if (open.written) own.push_back(*open.written);
    RunFiles run{folders_, temporaries_, [this](const FileKey& key) { return input_named(key); }, std::move(own),
                 *notices_};
    OutputSite::Opened opened = OutputSite::open(name, run);
    if (opened.error != 0) {
      open_error_ = opened.error;
      return false;
    }
    f.fd = opened.fd;
    f.site = std::move(opened.site);
  }
  if (f.fd < 0) {
    lock_folder_of(name);
    f.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (f.fd < 0) {
    open_error_ = errno;
    return false;
  }
  try {
    f.written = f.site ? f.site->temporary_key() : file_key(name);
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
  const std::string where =
      !f.site                          ? shown_text(f.name) + " could not be written"
      : f.site->held_why().empty()     ? shown_text(f.name) + " could not be written to its temporary " +
                                         shown_text(f.site->temporary_shown())
                                       : "the new bytes of " + shown_text(f.name) + " could not be held in " +
                                         shown_text(f.site->temporary_shown());
  return f.error != 0 ? with_system_reason(where, f.error) : where;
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
  if (!f.site) flush(f);
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (f.site) f.site->discard(*notices_);
  f.site.reset();
}

// finish(); when memory runs out on the way, the file is discarded before
// the exception goes on.
bool Channels::finish_or_discard(File& f, bool place, Placed& why) {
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
// `why` then says what failed, and whether it was a write.
bool Channels::finish(File& f, bool place, Placed& why) {
  if (place || !f.site) flush(f);
  if (place && f.site && f.site->mode_after() && !f.failed && !set_mode(f.fd, *f.site->mode_after())) {
    why.why = with_system_reason("cannot write " + shown_text(f.name) + ": its temporary " +
                                     shown_text(f.site->temporary_shown()) +
                                     " could not be given the mode of the file it replaces",
                                 errno);
    f.failed = true;
  }
  const SignalsHeld held;
  const bool closed = ::close(f.fd) == 0;
  if (!closed && !f.failed) f.error = errno;
  f.fd = -1;
  bool written = closed && !f.failed;
  if (!written && why.why.empty() && (place || !f.site)) why = {write_failure(f), true};
  if (!f.site) {
    if (written && f.written) outputs_done_.emplace_back(*f.written, f.name);
    return written;
  }
  if (written && place) {
    why.why = place_taken(f);
    if (!why.why.empty()) {
      f.site->discard(*notices_);
    } else {
      why = f.site->place({f.buffer.get(), kBufferBytes}, *notices_);
    }
    written = why.why.empty();
    if (written && !f.site->held_why().empty())
      *notices_ << shown_text(f.name) << " was written in place, its new bytes held in "
                << shown_text(temporaries_.path()) << " until complete: " << f.site->held_why() << '\n';
    // The file now at the name: the temporary renamed, or the old file rewritten.
    if (const std::optional<FileKey> done = written ? f.site->placed() : std::nullopt)
      outputs_done_.emplace_back(*done, f.name);
  } else {
    f.site->discard(*notices_);
  }
  f.site.reset();
  return written || !place;
}

// Why `f` may not be put in place: the file now at its name is one another
// output of this run is writing or has written, given that name while the
// run worked. "" when it may.
std::string Channels::place_taken(const File& f) const {
  const std::optional<FileKey> now = f.site->placed();
  if (!now) return "";
  const std::string text = "cannot write " + shown_text(f.name) + ": it is the same file as ";
  for (const auto& [number, other] : files_)
    if (other.site && other.site->replaced() && same_file(*other.site->replaced(), *now))
      return text + shown_text(other.name) + ", which this run is writing";
  if (const std::string* output = written_output(*now)) return text + shown_text(*output) + ", which this run has written";
  return "";
}

void Channels::refuse_written(const std::string& name, const std::string& refused) const {
  const std::optional<FileKey> key = file_key(name);
  if (!key) return;
  const auto writer = writer_of(name);
  if (writer != files_.end())
    stop(refused + ": it is the same file as " + writer->second.name + ", which this run is writing");
  if (const std::string* output = written_output(*key))
    stop(refused + ": it is the same file as " + *output + ", which this run has written");
}

bool Channels::open_read(int channel, const std::string& name) {
  refuse_written(name, "cannot read " + name);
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
  refuse_written(name, "cannot read " + name);
  if (std::optional<FileKey> key = file_key(name)) inputs_seen_.emplace_back(std::move(*key), name);
}

bool Channels::is_input(const std::string& name) const { return input_named(file_key(name)) != nullptr; }

// The name under which the file `key` was read as an input; null when it was not.
const std::string* Channels::input_named(const std::optional<FileKey>& key) const {
  if (!key) return nullptr;
  for (const auto& [input, input_name] : inputs_seen_)
    if (same_file(input, *key)) return &input_name;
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
  Placed why;
  if (finish_or_discard(f, true, why)) return;
  const std::string text = "error writing file " + f.name + ": " +
                           (why.in_writing ? "the disk may be full or the file not writable"
                                           : "its new bytes could not be put in place");
  if (why.why.empty()) stop(text);
  stop_because(why.why, text);
}

void Channels::close_writer_of(const std::string& name) {
  const auto writer = writer_of(name);
  if (writer != files_.end()) close(writer->first);
  // Read back on purpose: the file is an input now.
  if (const std::optional<FileKey> key = file_key(name))
    std::erase_if(outputs_done_, [&](const auto& output) { return same_file(output.first, *key); });
}

// Each file leaves the table before it is closed, so that when memory runs
// out on the way the files still listed are the ones not closed yet.
std::string Channels::close_all(RunEnd end) {
  inputs_.clear();
  unplaced_in_writing_ = true;
  std::string failed;
  while (!files_.empty()) {
    auto node = files_.extract(files_.begin());
    File& f = node.mapped();
    Placed why;
    if (finish_or_discard(f, end == RunEnd::complete, why)) continue;
    failed += (failed.empty() ? "" : ", ") + f.name;
    unplaced_in_writing_ = unplaced_in_writing_ && why.in_writing;
    if (!why.why.empty()) *notices_ << why.why << '\n';
  }
  return failed;
}

void Channels::own_working_folder() { folders_.lock(""); }

void Channels::refuse_outputs_held_elsewhere(std::span<const std::string_view> outputs) {
  KeptCopies kept;
  for (const std::string_view output : outputs)
    refuse_output_held_elsewhere(std::string(output), folders_, temporaries_, kept);
  kept.stop_if_any();
}

}  // namespace recio
