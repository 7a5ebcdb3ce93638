#include "io/console_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/placement.hpp"

namespace recio {

namespace {

// Opens /dev/null on `fd` when it is closed. False, with errno set, when it
// cannot be opened there.
bool hold(int fd, int flags, bool& was_closed) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return true;
  was_closed = true;
  // The lowest free descriptor is taken; the ones below are held already.
  const int got = ::open("/dev/null", flags);
  if (got < 0) return false;
  if (got == fd) return true;
  const bool moved = ::dup2(got, fd) == fd;
  const int saved = errno;
  ::close(got);
  errno = saved;
  return moved;
}

}  // namespace

HeldDescriptors hold_standard_descriptors() {
  HeldDescriptors held;
  if (!hold(STDIN_FILENO, O_RDONLY, held.input) || !hold(STDOUT_FILENO, O_WRONLY, held.output) ||
      !hold(STDERR_FILENO, O_WRONLY, held.errors))
    held.open_error = errno;
  return held;
}

ConsoleOutput::ConsoleOutput(int fd, int error_at_start) : fd_(fd), error_(error_at_start) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleOutput::~ConsoleOutput() { write_buffered(); }

void ConsoleOutput::write_out(const char* bytes, std::size_t count) {
  if (error_ != 0 || count == 0) return;
  if (!write_all(fd_, bytes, count)) error_ = errno;
}

void ConsoleOutput::write_buffered() {
  write_out(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
  write_buffered();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize ConsoleOutput::xsputn(const char* bytes, std::streamsize count) {
  const auto n = static_cast<std::size_t>(count);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (n <= room) {
    std::memcpy(pptr(), bytes, n);
    pbump(static_cast<int>(n));
    return count;
  }
  // Fill the buffer, write it out, then either keep the rest or, when it
  // would fill the buffer again, write it straight from where it is.
  std::memcpy(pptr(), bytes, room);
  pbump(static_cast<int>(room));
  write_buffered();
  const std::size_t rest = n - room;
  if (rest >= sizeof buffer_) {
    write_out(bytes + room, rest);
  } else {
    std::memcpy(pptr(), bytes + room, rest);
    pbump(static_cast<int>(rest));
  }
  return count;
}

// Always succeeds: a failed write is remembered, not passed to the stream,
// so the run goes on to its end.
int ConsoleOutput::sync() {
  write_buffered();
  return 0;
}

}  // namespace recio
