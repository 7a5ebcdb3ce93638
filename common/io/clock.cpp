/*
 * Reads the local time afresh on each call and turns its parts into zero-padded texts, which the
 * creation record sets into a fixed layout.
 */
#include "io/clock.hpp"

#include <ctime>

#include "io/recio.hpp"

namespace recio {

namespace {

// Fills from the right, so 7 at width 2 gives "07"; digits beyond the width are lost from the
// left, and zero or less gives all zeros.
std::string digits(int value, int width) {
  std::string d(static_cast<std::size_t>(width), '0');
  for (int k = width - 1; k >= 0 && value > 0; --k, value /= 10)
    d[static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
  return d;
}

}  // namespace

ClockTexts read_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  if (::localtime_r(&now, &t) == nullptr) return {"0000", "00", "00", "00", "00", "00"};
  return {digits(t.tm_year + 1900, 4), digits(t.tm_mon + 1, 2), digits(t.tm_mday, 2),
          digits(t.tm_hour, 2),        digits(t.tm_min, 2),     digits(t.tm_sec, 2)};
}

std::string creation_date_record() {
  static const Layout date("(A20,A4,'-',A2,'-',A2,2X,A2,':',A2)");
  const ClockTexts c = read_clock();
  return date.format(":CreationDate       ", c.year, c.month, c.day, c.hour, c.minute);
}

}  // namespace recio
