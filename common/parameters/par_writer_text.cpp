#include "parameters/par_writer_text.hpp"

#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal::parwrite {

namespace {

// True when the keyword reader might not take `name` back as one bare word:
// a blank, comma or slash ends a word, a leading apostrophe or double quote
// opens a quoted text (every name with an apostrophe is quoted, to be safe),
// and "2*x" reads as a repeat count.
bool needs_quotes(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '"' || name.find_first_of(" \t,/'") != std::string_view::npos) return true;
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  return digits > 0 && digits < name.size() && name[digits] == '*';
}

}  // namespace

void echo_heading(const Store& s, recio::Channels& ch) {
  ch.write(kRunLog, "");
  const FileName name = s.fln.size() > 2 ? s.fln[2] : FileName{};
  ch.write(kRunLog, (recio::FreeLine() << "echo the parameter file fln=" << name).str());
  ch.write(kRunLog, "");
}

void put_name(std::string& out, const Text10& name) {
  const std::string_view text = name.trimmed();
  if (!needs_quotes(text)) {
    out += name.view();
    return;
  }
  const std::size_t start = out.size();
  out += '\'';
  for (const char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  out += '\'';
  const std::size_t written = out.size() - start;
  if (written < Text10::size()) out.append(Text10::size() - written, ' ');
}

std::int32_t itype_of(float itype_real, std::string_view writer) {
  // -2^31 is the lowest 32-bit integer; 2^31 is the first real past the highest.
  if (!(-2147483648.0f <= itype_real && itype_real < 2147483648.0f)) {
    const std::string value = (recio::FreeLine() << itype_real).str();
    recio::stop(std::string(writer) + ": itype_real = " + value.substr(value.find_first_not_of(' ')) +
                " is not inside the range of a 32-bit itype. Program aborted in " + std::string(writer));
  }
  return static_cast<std::int32_t>(itype_real);
}

void need_entries(std::string_view writer, std::string_view table, std::size_t have, std::int32_t count) {
  if (count <= 0 || have >= static_cast<std::size_t>(count)) return;
  recio::stop(std::string(writer) + ": the parameter table for " + std::string(table) + " holds " +
              std::to_string(have) + " entries but " + std::to_string(count) +
              " are to be written. Program aborted in " + std::string(writer));
}

}  // namespace zal::parwrite
