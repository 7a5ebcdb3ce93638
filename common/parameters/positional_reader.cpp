// The frame of the positional reader: the tables and defaults, the file found
// and opened, the header and the sections in their fixed order, the close,
// then the work on the values read.
#include "parameters/positional_reader.hpp"

#include <filesystem>
#include <string>

#include "io/stop.hpp"
#include "parameters/positional_checks.hpp"
#include "parameters/positional_file.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// The parameter groups that are missing, each stopping with its own message.
void allocate_parameter_groups(Store& s, recio::Console& con) {
  allocate_group("Error with allocation of rivtype in rdpar", [&] { allocate_par_rivtype(s); });
  allocate_group("Warning: error with allocation of area4a arrays @ 186", [&] { allocate_area4a(s); });
  allocate_group("Warning: error with allocation of areaoptsa arrays @ 196", [&] { allocate_areaoptsa(s); });
  allocate_group("Warning: error with allocation of areamelta arrays in read_par",
                 [&] { allocate_areamelta_base(s); });
  allocate_group("Warning: error with allocation of evap arrays in read_par", [&] { allocate_evap(s); });
  try {
    allocate_area4_limits(s);
  } catch (const std::bad_alloc&) {
    con.say("Error with allocation of area4 arrays in rdpar @ 524");
    con.say("Try setting numa = 0 in the par file");
    con.say();
    recio::stop("program aborted in rdpar @ 626");
  }
  allocate_group("Error with allocation of area4 arrays in rdpar -2", [&] { allocate_area4_values(s); });
  allocate_group("Error with allocation of areamelta arrays in read_par", [&] { allocate_areamelta_sdc(s); });
}

// Tables made earlier (by the basin builder, the snow-curve reader, or a
// reader call with other counts) must hold every entry the reader fills.
void check_table_sizes(const Store& s) {
  const auto need = [](std::size_t have, std::int32_t want, std::string_view table) {
    if (want > 0 && have < static_cast<std::size_t>(want))
      recio::stop("parameter table " + std::string(table) + " holds " + std::to_string(have) + " entries but " +
                  std::to_string(want) + " are needed. Program aborted in read_par");
  };
  const ParamStore& p = s.par;
  const auto extent = [](int n) { return static_cast<std::size_t>(n); };
  need(s.rivtype.size(), s.nrvr, "rivtype");
  need(p.ds.size(), s.classcount, "ds");
  need(p.fmdlt.size(), s.classcount, "fmdlt");
  need(p.base.size(), s.classcount, "base");
  need(extent(p.evap.extent1()), s.classcount, "evap");
  need(p.r2nlow.size(), s.nrvr, "r2nlow");
  need(p.flz_o.size(), s.nrvr, "flz_o");
  need(extent(p.sdcd.extent1()), 2, "sdcd (curve points)");
  need(extent(p.sdcd.extent2()), s.classcount, "sdcd");
  need(extent(p.sdcsca.extent1()), 2, "sdcsca (curve points)");
  need(extent(p.sdcsca.extent2()), s.classcount, "sdcsca");
  need(s.nsdc.size(), s.classcount, "nsdc");
  need(s.snocap.size(), s.classcount, "snocap");
  need(s.idump.size(), s.classcount, "idump");
  need(s.ibn.size(), s.naa, "ibn");
  const struct {
    const CellList<float>* t;
    std::string_view name;
  } cells[] = {{&s.flz, "flz"},     {&s.pwr, "pwr"},     {&s.r1n, "r1n"},     {&s.r2n, "r2n"},   {&s.mndr, "mndr"},
               {&s.aa2, "aa2"},     {&s.aa3, "aa3"},     {&s.aa4, "aa4"},     {&s.theta, "theta"},
               {&s.widep, "widep"}, {&s.kcond, "kcond"}, {&s.pool, "pool"},   {&s.rlake, "rlake"}};
  for (const auto& c : cells) need(c.t->size(), s.naa, c.name);
}

void set_defaults(Store& s) {
  ParamStore& p = s.par;
  p.ddsflg = 0;
  p.itype_real = static_cast<float>(p.itype);
  for (int j = 1; j <= s.classcount; ++j) {
    const auto c = static_cast<std::size_t>(j);
    p.fratio(c) = 1.0f;
    p.fratiodlt(c) = -1.0f;
    p.fratiolow(c) = 0.1f;
    p.fratiohgh(c) = 10.0f;
  }
}

void open_file(recio::Console& con, recio::Channels& ch, int iunit, const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    con.say(name);
    con.say("not found in read_par @ 245");
    con.pause("program will abort with enter");
    recio::stop("aborted in read_par");
  }
  if (!ch.open_read(iunit, name)) {
    con.say(" Error opening" + name);
    con.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(iunit));
    con.say();
    recio::stop(" Program aborted in read_par_10 @ ~104");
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
  if (ifn < 1 || static_cast<std::size_t>(ifn) >= s.fln.size())
    recio::stop("read_par: file-name slot " + std::to_string(ifn) + " is not in the file-name table (1 - " +
                std::to_string(s.fln.empty() ? 0 : s.fln.size() - 1) + "). Program aborted in read_par");
  allocate_parameter_groups(s, con);
  check_table_sizes(s);
  set_defaults(s);

  const FileName& fln = s.fln_at(ifn);
  const std::string name = fln.str();
  open_file(con, ch, iunit, name);
  {
    positional::PositionalFile f(s, con, ch.source(iunit), name);
    for (int k = 0; k < 3; ++k) f.header();
    positional::read_global_parameters(f);
    positional::read_routing_parameters(f);
    positional::read_hydrological_parameters(f);
    positional::read_snow_parameters(f);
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
  if (s.iopt >= 1) {
    con.say(FreeLine() << "Closed unit=" << static_cast<std::int32_t>(iunit));
    con.say(FreeLine() << fln.view().substr(0, 50) << "read");
  }

  positional::spread_river_classes(s, con);
  positional::check_coefficients_and_river_classes(s, con, ch);
  positional::set_class_roles(s, con);
  positional::check_class_parameters(s, con);
  positional::derive_tables(s, con, ch);
  if (s.iopt == 2) con.say("read_par before return @ 9989");
}

}  // namespace zal
