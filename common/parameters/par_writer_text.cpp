#include "parameters/par_writer_text.hpp"

#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal::parwrite {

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
