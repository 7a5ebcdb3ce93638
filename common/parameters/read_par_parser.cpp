// The frame of the keyword parameter file reader: allocations and defaults,
// the file found and loaded into the line table, the sections in their fixed
// order, then the tests and derived values.
#include "parameters/read_par_parser.hpp"

#include <cerrno>
#include <optional>
#include <string>

#include "io/input_file.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"
#include "parameters/par_file.hpp"
#include "parameters/parameter_tables.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// Writes to the fratio tables, so allocate_parameter_groups has to run first. It runs before the
// file is loaded, so a value that a section stores later overwrites the one set here.
void set_defaults(Store& s) {
  ParamStore& p = s.par;
  for (int j = 1; j <= s.classcount; ++j) {
    const auto c = static_cast<std::size_t>(j);
    p.fratio(c) = 1.0f;
    p.fratiodlt(c) = -1.0f;
    p.fratiolow(c) = 0.1f;
    p.fratiohgh(c) = 10.0f;
  }
  p.ddsflg = 0;
  // Copied before the sections run, so it keeps itype as it stood before the file was read.
  p.itype_real = static_cast<float>(p.itype);
  p.par_comment_count = 0;
}

// Opens the file by name; unit_no appears only in a message. A missing file and one that exists
// but cannot be opened get separate stops, and on success the caller owns the returned source.
recio::LineSource open_file(par::ParFile& f, const FileName& fln, int unit_no) {
  // Shortened for the messages only; the opening uses the whole of f.name.
  const std::string_view first40 = fln.view().substr(0, 40);
  if (recio::no_such_file(f.name)) {
    f.con.say();
    f.say("Fatal error");
    f.say("Attempting to open the par file");
    f.say("file name " + std::string(first40));
    f.say("but it is not found (in this location)");
    f.say("check for correct keyword and/or file name");
    f.con.say();
    recio::stop_because("parameter file " + recio::shown_text(f.name) + " does not exist",
                        "Program aborted in read_par_parser @ 280");
  }
  std::optional<recio::LineSource> src = recio::LineSource::open(f.name);
  if (!src) {
    // Copied at once, because the console output below could change errno before open_failure uses
    // it.
    const int error = errno;
    f.say(" Error opening" + std::string(first40));
    f.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(unit_no));
    f.con.say();
    recio::stop_because(
        recio::open_failure(f.name, "parameter file " + recio::shown_text(f.name) + " could not be opened for reading",
                            error),
        " Program aborted in read_par_parser @ 289");
  }
  return std::move(*src);
}

}  // namespace

void read_par_parser(Store& s, recio::Console& con, recio::Channels& ch, int unit_no, int fln_slot) {
  // Tested before anything is allocated, since class tables take their size from classcount.
  if (s.classcount < 2)
    recio::stop("the watershed has " + std::to_string(s.classcount) +
                " land-cover classes; a parameter file needs at least 2 (water and impervious). "
                "Program aborted in read_par_parser");
  allocate_parameter_groups(s, con);
  check_parameter_tables(s, "read_par_parser");
  // The latitude terms of the evaporation option walk the cell lists.
  need_entries(s.yyy.size(), s.na, "yyy", "read_par_parser");
  set_defaults(s);

  par::ParFile f(s, con, ch);
  const FileName& fln = s.fln_at(fln_slot);
  f.name = fln.str();
  {
    // The source lives only in this block; the sections below work on what load left in f.
    recio::LineSource src = open_file(f, fln, unit_no);
    f.load(src);
  }
  f.take_comments();

  par::read_global_parameters(f);
  par::read_routing_parameters(f);
  par::read_hydrological_parameters(f);
  par::read_snow_parameters(f);
  par::read_interception_capacity(f);
  par::read_monthly_evap(f);
  par::read_optimization_switches(f);
  par::read_api_limits(f);
  par::read_hydrological_par_limits(f);
  par::read_global_snow_par_limits(f);
  par::read_snow_par_limits(f);
  par::read_routing_par_limits(f);
  if (par::read_global_par_limits(f)) par::warn_smoothing_distance(f);

  // open_file used a source of its own, so the caller's channel may still be open here. The run
  // log is kept open, and a channel not open for reading is left alone.
  if (unit_no != par::kRunLog && ch.is_open_for_reading(unit_no)) ch.close(unit_no);
  par::check_and_derive(f);
}

}  // namespace zal
