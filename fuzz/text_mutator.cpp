// A mutator for text read line by line, mostly numbers in records of a fixed
// order (the parameter files, the map file, answers on the console). A quarter
// of the mutations replace one number of the text by another (a value where a
// range check turns, a limit of the number types, or a random one),
// right-aligned in the old number's columns when it is shorter; a quarter work
// on whole lines (change the bytes of one line, delete a line or cut the text
// there, repeat a line once or many times, swap two lines); the rest are the
// fuzzer's own, which explore the bytes of a record. Half of the time the line
// changed is one of the first 16, where a header is. Cross-overs join the
// lines of one input to the lines of another at line ends. Random byte
// changes alone mostly break a record and end the read early, so the checks
// after the last record, and those that count lines, would hardly ever run.
// Linked into the targets that want it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool in_number(std::uint8_t c) { return is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'; }
bool is_word(std::uint8_t c) { return in_number(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Numbers are words (runs of letters, digits, signs and points) made only of
// digits, signs, points and exponent letters, with a digit among them: the
// "10" of ":a10" is no number of its own.
struct Span {
  std::size_t begin, end, line;
};
std::vector<Span> numbers_in(const std::uint8_t* data, std::size_t size) {
  std::vector<Span> r;
  std::size_t i = 0, line = 0;
  while (i < size) {
    if (!is_word(data[i])) {
      if (data[i] == '\n') ++line;
      ++i;
      continue;
    }
    std::size_t j = i;
    bool digit = false, number = true;
    for (; j < size && is_word(data[j]); ++j) {
      digit = digit || is_digit(data[j]);
      number = number && in_number(data[j]);
    }
    if (digit && number) r.push_back({i, j, line});
    i = j;
  }
  return r;
}

// Where the range checks of the readers turn, and the limits of the types.
constexpr std::string_view kValues[] = {
    "0",      "-1",      "0.0",     "-0.0",        "-0.2",        "1.0E-06", "1e-31",   "0.0009", "0.001",
    "0.005",  "0.01",    "0.1",     "0.29",        "0.3",         "0.31",    "0.45",    "0.5",    "0.75",
    "0.9",    "0.99",    "0.995",   "1",           "1.0",         "1.01",    "2",       "2.0",    "3.0",
    "4.0",    "4.5",     "5.0",     "5.5",         "6",           "10.0",    "10.5",    "21",     "100",
    "8850.0", "8851",    "99999",   "1.0e30",      "3.4e38",      "-3.4e38", "1e-45",   "2147483647",
    "-2147483648",       "2147483648"};

// One of `count` lines: half of the time one of the first, where a header
// and its checks are.
std::size_t pick_line(std::minstd_rand& rng, std::size_t count) {
  const std::size_t among = rng() % 2 == 0 ? std::min<std::size_t>(count, 16) : count;
  return rng() % among;
}

// Replaces one number of the text; 0 when the text has none or the new text
// would be too long.
std::size_t change_number(std::uint8_t* data, std::size_t size, std::size_t max_size, std::minstd_rand& rng) {
  const std::vector<Span> numbers = numbers_in(data, size);
  if (numbers.empty()) return 0;
  // A line that holds numbers, then one of its numbers: the one number of a
  // header line is chosen as often as one of a row of hundreds.
  std::vector<std::size_t> line_starts;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    if (k == 0 || numbers[k].line != numbers[k - 1].line) line_starts.push_back(k);
  const std::size_t line = pick_line(rng, line_starts.size());
  const std::size_t first = line_starts[line];
  const std::size_t last = line + 1 < line_starts.size() ? line_starts[line + 1] : numbers.size();
  const Span n = numbers[first + rng() % (last - first)];
  std::string value;
  if (rng() % 4 == 0) {
    // A random value of the same kind: whole, or with a point.
    value = std::to_string(static_cast<int>(rng() % 20001) - 10000);
    if (std::find(data + n.begin, data + n.end, '.') != data + n.end) value += "." + std::to_string(rng() % 1000);
  } else {
    value = kValues[rng() % std::size(kValues)];
  }
  const std::size_t width = n.end - n.begin;
  if (value.size() < width) value.insert(0, width - value.size(), ' ');
  if (size - width + value.size() > max_size) return 0;
  std::memmove(data + n.begin + value.size(), data + n.end, size - n.end);
  std::memcpy(data + n.begin, value.data(), value.size());
  return size - width + value.size();
}

// The lines of a text, each with its line end; the last may have none.
std::vector<std::string_view> lines_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> r;
  const auto* text = reinterpret_cast<const char*>(data);
  for (std::size_t at = 0; at < size;) {
    const auto* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const std::size_t next = end != nullptr ? static_cast<std::size_t>(end - text) + 1 : size;
    r.emplace_back(text + at, next - at);
    at = next;
  }
  return r;
}

// How often a line is repeated: half of the time once more, else many times,
// so that limits on a number of lines (such as the comment lines of a map
// file) are reached in one step.
std::size_t repeats(std::minstd_rand& rng) { return rng() % 2 == 0 ? 1 : 2 + rng() % 2000; }

// Changes the text line by line; 0 when it has no line or the new text would
// be too long.
std::size_t change_lines(std::uint8_t* data, std::size_t size, std::size_t max_size, std::minstd_rand& rng) {
  const std::vector<std::string_view> lines = lines_of(data, size);
  if (lines.empty()) return 0;
  const std::size_t i = pick_line(rng, lines.size());
  const std::size_t j = rng() % lines.size();  // the line it swaps with: anywhere
  std::string out;
  out.reserve(max_size);
  const auto keep = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) out += lines[k];
  };
  switch (rng() % 4) {
    case 0: {  // the fuzzer's own change of one line's bytes
      std::string line(lines[i]);
      const std::size_t room = max_size - size + line.size();
      line.resize(room);
      line.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(line.data()), lines[i].size(), room));
      keep(0, i);
      out += line;
      keep(i + 1, lines.size());
      break;
    }
    case 1:  // delete a line, or a quarter of the time every line from it on
      keep(0, i);
      if (rng() % 4 != 0) keep(i + 1, lines.size());
      break;
    case 2: {  // repeat a line
      keep(0, i + 1);
      const std::size_t n = std::min(repeats(rng), (max_size - size) / lines[i].size());
      for (std::size_t k = 0; k < n; ++k) out += lines[i];
      keep(i + 1, lines.size());
      break;
    }
    default:  // swap two lines
      if (i == j) return 0;
      keep(0, std::min(i, j));
      out += lines[std::max(i, j)];
      keep(std::min(i, j) + 1, std::max(i, j));
      out += lines[std::min(i, j)];
      keep(std::max(i, j) + 1, lines.size());
      break;
  }
  if (out.empty() || out.size() > max_size) return 0;
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  std::minstd_rand rng(seed);
  std::size_t r = 0;
  switch (rng() % 4) {
    case 0: r = change_number(data, size, max_size, rng); break;
    case 1: r = change_lines(data, size, max_size, rng); break;
    default: break;
  }
  return r != 0 ? r : LLVMFuzzerMutate(data, size, max_size);
}

// The lines of the first input up to a line end, then the lines of the second
// from a line end on. The fuzzer picks this as often as all the mutations
// above together; two times in three it declines (returns 0), so that the
// fuzzer picks again and a quarter of the changes are cross-overs.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2, std::uint8_t* out,
                                                 std::size_t max_out_size, unsigned seed) {
  std::minstd_rand rng(seed);
  if (rng() % 3 != 0) return 0;
  const std::vector<std::string_view> first = lines_of(data1, size1);
  const std::vector<std::string_view> second = lines_of(data2, size2);
  std::size_t size = 0;
  const auto append = [&](std::string_view line) {
    if (size + line.size() > max_out_size) return false;
    std::memcpy(out + size, line.data(), line.size());
    size += line.size();
    return true;
  };
  const std::size_t head = first.empty() ? 0 : rng() % (first.size() + 1);
  const std::size_t tail = second.empty() ? 0 : rng() % (second.size() + 1);
  for (std::size_t k = 0; k < head; ++k)
    if (!append(first[k])) return size;
  for (std::size_t k = tail; k < second.size(); ++k)
    if (!append(second[k])) return size;
  return size;
}
