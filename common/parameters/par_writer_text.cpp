#include "parameters/par_writer_text.hpp"

#include <chrono>
#include <ctime>

#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal::parwrite {

namespace {

void put_digits(std::string& out, int value, int digits) {
  std::string d(static_cast<std::size_t>(digits), '0');
  for (int k = digits - 1; k >= 0 && value > 0; --k, value /= 10)
    d[static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
  out += d;
}

}  // namespace

ClockTexts read_clock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return {"00000000", "000000.000"};
  ClockTexts c;
  put_digits(c.cday, tm.tm_year + 1900, 4);
  put_digits(c.cday, tm.tm_mon + 1, 2);
  put_digits(c.cday, tm.tm_mday, 2);
  put_digits(c.time, tm.tm_hour, 2);
  put_digits(c.time, tm.tm_min, 2);
  put_digits(c.time, tm.tm_sec, 2);
  c.time += '.';
  put_digits(c.time, static_cast<int>(ms), 3);
  return c;
}

void echo_heading(const Store& s, recio::Channels& ch) {
  ch.write(kRunLog, "");
  const FileName name = s.fln.size() > 2 ? s.fln[2] : FileName{};
  ch.write(kRunLog, (recio::FreeLine() << "echo the parameter file fln=" << name).str());
  ch.write(kRunLog, "");
}

void need_entries(std::string_view writer, std::string_view table, std::size_t have, std::int32_t count) {
  if (count <= 0 || have >= static_cast<std::size_t>(count)) return;
  recio::stop(std::string(writer) + ": the parameter table for " + std::string(table) + " holds " +
              std::to_string(have) + " entries but " + std::to_string(count) +
              " are to be written. Program aborted in " + std::string(writer));
}

}  // namespace zal::parwrite
