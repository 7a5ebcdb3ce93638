/*
 * Puts together text for the parameter file writers and ends the run when a channel type or a
 * table size would not hold up.
 */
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

void put_name(std::string& out, const Text10& name) {
  const std::string_view text = name.trimmed();
  // An all-blank name keeps its stored blanks, so it never reaches the quoting below.
  if (text.empty() || !recio::needs_quotes(text)) {
    out += name.view();
    return;
  }
  const std::string field = recio::quoted(text);
  out += field;
  // The size test guards an unsigned subtraction: a 9-character name with a blank grows to 11 with
  // its quotes, and 10 - 11 would wrap to a huge count.
  if (field.size() < Text10::size()) out.append(Text10::size() - field.size(), ' ');
}

std::int32_t itype_of(float itype_real, std::string_view writer) {
  if (const std::optional<std::int32_t> itype = recio::whole_part(itype_real)) return *itype;
  const std::string value = (recio::FreeLine() << itype_real).str();
  recio::stop(std::string(writer) + ": itype_real = " + value.substr(value.find_first_not_of(' ')) +
              " is not inside the range of a 32-bit itype. Program aborted in " + std::string(writer));
}

void need_entries(std::string_view writer, std::string_view table, std::size_t have, std::int32_t count) {
  // Testing the sign first keeps a count of -1 from being cast to a huge size.
  if (count <= 0 || have >= static_cast<std::size_t>(count)) return;
  recio::stop(std::string(writer) + ": the parameter table for " + std::string(table) + " holds " +
              std::to_string(have) + " entries but " + std::to_string(count) +
              " are to be written. Program aborted in " + std::string(writer));
}

}  // namespace zal::parwrite
