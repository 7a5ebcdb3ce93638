// LineSource: lines of the console, of a file or of a text in memory.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <istream>
#include <system_error>

#include "io/recio.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace recio {

namespace {

// Files are read in chunks of this size; a longer line grows the buffer, up to
// the longest line the source holds.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// "256 MiB" for whole mebibytes, else "N bytes".
std::string bytes_text(std::size_t n) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return n % kMiB == 0 ? std::to_string(n / kMiB) + " MiB" : std::to_string(n) + " bytes";
}

std::string_view drop_cr(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

}  // namespace

LineSource::LineSource(std::istream& in) : in_(&in) {}

LineSource::LineSource(const std::filesystem::path& file, std::size_t longest_line)
    : name_(file.string()), file_(InputFile::open(name_)), longest_(longest_line) {
  if (!file_) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "cannot open " + name_);
  }
  // A small file gets a buffer of its own size (the buffer is zeroed when
  // made), at least room for a byte-order mark to be seen; a file that turns
  // out longer grows it as a long line does.
  const std::optional<std::uint64_t> size = file_->size();
  const std::size_t fits = !size || *size >= kChunk ? kChunk : static_cast<std::size_t>(*size) + 1;
  buf_.resize(std::max<std::size_t>(std::min(fits, longest_ + 1), 4));
  eof_ = false;
}

std::optional<LineSource> LineSource::open(const std::filesystem::path& file, std::size_t longest_line) {
  try {
    return LineSource(file, longest_line);
  } catch (const std::system_error& e) {
    errno = e.code().value();  // for the caller, to say why
    return std::nullopt;
  }
}

LineSource LineSource::from_text(std::string text) {
  LineSource s;
  s.buf_.assign(text.begin(), text.end());
  s.end_ = s.buf_.size();
  return s;
}

LineSource::LineSource(LineSource&&) noexcept = default;
LineSource& LineSource::operator=(LineSource&&) noexcept = default;
LineSource::~LineSource() = default;

// A stream that could not be read (the console's read failed) is no end of
// the input: the run stops, with the system's reason when the read left one.
void LineSource::stop_if_stream_failed() const {
  if (!in_->bad()) return;
  const int error = errno;
  stop("error reading standard input, line " + std::to_string(line_no_ + 1) +
       (error != 0 ? ": " + std::string(std::strerror(error)) : std::string()));
}

// Makes room for more of a line that fills the buffer: doubles it, up to one
// byte more than the longest line, so that the line feed after such a line
// still fits. A line that fills even that is too long: the run stops.
void LineSource::grow() {
  if (buf_.size() > longest_)
    stop("file " + shown_text(name_) + ", line " + std::to_string(line_no_ + 1) + ": the line is longer than " +
         bytes_text(longest_) + ", the longest line an input may hold");
  buf_.resize(std::min(buf_.size() * 2, longest_ + 1));
}

// Counts the line handed out; a stop from elsewhere (memory running out)
// names the file's line the reader works on.
void LineSource::took_line() {
  ++line_no_;
  if (file_) file_->note_line(line_no_);
}

// Moves the unread bytes to the front and reads the next chunk behind them.
bool LineSource::refill() {
  if (eof_ || !file_) return false;
  if (begin_ > 0) {
    if (end_ > begin_) std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) grow();
  const std::size_t n = file_->read(buf_.data() + end_, buf_.size() - end_, line_no_ + 1);
  end_ += n;
  if (n == 0) eof_ = true;
  return n > 0;
}

std::optional<std::string_view> LineSource::next() {
  if (in_) {
    errno = 0;
    if (!std::getline(*in_, line_)) {
      stop_if_stream_failed();
      return std::nullopt;
    }
    ++line_no_;
    return drop_cr(line_);
  }
  std::size_t scanned = begin_;  // bytes before this are known to hold no line feed
  for (;;) {
    const void* nl = end_ > scanned ? std::memchr(buf_.data() + scanned, '\n', end_ - scanned) : nullptr;
    if (nl) {
      const char* p = static_cast<const char*>(nl);
      const std::string_view line(buf_.data() + begin_, static_cast<std::size_t>(p - (buf_.data() + begin_)));
      begin_ = static_cast<std::size_t>(p - buf_.data()) + 1;
      took_line();
      return drop_cr(line);
    }
    const std::size_t partial = end_ - begin_;
    if (!refill()) break;
    scanned = partial;  // refill moved the partial line to the front
  }
  if (begin_ == end_) return std::nullopt;
  const std::string_view line(buf_.data() + begin_, end_ - begin_);  // last line, no line feed
  begin_ = end_;
  took_line();
  return drop_cr(line);
}

bool LineSource::at_end() {
  if (in_) {
    errno = 0;
    const bool end = in_->peek() == std::istream::traits_type::eof();
    stop_if_stream_failed();
    return end;
  }
  if (begin_ < end_) return false;
  return !refill();
}

void LineSource::rewind() {
  line_no_ = 0;
  if (in_) {
    in_->clear();
    in_->seekg(0);
    if (in_->fail()) throw std::logic_error("this input cannot be read again from the start");
    return;
  }
  begin_ = 0;
  if (file_) {
    file_->rewind();
    end_ = 0;
    eof_ = false;
  }
}

}  // namespace recio
