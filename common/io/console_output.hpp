#pragma once
// The process's standard descriptors and the console's output.
//
// Descriptors 0, 1 and 2 closed when the run starts are opened on /dev/null
// before anything else is opened: a file, output or folder lock opened while
// one of them is free would take its number and be read as the console, or
// written over by console lines.
//
// The console's lines go through ConsoleOutput, a buffer over standard output
// written with plain system calls. A write that fails (a full disk, /dev/full,
// a pipe whose reader went away while SIGPIPE is ignored) does not end the
// run: the failure is remembered, later lines are dropped, and the run ends
// as usual, its outputs put in place. The caller then reports the first
// failure, as the classic Unix tools do when they close standard output.
#include <cstdio>
#include <streambuf>

namespace recio {

// Which of the standard descriptors were closed at start and are now held
// on /dev/null.
struct HeldDescriptors {
  bool input = false;
  bool output = false;
  bool errors = false;
  int open_error = 0;  // errno when /dev/null could not be opened; 0 when every descriptor is held
};

// Opens /dev/null on each of 0 (for reading), 1 and 2 (for writing) that is
// closed. Call first thing in main.
HeldDescriptors hold_standard_descriptors();

class ConsoleOutput : public std::streambuf {
 public:
  // Writes to `fd`. A non-zero `error_at_start` (EBADF for a standard output
  // closed at start) counts as the first failure: nothing is written.
  explicit ConsoleOutput(int fd, int error_at_start = 0);
  ~ConsoleOutput() override;
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Writes out the buffered bytes and empties the buffer.
  void write_buffered();
  void write_out(const char* bytes, std::size_t count);

  int fd_;
  int error_;
  // The size the standard library gives its own streams: lines reach the
  // descriptor at the same points as before.
  char buffer_[BUFSIZ];
};

}  // namespace recio
