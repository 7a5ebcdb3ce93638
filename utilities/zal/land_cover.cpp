#include "land_cover.hpp"

#include <string>

#include "grid_blocks.hpp"
#include "map_file.hpp"
#include "read_status.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// The name line of class ii: its first free-format item, cut to 20 characters.
// The end of the file stops the run, and so does a quote that the line does
// not close; any other fault is reported and the block's rows are read all
// the same.
void read_class_name(Run& run, std::int32_t ii) {
  Store& s = run.s;
  Console& con = run.con;
  MapFile map(run);
  std::string name;
  const recio::ReadResult r = map.reader().read({recio::Text{&name, 20}});
  s.class_name[static_cast<std::size_t>(ii)] = name;
  s.block_title = s.class_name[static_cast<std::size_t>(ii)].view();
  if (r) return;
  con.say(FreeLine() << "ios=" << read_status(r));
  if (r.status == recio::Status::end) {
    con.say("premature end of file found in map file");
    con.say(FreeLine() << "looking for class no." << ii);
    con.say(FreeLine() << "no classes found =" << ii - 1);
    con.say(FreeLine() << "classcount in the map file header =" << s.ntype + 1);
    recio::stop_because(map.label() + " ends after line " + std::to_string(map.source().line_no()) +
                            ", where the name of land-cover class " + std::to_string(ii) + " of " +
                            std::to_string(s.ntype + 1) + " (its :classCount) was expected",
                        "Program aborted in zal @ 1293");
  }
  if (r.fault == recio::Fault::unclosed_quote)
    recio::stop(map.label() + " line " + std::to_string(r.line) + ": " +
                recio::unclosed_quote("the name of land-cover class " + std::to_string(ii)));
  con.say("unknown error - program continues");
}

void read_class(Run& run, std::int32_t ii) {
  Store& s = run.s;
  read_class_name(run, ii);
  const Text20& name = s.class_name[static_cast<std::size_t>(ii)];
  if (!run.v.free_format) run.ch.write(channel::converted_map, (FreeLine() << name).str());
  run.con.say(FreeLine() << "map file class name: " << ii << name);

  // A row ended early by a slash leaves 0 in the cells it does not give.
  s.ijtemp.fill(0);
  const std::string note = (FreeLine() << " in class= " << s.block_title).str().substr(1);
  read_block_rows(run, s.ijtemp,
                  {4, 0, "(999I4)", false, " Problems reading the class % on line", false, "land-cover class", false,
                   note});
  Grid<float>& plane = s.aclass_read.plane_at(ii);
  for (int row = 1; row <= s.ycount; ++row) {
    const std::int32_t* in = s.ijtemp.row_ptr(row);
    float* out = plane.row_ptr(row);
    for (int col = 0; col < s.xcount; ++col) out[col] = static_cast<float>(in[col]);
  }
  const std::string heading =
      (FreeLine() << s.block_title.view().substr(0, 20) << " class # read:  " << ii).str();
  echo_grid(run, {heading}, plane);
}

}  // namespace

void read_land_cover(Run& run) {
  Store& s = run.s;
  Console& con = run.con;

  con.say();
  allocate_class_arrays(s);
  con.say("Reading the class names as listed in the attribute list");
  con.say("of the map file:");

  // The header holds at least two classes: ntype is 1 or more.
  for (std::int32_t ii = 1; ii <= s.ntype + 1; ++ii) read_class(run, ii);
  // ijtemp held each block's whole numbers on their way into aclass_read:
  // nothing reads it again.
  s.ijtemp.release();
  con.say("Finished reading the class list in the map file");
  for (int i = 0; i < 3; ++i) run.ch.write(channel::run_log, " map file read in");
}

}  // namespace zal
