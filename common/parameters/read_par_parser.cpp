// The frame of the keyword parameter file reader: allocations and defaults,
// the file found and loaded into the line table, the sections in their fixed
// order, then the tests and derived values.
#include "parameters/read_par_parser.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "io/stop.hpp"
#include "parameters/par_file.hpp"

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

// Tables made earlier (by the basin builder, or by a reader call with other
// counts) must hold every entry the reader fills.
void check_table_sizes(const Store& s) {
  const auto need = [](std::size_t have, std::int32_t want, std::string_view table) {
    if (want > 0 && have < static_cast<std::size_t>(want))
      recio::stop("parameter table " + std::string(table) + " holds " + std::to_string(have) + " entries but " +
                  std::to_string(want) + " are needed. Program aborted in read_par_parser");
  };
  const ParamStore& p = s.par;
  need(s.rivtype.size(), s.nrvr, "rivtype");
  need(p.ds.size(), s.classcount, "ds");
  need(p.fmdlt.size(), s.classcount, "fmdlt");
  need(p.base.size(), s.classcount, "base");
  need(static_cast<std::size_t>(p.evap.extent1()), s.classcount, "evap");
  need(p.r2nlow.size(), s.nrvr, "r2nlow");
  need(p.flz_o.size(), s.nrvr, "flz_o");
  need(static_cast<std::size_t>(p.sdcd.extent2()), s.classcount, "sdcd");
  need(s.nsdc.size(), s.classcount, "nsdc");
  need(s.snocap.size(), s.classcount, "snocap");
  need(s.idump.size(), s.classcount, "idump");
  need(s.ibn.size(), s.naa, "ibn");
  need(s.yyy.size(), s.na, "yyy");
  for (const auto* t : {&s.flz, &s.pwr, &s.r1n, &s.r2n, &s.mndr, &s.aa2, &s.aa3, &s.aa4, &s.theta, &s.widep,
                        &s.kcond, &s.pool, &s.rlake})
    need(t->size(), s.naa, "of per-cell channel parameters");
}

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
  p.itype_real = static_cast<float>(p.itype);
  p.par_comment_count = 0;
}

recio::LineSource open_file(par::ParFile& f, const FileName& fln, int unit_no) {
  const std::string_view first40 = fln.view().substr(0, 40);
  std::error_code ec;
  if (!std::filesystem::exists(f.name, ec)) {
    f.con.say();
    f.say("Fatal error");
    f.say("Attempting to open the par file");
    f.say("file name " + std::string(first40));
    f.say("but it is not found (in this location)");
    f.say("check for correct keyword and/or file name");
    f.con.say();
    recio::stop("Program aborted in read_par_parser @ 280");
  }
  std::optional<recio::LineSource> src = recio::LineSource::open(f.name);
  if (!src) {
    f.say(" Error opening" + std::string(first40));
    f.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(unit_no));
    f.con.say();
    recio::stop(" Program aborted in read_par_parser @ 289");
  }
  return std::move(*src);
}

}  // namespace

void read_par_parser(Store& s, recio::Console& con, recio::Channels& ch, int unit_no, int fln_slot) {
  if (s.classcount < 2)
    recio::stop("the watershed has " + std::to_string(s.classcount) +
                " land-cover classes; a parameter file needs at least 2 (water and impervious). "
                "Program aborted in read_par_parser");
  allocate_parameter_groups(s, con);
  check_table_sizes(s);
  set_defaults(s);

  par::ParFile f(s, con, ch);
  const FileName& fln = s.fln_at(fln_slot);
  f.name = fln.str();
  {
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

  if (unit_no != par::kRunLog && ch.is_open_for_reading(unit_no)) ch.close(unit_no);
  par::check_and_derive(f);
}

}  // namespace zal
