/*
 * Makes the parameter tables and measures them against the class, river-class and cell counts, so
 * that a reader can fill them by index. Allocation belongs before the size check, because the
 * check ends the run at the first table that is too short. The two functions that end in _reason
 * only build a line of text; the caller decides whether to stop with it.
 */
#include "parameters/parameter_tables.hpp"

#include <limits>
#include <string>

#include "io/memory_reserve.hpp"
#include "io/recio.hpp"
#include "io/stop.hpp"

namespace zal {

void allocate_parameter_groups(Store& s, recio::Console& con) {
  allocate_group("Error with allocation of rivtype in rdpar", [&] { allocate_par_rivtype(s); });
  allocate_group("Warning: error with allocation of area4a arrays @ 186", [&] { allocate_area4a(s); });
  allocate_group("Warning: error with allocation of areaoptsa arrays @ 196", [&] { allocate_areaoptsa(s); });
  allocate_group("Warning: error with allocation of areamelta arrays in read_par",
                 [&] { allocate_areamelta_base(s); });
  allocate_group("Warning: error with allocation of evap arrays in read_par", [&] { allocate_evap(s); });
  // A failure in this group prints advice on the console before the run stops. Only std::bad_alloc
  // is caught, so any other exception passes on to the caller.
  try {
    allocate_area4_limits(s);
  } catch (const std::bad_alloc&) {
    con.say("Error with allocation of area4 arrays in rdpar @ 524");
    con.say("Try setting numa = 0 in the par file");
    con.say();
    recio::stop_because(recio::said_where_memory_ran_out("not enough memory for the parameter limit tables of " +
                                                         std::to_string(s.nrvr) + " river classes"),
                        "program aborted in rdpar @ 626");
  }
  allocate_group("Error with allocation of area4 arrays in rdpar -2", [&] { allocate_area4_values(s); });
  allocate_group("Error with allocation of areamelta arrays in read_par", [&] { allocate_areamelta_sdc(s); });
}

// A count of zero or less needs no entries, and testing it first keeps -1 from being cast to a
// huge size. A table larger than needed passes: 8 entries for 6 classes are accepted, 5 are not.
void need_entries(std::size_t have, std::int32_t want, std::string_view table, std::string_view reader) {
  if (want > 0 && have < static_cast<std::size_t>(want))
    recio::stop("parameter table " + std::string(table) + " holds " + std::to_string(have) + " entries but " +
                std::to_string(want) + " are needed. Program aborted in " + std::string(reader));
}

void check_parameter_tables(const Store& s, std::string_view reader) {
  const auto need = [reader](std::size_t have, std::int32_t want, std::string_view table) {
    need_entries(have, want, table, reader);
  };
  const ParamStore& p = s.par;
  const auto extent = [](int n) { return static_cast<std::size_t>(n); };
  need(s.rivtype.size(), s.nrvr, "rivtype");
  need(p.ds.size(), s.classcount, "ds");
  need(p.fmdlt.size(), s.classcount, "fmdlt");
  need(p.base.size(), s.classcount, "base");
  // The class is the first index of evap but the second of sdcd below, so each test must take the
  // matching extent.
  need(extent(p.evap.extent1()), s.classcount, "evap");
  need(p.r2nlow.size(), s.nrvr, "r2nlow");
  need(p.flz_o.size(), s.nrvr, "flz_o");
  need(extent(p.sdcd.extent2()), s.classcount, "sdcd");
  need(s.nsdc.size(), s.classcount, "nsdc");
  need(s.snocap.size(), s.classcount, "snocap");
  need(s.idump.size(), s.classcount, "idump");
  need(s.ibn.size(), s.naa, "ibn");
  // The tables with one value per cell share a type, so pointers to them fit in one list that is
  // tested against naa. A new cell table of that type needs only another row.
  const struct {
    const CellList<float>* t;
    std::string_view name;
  } cells[] = {{&s.flz, "flz"},     {&s.pwr, "pwr"},     {&s.r1n, "r1n"},     {&s.r2n, "r2n"},   {&s.mndr, "mndr"},
               {&s.aa2, "aa2"},     {&s.aa3, "aa3"},     {&s.aa4, "aa4"},     {&s.theta, "theta"},
               {&s.widep, "widep"}, {&s.kcond, "kcond"}, {&s.pool, "pool"},   {&s.rlake, "rlake"}};
  for (const auto& c : cells) need(c.t->size(), s.naa, c.name);
}

// No lower test is needed, since -2147483648 is exact in single precision. Near the top the floats
// lie 128 apart: 2147483583 rounds down to 2147483520, while 2147483584 is halfway and rounds up
// to 2^31, which no longer fits.
void check_itype(std::int32_t itype, std::string_view file, std::size_t line, std::string_view reader) {
  if (itype <= kLargestItype) return;
  recio::stop("parameter file " + std::string(file) + " line " + std::to_string(line) + " (:itype): " +
              std::to_string(itype) + " is not inside the allowed range " +
              std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " + std::to_string(kLargestItype) +
              ". Program aborted in " + std::string(reader));
}

std::string class_value_reason(std::string_view file, std::string_view name, std::string_view classes, int j,
                               float value, std::string_view expected) {
  return "parameter file " + std::string(file) + ": " + std::string(name) + " of " + std::string(classes) + " " +
         std::to_string(j) + " is " + recio::real_text(value) + "; " + std::string(expected);
}

std::string count_reason(std::string_view file, std::size_t line, std::string_view keyword, std::int32_t found,
                         std::int32_t have, std::string_view counted) {
  return "parameter file " + std::string(file) + " line " + std::to_string(line) + ": " + std::string(keyword) +
         " is " + std::to_string(found) + ", but the watershed has " + std::to_string(have) + " " +
         std::string(counted);
}

}  // namespace zal
