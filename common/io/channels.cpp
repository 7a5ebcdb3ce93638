#include "io/channels.hpp"

#include "io/stop.hpp"

namespace recio {

namespace {
constexpr std::size_t kBufferBytes = 1 << 20;
}

Channels::~Channels() { close_all(); }

bool Channels::open_write(int channel, const std::string& name) {
  if (is_open(channel)) close(channel);
  File f;
  f.name = name;
  f.fp = std::fopen(name.c_str(), "wb");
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
  if (!open_write(channel, fallback)) stop("cannot create " + fallback + " for the records of channel " + std::to_string(channel));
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

bool Channels::finish(File& f) {
  const bool failed = std::ferror(f.fp) != 0;
  const bool closed = std::fclose(f.fp) == 0;
  f.fp = nullptr;
  return closed && !failed;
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
  if (!finish(f)) stop("error writing file " + f.name + ": the disk may be full or the file not writable");
}

std::string Channels::close_all() {
  std::string failed;
  for (auto& [channel, f] : files_) {
    if (!finish(f)) failed += (failed.empty() ? "" : ", ") + f.name;
  }
  files_.clear();
  inputs_.clear();
  return failed;
}

}  // namespace recio
