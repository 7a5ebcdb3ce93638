// The frame of the positional reader: the tables and defaults, the file found
// and opened, the header and the sections in their fixed order, the close,
// then the work on the values read.
#include "parameters/positional_reader.hpp"

#include <string>

#include "io/input_file.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"
#include "parameters/positional_checks.hpp"
#include "parameters/positional_file.hpp"
#include "parameters/parameter_tables.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// The snow-curve tables hold at least two points of every class's curve.
void check_curve_tables(const Store& s) {
  // read_snow_parameters stores the file's value at point 2 and zero at point 1, so a first extent
  // below 2 would put those writes outside the table.
  need_entries(static_cast<std::size_t>(s.par.sdcd.extent1()), 2, "sdcd (curve points)", "read_par");
  need_entries(static_cast<std::size_t>(s.par.sdcsca.extent1()), 2, "sdcsca (curve points)", "read_par");
  need_entries(static_cast<std::size_t>(s.par.sdcsca.extent2()), s.classcount, "sdcsca", "read_par");
}

void set_defaults(Store& s) {
  ParamStore& p = s.par;
  // Both are set again from the file, ddsflg by the optimisation switches and itype_real at the
  // end of the global section.
  p.ddsflg = 0;
  p.itype_real = static_cast<float>(p.itype);
  for (int j = 1; j <= s.classcount; ++j) {
    const auto c = static_cast<std::size_t>(j);
    // No section has a record for fratio or its limits, so their values come from here and not
    // from the file.
    p.fratio(c) = 1.0f;
    p.fratiodlt(c) = -1.0f;
    p.fratiolow(c) = 0.1f;
    p.fratiohgh(c) = 10.0f;
  }
}

void open_file(recio::Console& con, recio::Channels& ch, int iunit, const std::string& name) {
  // A file still being written on a channel is complete on disk only once
  // that channel is closed.
  ch.close_writer_of(name);
  // A missing file and one that will not open are told apart, so that the stop gives the right
  // reason.
  if (recio::no_such_file(name)) {
    con.say(name);
    con.say("not found in read_par @ 245");
    con.pause("program will abort with enter");
    recio::stop_because("parameter file " + recio::shown_text(name) + " does not exist", "aborted in read_par");
  }
  if (!ch.open_read(iunit, name)) {
    con.say(" Error opening" + name);
    con.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(iunit));
    con.say();
    recio::stop_because(
        recio::open_failure(name, "parameter file " + recio::shown_text(name) + " could not be opened for reading",
                            ch.open_error()),
        " Program aborted in read_par_10 @ ~104");
  }
}

}  // namespace

void read_par(Store& s, recio::Console& con, recio::Channels& ch, int iunit, int ifn) {
  if (iunit == positional::kRunLog)
    recio::stop("read_par: channel 51 is the run log's; the parameter file must be read on another channel. "
                "Program aborted in read_par");
  if (s.classcount < 2)
    recio::stop("the watershed has " + std::to_string(s.classcount) +
                " land-cover classes; a parameter file needs at least 2 (water and impervious). "
                "Program aborted in read_par");
  // Slot 0 is refused although the table has it: with five entries, slots 1 to 4 pass. The message
  // treats an empty table apart because size() - 1 would wrap around.
  if (ifn < 1 || static_cast<std::size_t>(ifn) >= s.fln.size())
    recio::stop("read_par: file-name slot " + std::to_string(ifn) + " is not in the file-name table (1 - " +
                std::to_string(s.fln.empty() ? 0 : s.fln.size() - 1) + "). Program aborted in read_par");
  // The tables must exist before their sizes are checked, and the checks must pass before
  // set_defaults writes by class number.
  allocate_parameter_groups(s, con);
  check_parameter_tables(s, "read_par");
  check_curve_tables(s);
  set_defaults(s);

  const FileName& fln = s.fln_at(ifn);
  const std::string name = fln.str();
  open_file(con, ch, iunit, name);
  {
    // The block ends the life of f, which refers to the channel's line source, before that channel
    // is closed.
    positional::PositionalFile f(s, con, ch.source(iunit), name);
    for (int k = 0; k < 3; ++k) f.header();
    positional::read_global_parameters(f);
    positional::read_routing_parameters(f);
    positional::read_hydrological_parameters(f);
    positional::read_snow_parameters(f);
    // Needs the names and values of the two sections before it, and must come before the next
    // section, which calls infiltration_potentials on the store.
    positional::copy_repeated_class(s);
    positional::read_interception_and_evaporation(f);
    positional::read_optimization_switches(f);
    positional::read_api_limits(f);
    positional::read_hydrological_par_limits(f);
    positional::read_global_snow_par_limits(f);
    positional::read_snow_par_limits(f);
    positional::read_routing_par_limits(f);
    positional::read_global_par_limits(f);
  }
  ch.close(iunit);
  // The file's iopt counts here only with keep_iopt; without it read_global_parameters has set
  // iopt to 0.
  if (s.iopt >= 1) {
    con.say(FreeLine() << "Closed unit=" << static_cast<std::int32_t>(iunit));
    con.say(FreeLine() << fln.view().substr(0, 50) << "read");
  }

  positional::spread_river_classes(s, con);
  positional::check_coefficients_and_river_classes(s, con, ch, name);
  positional::set_class_roles(s, con, name);
  positional::check_class_parameters(s, con, name);
  positional::derive_tables(s, con, ch, name);
  if (s.iopt == 2) con.say("read_par before return @ 9989");
}

}  // namespace zal
