#include "io/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

// The UTF-8 byte-order mark, which editors on some systems put first.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

// The input files open now, in the order they were opened, by descriptor,
// with the line each reader had reached.
struct OpenInput {
  int fd;  // -1 while the file is being opened
  std::string name;
  std::size_t line;
};
std::vector<OpenInput>& open_inputs() {
  static std::vector<OpenInput> inputs;
  return inputs;
}

void forget_input(int fd) {
  std::erase_if(open_inputs(), [fd](const OpenInput& input) { return input.fd == fd; });
}

}  // namespace

std::string file_being_read() {
  const std::vector<OpenInput>& inputs = open_inputs();
  const auto last = std::find_if(inputs.rbegin(), inputs.rend(), [](const OpenInput& input) { return input.fd >= 0; });
  if (last == inputs.rend()) return "";
  return "file " + shown_text(last->name) + ", line " + std::to_string(last->line);
}

std::optional<InputFile> InputFile::open(const std::string& name) {
  // Everything the file needs of memory is taken before it is opened: its
  // name, and its place among the open inputs, which names no file until the
  // descriptor is in it. From the open on, memory running out names this
  // file, and leaves no descriptor behind.
  std::string own_name = name;
  std::vector<OpenInput>& inputs = open_inputs();
  inputs.push_back({-1, name, 1});
  // Without O_NONBLOCK a FIFO that no one writes would hold the open until
  // someone does; on a regular file the flag changes nothing.
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  const auto refuse = [&](int error) {
    inputs.pop_back();
    if (fd >= 0) ::close(fd);
    errno = error;
    return std::nullopt;
  };
  if (fd < 0) return refuse(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return refuse(errno);
  if (!S_ISREG(st.st_mode)) return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  inputs.back().fd = fd;
  return InputFile(fd, std::move(own_name), static_cast<std::uint64_t>(st.st_size));
}

// The file is among the open inputs already (open, above).
InputFile::InputFile(int fd, std::string name, std::optional<std::uint64_t> size)
    : fd_(fd), name_(std::move(name)), size_(size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      at_start_(other.at_start_),
      name_(std::move(other.name_)),
      size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      forget_input(fd_);
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    at_start_ = other.at_start_;
    name_ = std::move(other.name_);
    size_ = other.size_;
  }
  return *this;
}

// Nothing was written to an input, so a failed close loses nothing.
InputFile::~InputFile() {
  if (fd_ >= 0) {
    forget_input(fd_);
    ::close(fd_);
  }
}

void InputFile::note_line(std::size_t line) noexcept {
  for (OpenInput& input : open_inputs())
    if (input.fd == fd_) input.line = line;
}

std::size_t InputFile::read(char* buffer, std::size_t size, std::size_t line) {
  note_line(line);
  if (!at_start_) return read_some(buffer, size, line);
  at_start_ = false;
  // The mark is looked for in the bytes of the first read, so that a file
  // without one costs no read of its own. A read that stops inside the first
  // 3 bytes is followed by more until the mark is told.
  std::size_t n = read_some(buffer, size, line);
  while (n > 0 && n < kMark.size() && n < size && std::memcmp(buffer, kMark.data(), n) == 0) {
    const std::size_t more = read_some(buffer + n, size - n, line);
    if (more == 0) break;
    n += more;
  }
  if (n < kMark.size() || std::memcmp(buffer, kMark.data(), kMark.size()) != 0) return n;
  n -= kMark.size();
  std::memmove(buffer, buffer + kMark.size(), n);
  // Nothing but the mark: 0 would say the file ends, so read on.
  return n > 0 ? n : read_some(buffer, size, line);
}

std::size_t InputFile::read_some(char* buffer, std::size_t size, std::size_t line) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) stop_failed(line, errno);
  }
}

void InputFile::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) stop_failed(1, errno);
  at_start_ = true;
}

void InputFile::stop_failed(std::size_t line, int error) const {
  stop(with_system_reason("error reading file " + shown_text(name_) + ", line " + std::to_string(line), error));
}

bool no_such_file(const std::string& name) {
  struct stat st{};
  return ::stat(name.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool not_regular_file(const std::string& name) {
  struct stat st{};
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string open_failure(const std::string& name, std::string otherwise, int error) {
  if (not_regular_file(name)) return "cannot read " + shown_text(name) + ": it is not a regular file";
  return error != 0 ? with_system_reason(std::move(otherwise), error) : otherwise;
}

}  // namespace recio
