#pragma once
// Reading an input file. Every read of an input file goes through here, with
// the system's own open(2) and read(2), so that a read that fails is told from
// the end of the file: it stops the run, naming the file, the line the reader
// had reached and the system's reason ("Input/output error"). A read
// interrupted by a signal is tried again. No reader ever takes a failed read
// for a short file.
//
// Inputs are regular files: a name that leads to anything else (a folder, a
// FIFO, a device, a socket) is refused at the open, without waiting on it or
// reading from it. A UTF-8 byte-order mark at the very start of the file is
// read as if absent, after a rewind too; anywhere else those bytes are text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace recio {

class InputFile {
 public:
  // Opens `name` for reading; empty when it cannot be opened or is no
  // regular file (errno then says why: EISDIR for a folder, EINVAL for the
  // rest; open_failure gives the reason to show).
  static std::optional<InputFile> open(const std::string& name);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads up to `size` bytes into `buffer`: their number, 0 at the end of the
  // file. `line` is the line the reader has reached (the lines it has taken
  // so far + 1), for the stop when the read fails. The first read after the
  // open or a rewind passes a byte-order mark over; it needs a `size` of at
  // least 3 to see one.
  std::size_t read(char* buffer, std::size_t size, std::size_t line);
  // The reader has taken line `line` and works on it now: a stop from
  // elsewhere (memory running out) names that line.
  void note_line(std::size_t line) noexcept;
  // Back to the first byte after a byte-order mark.
  void rewind();
  // The bytes the file held when it was opened, a byte-order mark included.
  std::optional<std::uint64_t> size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  InputFile(int fd, std::string name, std::optional<std::uint64_t> size);
  [[noreturn]] void stop_failed(std::size_t line, int error) const;
  std::size_t read_some(char* buffer, std::size_t size, std::size_t line);

  int fd_ = -1;
  bool at_start_ = true;  // the next read is the first since the open or a rewind
  std::string name_;
  std::optional<std::uint64_t> size_;
};

// Where the run is reading an input file now, for a stop that comes from
// elsewhere (memory running out): "file NAME, line N" for the file opened
// last of those still open, the line being the one its reader works on (the
// line it took last, or the one a read is filling in); "" when no input file
// is open.
std::string file_being_read();

// True when there is no file at `name`: the system finds no such file, or a
// folder on its way is no folder. A name that cannot be looked up for another
// reason (a folder on its way that may not be entered, a name too long, links
// in a loop) is not taken as missing: its open fails and says why.
bool no_such_file(const std::string& name);
// True when something stands at `name` that is not a regular file (a folder,
// a FIFO, a device, a socket).
bool not_regular_file(const std::string& name);

// The reason to give when the input `name` could not be opened: "cannot read
// NAME: it is not a regular file" when the name leads to something else;
// otherwise `otherwise`, followed by the system's reason for `error`, the
// error of the open that failed ("...: Permission denied"), when one is given.
std::string open_failure(const std::string& name, std::string otherwise, int error = 0);

}  // namespace recio
