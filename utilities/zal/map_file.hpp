#pragma once
// The map file, open on its channel from the header step to the end of its
// last block, the bankfull values (read_bankfull closes it).
#include <string>

#include "io/shown_text.hpp"
#include "run.hpp"

namespace zal {

// "map file NAME" for messages, the name shown as input text is shown.
inline std::string map_file_label(const Run& run) { return "map file " + recio::shown_text(run.v.fn1.trimmed()); }

class MapFile {
 public:
  explicit MapFile(Run& run) : run_(run) {}
  recio::LineSource& source() { return run_.ch.source(channel::map_file); }
  recio::ListReader& reader() { return run_.ch.reader(channel::map_file); }
  std::string name() const { return std::string(run_.v.fn1.trimmed()); }
  // "map file NAME" and "map file NAME line N" (the line last read), for messages.
  std::string label() const { return map_file_label(run_); }
  std::string where() { return label() + " line " + std::to_string(source().line_no()); }

 private:
  Run& run_;
};

}  // namespace zal
