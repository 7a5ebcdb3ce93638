#pragma once
// The current local date and time, for the creation lines of output headers.
#include <ctime>

namespace zal {

struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

inline LocalTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  if (t == nullptr) return {};
  return {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
}

// Two (or four) digits with leading zeros, as the date fields of a header.
inline void put_digits(char* out, int v, int width) {
  for (int k = width - 1; k >= 0; --k) {
    out[k] = static_cast<char>('0' + (v % 10 + 10) % 10);
    v /= 10;
  }
}

}  // namespace zal
