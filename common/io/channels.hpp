#pragma once
// Files by channel number. Output channels are opened by name or, when a record
// is written to a channel that was never opened, go to "fort.N" in the working
// folder, truncated by the first write of the run. An output that other
// programs read is written under a temporary name beside it and put in place
// of the old file only when it is closed complete (io/output_site.hpp), so a
// stop never leaves a truncated file where a good one was; an ending signal
// removes the temporaries too (io/ending_signals.hpp). Records are appended
// to a large buffer of each file and written with plain system calls when it
// is full; nothing is flushed per line. Input channels hold a file's lines
// and a free-format reader over them.
//
// Every input and output of a run passes through here, so that no output ever
// replaces an input or shares its file with another output, and no input is
// read from a file an output of the run has written: files are told apart as
// the system holds them, whatever names lead to them (io/same_file.hpp).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/file_id.hpp"
#include "io/folder_lock.hpp"
#include "io/output_site.hpp"
#include "io/recio.hpp"
#include "io/same_file.hpp"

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
  // A file left behind that should not be (a temporary that could not be
  // removed) is named on `notices`: standard error unless given.
  Channels();
  explicit Channels(std::ostream& notices);
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;
  ~Channels();

  // Opens `name` for writing on `channel`; a file already open there is closed
  // first. False when the file cannot be created or replaced. A name that is
  // not a regular file (a device) is written straight to. Stops the run,
  // naming both files, when `name` is the same file as an input read so far,
  // as a file another channel is writing, or as one an output of this run
  // has written.
  //
  // An output written when complete gets a temporary where its name leads,
  // settled at this open (io/output_site.hpp): beside the file, or in the
  // system's temporary folder where no temporary beside it can replace it
  // (the notices then say so at the close). A file written straight to its
  // name takes the lock of the folder its name leads to, links followed, as
  // every output does (io/folder_lock.hpp).
  bool open_write(int channel, const std::string& name, Placement placement = Placement::when_complete);
  // After open_write (or open_read) returned false: the system's error of the
  // open that failed, and `text` followed by its reason (with_system_reason;
  // for an input, recio::open_failure with open_error()). Every
  // output that cannot be opened gives that reason: on standard error before
  // the stop text (stop_because), or, where the run goes on without the
  // file, on standard error at once (tell_unopened).
  int open_error() const { return open_error_; }
  std::string unopened(std::string text) const;
  void tell_unopened(std::string text) const { tell(unopened(std::move(text))); }
  // Writes `text` as a line on standard error at once: what the run says of
  // a file it goes on without.
  void tell(std::string_view text) const;
  bool is_open(int channel) const;
  const std::string& name(int channel) const;

  // Writes one record: `record` and a line feed.
  void write(int channel, std::string_view record);
  // Writes text that already holds its line feeds (many records at once).
  void write_raw(int channel, std::string_view text);
  // A writer that builds a file's text in memory calls this after each row it
  // adds: once `text` holds kFlushBytes (io/flush_bytes.hpp) it is written and
  // emptied. What is left at the end goes with write_raw.
  void write_when_full(int channel, std::string& text);

  // Opens `name` for reading on `channel`. False when it cannot be opened:
  // open_error() then gives the system's error, for recio::open_failure.
  // Stops the run when `name` is a file an output of this run is writing or
  // has written.
  bool open_read(int channel, const std::string& name);
  // Records `name` as an input of the run when it is read without a channel,
  // or before it is read: no output may replace it. Stops the run as
  // open_read does.
  void note_input(const std::string& name);
  // True when `name` leads to a file read as an input of this run.
  bool is_input(const std::string& name) const;
  // Stops the run when `name` leads to a file an output of this run is
  // writing or has written, with `refused` (what the run would not do to it)
  // and the name of that output.
  void refuse_written(const std::string& name, const std::string& refused) const;
  bool is_open_for_reading(int channel) const;
  // The lines and the free-format reader of an input channel.
  LineSource& source(int channel);
  ListReader& reader(int channel);

  // Closes the channel and puts its file in place; stops the run when the file
  // could not be written in full (an earlier file of that name then stays).
  void close(int channel);
  // Closes the channel writing the file `name` (or the file a link named so
  // leads to), if any, so that the complete file is in place for reading it:
  // a file the run writes in order to read it back.
  void close_writer_of(const std::string& name);
  // Closes every channel without stopping: used when the run ends, stop or not.
  // After a stop, outputs still open are removed rather than put in place.
  // Returns the names of files that could not be written in full.
  std::string close_all(RunEnd end = RunEnd::complete);
  // After close_all: true when every file it could not write in full failed
  // in a write (so the disk may be full), false when one failed otherwise.
  bool unplaced_in_writing() const { return unplaced_in_writing_; }

  // Takes the working folder for this run (io/folder_lock.hpp) until this
  // object goes, after its files are closed. Stops the run when another run
  // holds it.
  void own_working_folder();
  // Stops the run when one of `outputs` (names the run may write) is held by
  // another run: a run copies new bytes into the file it leads to, or a file
  // stands at its temporary name in a folder this run found it could not
  // lock (there it cannot be told from a temporary another run is writing,
  // so it is never removed). Called before the first output, so that such a
  // run stops before it has put anything in place.
  void refuse_outputs_held_elsewhere(std::span<const std::string_view> outputs);

 private:
  struct File {
    std::string name;
    int fd = -1;
    std::unique_ptr<char[]> buffer;   // kBufferBytes: the records not yet written
    std::size_t buffered = 0;
    bool failed = false;              // a write failed: the file is not complete
    int error = 0;                    // the system's error of the first write or close that failed
    std::optional<FileKey> written;   // the file the records go to: the temporary, or the file itself
    std::unique_ptr<OutputSite> site;  // where the temporary waits; null when written straight to the name
  };
  File& file_for(int channel);
  void refuse_shared(const std::string& name) const;
  const std::string* input_named(const std::optional<FileKey>& key) const;
  std::map<int, File>::const_iterator writer_of(const std::string& name) const;
  const std::string* written_output(const FileKey& key) const;
  void lock_folder_of(const std::string& name);
  static void append(File& f, std::string_view bytes);
  static void flush(File& f);
  static void write_out(File& f, const char* bytes, std::size_t size);
  static std::string write_failure(const File& f);
  void discard(File& f) noexcept;
  std::string place_taken(const File& f) const;
  bool finish(File& f, bool place, Placed& why);
  bool finish_or_discard(File& f, bool place, Placed& why);

  struct Input {
    explicit Input(LineSource s) : source(std::move(s)), reader(source) {}
    LineSource source;
    ListReader reader;
  };

  FolderLocks folders_;  // every folder the run writes in; let go after every file is closed
  TemporaryFolder temporaries_;  // where new bytes wait that cannot wait beside their file
  std::map<int, File> files_;
  std::map<int, std::unique_ptr<Input>> inputs_;
  std::vector<std::pair<FileKey, std::string>> inputs_seen_;  // every input of the run, by file
  std::vector<std::pair<FileKey, std::string>> outputs_done_;  // every output closed in place, by file
  std::ostream* notices_;
  int open_error_ = 0;  // of the last open_write or open_read that failed
  bool unplaced_in_writing_ = true;
};

}  // namespace recio
