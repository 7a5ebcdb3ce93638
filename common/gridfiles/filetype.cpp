/*
 * Splits a stored file name at its type, and builds a new name that keeps the old type inside the
 * stem. Both functions find the type through one helper, so they agree on where it starts.
 */
#include "gridfiles/filetype.hpp"

#include <string>

namespace zal {

namespace {

// Position (1-based) of the "." that starts the type, or 0 when there is none.
std::size_t type_dot(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: in run.1/basin the dot is at 3 but the name
  // starts at 6, so there is no type.
  if (dot == std::string_view::npos || dot < start) return 0;
  return dot + 1;
}

}  // namespace

void find_filetype(Store& s, int file_slot) {
  const std::string_view name = s.fln_at(file_slot).trimmed();
  const std::size_t dot = type_dot(name);
  // For basin.map dot is 6, giving "basin.", "map" and length 9.
  s.chars = name.substr(0, dot);
  s.filetype = dot == 0 ? std::string_view{} : name.substr(dot, 3);
  s.filename_length = dot == 0 ? 0 : static_cast<std::int32_t>(dot + 3);
}

void create_filename(Store& s, recio::Console& con, recio::Channels& ch, int file_slot, int new_slot,
                     std::string_view ext) {
  const std::string old_name(s.fln_at(file_slot).view().substr(0, 30));  // as the note shows it
  // Must come first: it sets s.filetype, which goes into the new name.
  find_filetype(s, file_slot);

  ch.write(98, (recio::FreeLine() << "filetype=" << s.filetype.view()).str());
  ch.write(98, (recio::FreeLine() << "filename_length=" << s.filename_length).str());
  ch.write(98, "");

  const std::string_view name = s.fln_at(file_slot).trimmed();
  const std::size_t dot = type_dot(name);
  // Copied without the dot, so basin.map with ext r2c becomes basin_map.r2c.
  std::string stem(dot == 0 ? name : name.substr(0, dot - 1));
  std::string made = stem + "_" + std::string(s.filetype.trimmed()) + "." + std::string(ext);
  s.fln_at(new_slot) = made;

  const std::string rule(57, '~');
  con.say();
  con.say(rule);
  con.say("IMPORTANT NOTE:");
  con.say("A new filename       " + std::string(s.fln_at(new_slot).view()));
  con.say("has been created from " + old_name);
  con.say("in accordance with the new keyword-header file formats");
  con.say();
  con.say(rule);
  con.say();
}

}  // namespace zal
