#pragma once
// A text of letters that repeat at no period, so that a byte lost, repeated
// or taken from the wrong place shows when it is compared with what arrived.
#include <cstddef>
#include <random>
#include <string>

namespace testing_zal {

inline std::string distinct_text(std::size_t n) {
  std::minstd_rand next(7);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + next() % 26));
  return text;
}

}  // namespace testing_zal
