#pragma once
// The map file, open on its channel from the header step to the end of the run.
#include <string>

#include "run.hpp"

namespace zal {

class MapFile {
 public:
  explicit MapFile(Run& run) : run_(run) {}
  recio::LineSource& source() { return run_.ch.source(channel::map_file); }
  recio::ListReader& reader() { return run_.ch.reader(channel::map_file); }
  std::string name() const { return std::string(run_.v.fn1.trimmed()); }
  // "map file NAME line N" for the line last read.
  std::string where() { return "map file " + name() + " line " + std::to_string(source().line_no()); }

 private:
  Run& run_;
};

}  // namespace zal
