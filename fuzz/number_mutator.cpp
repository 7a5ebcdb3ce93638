// A mutator for text files that are mostly numbers in records of a fixed
// order (the parameter files): half of the mutations replace one number of
// the text by another (a value where a range check turns, a limit of the
// number types, or a random one), right-aligned in the old number's columns
// when it is shorter; the others are the fuzzer's own. Random byte changes
// mostly break a record and end the read at the first section, so the checks
// after the last section would hardly ever run. Linked into the targets that
// want it.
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
  std::size_t begin, end;
};
std::vector<Span> numbers_in(const std::uint8_t* data, std::size_t size) {
  std::vector<Span> r;
  std::size_t i = 0;
  while (i < size) {
    if (!is_word(data[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    bool digit = false, number = true;
    for (; j < size && is_word(data[j]); ++j) {
      digit = digit || is_digit(data[j]);
      number = number && in_number(data[j]);
    }
    if (digit && number) r.push_back({i, j});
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

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  std::minstd_rand rng(seed);
  const std::vector<Span> numbers = rng() % 2 == 0 ? numbers_in(data, size) : std::vector<Span>();
  if (numbers.empty()) return LLVMFuzzerMutate(data, size, max_size);
  const Span n = numbers[rng() % numbers.size()];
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
  if (size - width + value.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memmove(data + n.begin + value.size(), data + n.end, size - n.end);
  std::memcpy(data + n.begin, value.data(), value.size());
  return size - width + value.size();
}

