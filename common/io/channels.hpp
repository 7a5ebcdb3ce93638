#pragma once
// Files by channel number. Output channels are opened by name or, when a record
// is written to a channel that was never opened, go to "fort.N" in the working
// folder, truncated by the first write of the run. An output that other
// programs read is written under a temporary name beside it and renamed over
// the old file only when it is closed complete, so a stop never leaves a
// truncated file where a good one was. Records are appended to large buffers;
// nothing is flushed per line. Input channels hold a file's lines and a
// free-format reader over them.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "io/recio.hpp"

namespace recio {

// How a file written on a channel reaches its name.
enum class Placement {
  // Under a temporary name in the same folder, renamed over the file when it
  // is closed complete; removed when the run stops first.
  when_complete,
  // Straight to its name (the run log, the fort.N reports): it explains a
  // stop, so it stays whatever happens.
  in_place,
};

// How the run ended, for close_all.
enum class RunEnd {
  complete,  // every file still open is complete: outputs are put in place
  stopped,   // outputs still open are unfinished: their temporaries are removed
};

class Channels {
 public:
  Channels() = default;
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;
  ~Channels();

  // Opens `name` for writing on `channel`; a file already open there is closed
  // first. False when the file cannot be created or replaced. A name that is
  // not a regular file (a device), or whose folder takes no temporary, is
  // written in place.
  bool open_write(int channel, const std::string& name, Placement placement = Placement::when_complete);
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

  // Closes the channel and puts its file in place; stops the run when the file
  // could not be written in full (an earlier file of that name then stays).
  void close(int channel);
  // Closes the channel writing the file `name`, if any, so that the complete
  // file is in place for reading it.
  void close_writer_of(const std::string& name);
  // Closes every channel without stopping: used when the run ends, stop or not.
  // After a stop, outputs still open are removed rather than put in place.
  // Returns the names of files that could not be written in full.
  std::string close_all(RunEnd end = RunEnd::complete);

 private:
  struct File {
    std::string name;
    std::string temporary;  // empty when written in place
    std::FILE* fp = nullptr;
    std::unique_ptr<char[]> buffer;
  };
  File& file_for(int channel);
  static bool finish(File& f, bool place);

  struct Input {
    explicit Input(LineSource s) : source(std::move(s)), reader(source) {}
    LineSource source;
    ListReader reader;
  };

  std::map<int, File> files_;
  std::map<int, std::unique_ptr<Input>> inputs_;
};

}  // namespace recio
