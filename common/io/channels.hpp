#pragma once
// Files by channel number. Output channels are opened by name (replacing the
// file) or, when a record is written to a channel that was never opened, go to
// "fort.N" in the working folder, truncated by the first write of the run.
// Records are appended to large buffers; nothing is flushed per line. Input
// channels hold a file's lines and a free-format reader over them.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "io/recio.hpp"

namespace recio {

class Channels {
 public:
  Channels() = default;
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;
  ~Channels();

  // Opens `name` for writing on `channel`, replacing the file; a file already
  // open there is closed first. False when the file cannot be created.
  bool open_write(int channel, const std::string& name);
  bool is_open(int channel) const;
  const std::string& name(int channel) const;

  // Writes one record: `record` and a line feed.
  void write(int channel, std::string_view record);
  // Writes text that already holds its line feeds (many records at once).
  void write_raw(int channel, std::string_view text);

  // Opens `name` for reading on `channel`. False when it cannot be opened.
  bool open_read(int channel, const std::string& name);
  bool is_open_for_reading(int channel) const;
  // The lines and the free-format reader of an input channel.
  LineSource& source(int channel);
  ListReader& reader(int channel);

  // Closes the channel; stops the run when the file could not be written in full.
  void close(int channel);
  // Closes every channel without stopping: used when the run ends, stop or not.
  // Returns the names of files that could not be written in full.
  std::string close_all();

 private:
  struct File {
    std::string name;
    std::FILE* fp = nullptr;
    std::unique_ptr<char[]> buffer;
  };
  File& file_for(int channel);
  static bool finish(File& f);

  struct Input {
    explicit Input(LineSource s) : source(std::move(s)), reader(source) {}
    LineSource source;
    ListReader reader;
  };

  std::map<int, File> files_;
  std::map<int, std::unique_ptr<Input>> inputs_;
};

}  // namespace recio
