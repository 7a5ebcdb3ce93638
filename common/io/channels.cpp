#include "io/channels.hpp"

#include <filesystem>

#include "io/stop.hpp"

namespace recio {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
constexpr std::string_view kTemporarySuffix = ".zal-tmp";

// Opens the temporary that stands in for `name` until it is complete: beside
// the file the name leads to (the target of a link, so the link stays), with
// the old file's permissions. Returns nullptr, `temporary` left empty, when
// the file is to be written in place: the name is not that of a regular file
// (an empty name or a folder then fails its open as before, a device takes the
// records), an existing file cannot be written (its open then fails as
// before), or the folder takes no new file.
std::FILE* open_temporary(const std::string& name, std::string& temporary) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = name;
  if (!target.has_filename()) return nullptr;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return nullptr;  // a dangling link: the open creates its target
  }
  const fs::file_status old = fs::status(target, ec);
  if (fs::exists(old)) {
    if (!fs::is_regular_file(old)) return nullptr;
    std::FILE* probe = std::fopen(target.c_str(), "ab");
    if (probe == nullptr) return nullptr;
    std::fclose(probe);
  }
  std::string path = target.string();
  path += kTemporarySuffix;
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return nullptr;
  if (fs::exists(old)) fs::permissions(path, old.permissions(), ec);
  temporary = std::move(path);
  return fp;
}

}  // namespace

Channels::~Channels() { close_all(RunEnd::stopped); }

bool Channels::open_write(int channel, const std::string& name, Placement placement) {
  if (is_open(channel)) close(channel);
  File f;
  f.name = name;
  if (placement == Placement::when_complete) f.fp = open_temporary(name, f.temporary);
  if (f.fp == nullptr) f.fp = std::fopen(name.c_str(), "wb");
  if (f.fp == nullptr) return false;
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

// Flushes and closes the file. A temporary is renamed over the file it stands
// in for when `place` is set and every byte reached it, and is removed
// otherwise. False when a file that was to be kept is not complete in place.
bool Channels::finish(File& f, bool place) {
  const bool failed = std::ferror(f.fp) != 0;
  const bool closed = std::fclose(f.fp) == 0;
  f.fp = nullptr;
  bool written = closed && !failed;
  if (f.temporary.empty()) return written;
  if (written && place) {
    const std::string target = f.temporary.substr(0, f.temporary.size() - kTemporarySuffix.size());
    written = std::rename(f.temporary.c_str(), target.c_str()) == 0;
  }
  if (!written || !place) std::remove(f.temporary.c_str());
  return written || !place;
}

bool Channels::open_read(int channel, const std::string& name) {
  std::optional<LineSource> src = LineSource::open(name);
  if (!src) return false;
  inputs_[channel] = std::make_unique<Input>(std::move(*src));
  return true;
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
  const std::filesystem::path wanted = std::filesystem::path(name).lexically_normal();
  for (const auto& [channel, f] : files_) {
    if (std::filesystem::path(f.name).lexically_normal() != wanted) continue;
    close(channel);
    return;
  }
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
