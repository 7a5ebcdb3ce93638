#include "io/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

// The input files open now, in the order they were opened, by descriptor,
// with the line each reader had reached.
struct OpenInput {
  int fd;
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
  if (open_inputs().empty()) return "";
  const OpenInput& last = open_inputs().back();
  return "file " + shown_text(last.name) + ", line " + std::to_string(last.line);
}

std::optional<InputFile> InputFile::open(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return std::nullopt;
  }
  std::optional<std::uint64_t> size;
  if (S_ISREG(st.st_mode)) size = static_cast<std::uint64_t>(st.st_size);
  return InputFile(fd, name, size);
}

InputFile::InputFile(int fd, std::string name, std::optional<std::uint64_t> size)
    : fd_(fd), name_(std::move(name)), size_(size) {
  try {
    open_inputs().push_back({fd_, name_, 1});
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      forget_input(fd_);
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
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

std::size_t InputFile::read(char* buffer, std::size_t size, std::size_t line) {
  for (OpenInput& input : open_inputs())
    if (input.fd == fd_) input.line = line;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) stop_failed(line, errno);
  }
}

void InputFile::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) stop_failed(1, errno);
}

void InputFile::stop_failed(std::size_t line, int error) const {
  stop("error reading file " + shown_text(name_) + ", line " + std::to_string(line) + ": " + std::strerror(error));
}

std::optional<std::string> read_whole_file(const std::string& name) {
  std::optional<InputFile> file = InputFile::open(name);
  if (!file) return std::nullopt;
  // One byte more than the file holds, so the first read takes it all and
  // the second finds the end.
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(file->size().value_or(0), 1u << 30)) + 1, '\0');
  std::size_t have = 0;
  std::size_t line = 1;
  for (;;) {
    if (have == text.size()) text.resize(text.size() * 2);
    const std::size_t n = file->read(text.data() + have, text.size() - have, line);
    if (n == 0) break;
    line += static_cast<std::size_t>(std::count(text.data() + have, text.data() + have + n, '\n'));
    have += n;
  }
  text.resize(have);
  return text;
}

}  // namespace recio
