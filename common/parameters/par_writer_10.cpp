// The keyword parameter file writer, version 10.1: a header, then thirteen
// sections in the order the keyword reader takes them, each an opening line,
// its body, a closing line and a line "#". The whole text is assembled in one
// buffer and written to the channel at once.
//
// Per-class lines carry classcount values and per-river-class lines nrvr
// values, class 1 at the left, each value followed by a comma; the keyword
// field before them is padded to its columns. The keywords and comments are
// the file's own, misspellings included: other programs of the suite read
// them.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "io/clock.hpp"
#include "io/recio.hpp"
#include "io/stop.hpp"
#include "parameters/par_writer_text.hpp"
#include "parameters/par_writers.hpp"

namespace zal {

namespace {

using parwrite::put_keyword;
using recio::FreeLine;
using recio::Layout;

// Handed to the shared checks and put at the head of messages, so that a stop names this writer.
constexpr std::string_view kWriter = "write_par_10";
constexpr int kFoldSelector = 26;  // fnum that folds fratio into the capacities

// Turns an int index into the unsigned type the tables take. It does not shift the index: class
// tables are called with 1 and up, the month name arrays with m - 1.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The value fields of the per-class lines.
enum class Form { g12_3, f12_3, f12_1 };

// Each form is 12 columns wide, so that classes stand under each other whatever the form. The form
// with one decimal is used by the monthly evapotranspiration lines alone.
void put_value(std::string& out, float v, Form form) {
  switch (form) {
    case Form::g12_3: recio::put_g(out, v, 12, 3); break;
    case Form::f12_3: recio::put_f(out, v, 12, 3); break;
    case Form::f12_1: recio::put_f(out, v, 12, 1); break;
  }
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// Keyword field, then count x (value, ","), then the trailing text.
template <class Value>
void values_line(std::string& out, std::string_view keyword, std::size_t width, int count, Form form,
                 Value&& value, std::string_view trailing = {}) {
  // Each class takes 13 columns, 12 for the value and 1 for the comma. With a keyword field of 18,
  // class 1 stands in columns 19 to 30 and class 3 in 45 to 56. A count of 0 leaves just the
  // keyword and the trailing text.
  put_keyword(out, keyword, width);
  for (int i = 1; i <= count; ++i) {
    put_value(out, value(i), form);
    out += ',';
  }
  line(out, trailing);
}

// Keyword field, then count x (I12, ","), then the trailing text.
void ints_line(std::string& out, std::string_view keyword, int count, const CellList<std::int32_t>& t,
               std::string_view trailing) {
  // The same field of 18 and step of 13 as in values_line, so whole numbers line up with the reals
  // above and below them.
  put_keyword(out, keyword, 18);
  for (int i = 1; i <= count; ++i) {
    recio::put_i(out, t(at(i)), 12);
    out += ',';
  }
  line(out, trailing);
}

// Keyword field, then count x (name field, "  ,"), then the trailing text.
void names_line(std::string& out, std::string_view keyword, int count, const CellList<Text10>& names,
                std::string_view trailing) {
  put_keyword(out, keyword, 18);
  // Names are written for entries 1 to count, the same order in which read_names takes them back.
  for (int i = 1; i <= count; ++i) {
    parwrite::put_name(out, names(at(i)));
    out += "  ,";
  }
  line(out, trailing);
}

// Written in the hydrological section and again in the two limit sections that go by land-cover
// class. The reader takes the names from the first of these and passes over the line in the
// others.
void class_name_line(std::string& out, const Store& s) {
  names_line(out, ":ClassName       ,", s.classcount, s.par.nclass, "# class name");
}

// The names come from the general store, where read_routing_parameters also puts them. The line
// stands in the routing section and in the routing limits.
void river_class_name_line(std::string& out, const Store& s) {
  names_line(out, ":RiverClassName,", s.nrvr, s.rivtype, "");
}

// A line of a per-class (or per-river-class) table of the parameter store.
using ClassTable = CellList<float> ParamStore::*;
// The table is named by a pointer to member, so the lists of lines can be constants and the store
// is chosen only when a line is written.
struct TableLine {
  std::string_view keyword;
  ClassTable table;
  std::string_view trailing;
};

void table_line(std::string& out, const Store& s, const TableLine& l, int count, Form form,
                std::size_t width = 18) {
  // Joins the pointer to member with the store at hand; the table is referred to, not copied.
  const CellList<float>& t = s.par.*l.table;
  values_line(out, l.keyword, width, count, form, [&](int i) { return t(at(i)); }, l.trailing);
}

// ---------------------------------------------------------------------------
// Sections 1 and 2: global parameters and optimisation switches.

struct GlobalReal {
  std::string_view keyword;  // in 14 columns
  float ParamStore::*value;
  int decimals;
  std::string_view trailing;
};
// Each trailing text brings its own comma, because the layouts put none after the value. The two
// lapse rates have 6 decimals since they are small: 0.0098 would go out as 0.010 with 3.
constexpr GlobalReal kGlobalReals[] = {
    {":a1,", &ParamStore::a1, 3, ",# ice cover weighting factor"},
    {":a2,", &ParamStore::a2, 3, ",# Correction for instream lake <0=no >0=yes"},
    {":a3,", &ParamStore::a3, 3, ",# error penalty coefficient"},
    {":a4,", &ParamStore::a4, 3, ",# error penalty threshold"},
    {":a5,", &ParamStore::a5, 3, ",# API coefficien"},
    {":a6,", &ParamStore::a6, 3, ",# Minimum routing time step in seconds"},
    {":a7,", &ParamStore::a7, 3, ",# weighting - old vs. new sca value"},
    {":a8,", &ParamStore::a8, 3, ",# min temperature time offset"},
    {":a9,", &ParamStore::a9, 3, ",# max heat deficit /swe ratio"},
    {":a10,", &ParamStore::a10, 3, ",# exponent on uz discharce function"},
    {":a11,", &ParamStore::a11, 3, ",# bare ground equiv. veg height for ev"},
    {":a12,", &ParamStore::a12, 3, ",# min precip rate for smearing"},
    {":fmadjust,", &ParamStore::fmadjust, 3, ",# snowmelt ripening rate"},
    {":fmalow,", &ParamStore::fmalow, 3, ",# min melt factor multiplier"},
    {":fmahigh,", &ParamStore::fmahigh, 3, ",# max melt factor multiplier"},
    {":gladjust,", &ParamStore::gladjust, 3, ",# glacier melt factor multiplier"},
    {":rlapse,", &ParamStore::rlapse, 6, ",# precip lapse rate mm/m"},
    {":tlapse,", &ParamStore::tlapse, 6, ",# temperature lapse rate dC/m"},
    {":elvref,", &ParamStore::elvref, 3, ",# reference elevation"},
    {":rainsnowtemp,", &ParamStore::rainsnowtemp, 3, ",# rain/snow temperature"},
    {":radiusinflce,", &ParamStore::radiusinflce, 3, ",# radius of influence km"},
    {":smoothdist,", &ParamStore::smoothdist, 3, ",# smoothing diatance km"},
    {":flgevp2  ,", &ParamStore::flgevp2, 3, ",# 1=pan;2=Hargreaves;3=Priestley-Taylor"},
    {":albe  ,", &ParamStore::albe, 3, ",# albedo????"},
    {":tempa2,", &ParamStore::tempa2, 3, ",# "},
    {":tempa3,", &ParamStore::tempa3, 3, ",# "},
    {":tton  ,", &ParamStore::tton, 3, ",# "},
    {":lat   ,", &ParamStore::lat, 3, ",# latitude"},
};

// Writes one line per scalar: the three whole numbers, the reals of the list above and the five
// channel multipliers. The names begin in column 1, where the reader's prefix test looks for them.
void global_parameters(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  // The layouts are static, so they are built on the first call and used again after that.
  static const Layout int_line("(A17,I7,A)");
  static const Layout real3("(A14,F10.3,A)");
  static const Layout real6("(A14,F10.6,A)");
  // Pads the keyword to the full field before it is formatted. A Fortran A field sets a shorter
  // text to the right, which would move the keyword away from column 1.
  const auto keyword = [](std::string_view k, std::size_t w) {
    std::string field;
    put_keyword(field, k, w);
    return field;
  };
  // The level is the one the store holds now. The reader sets it to 0 after use, so the number in
  // a file just read does not come back here by itself.
  line(out, int_line.format(keyword(":iopt,", 17), s.iopt, ",# debug level"));
  line(out, int_line.format(keyword(":itype,", 17), p.itype, ",# channel type - floodplain/no"));
  line(out, int_line.format(keyword(":itrace,", 17), p.itrace, ",# Tracer choice"));
  // 6 is the only number of decimals that picks the longer layout; any other entry goes out with
  // 3.
  for (const GlobalReal& g : kGlobalReals)
    line(out, (g.decimals == 6 ? real6 : real3).format(keyword(g.keyword, 14), p.*g.value, g.trailing));
  for (int k = 1; k <= 5; ++k) {
    // The index is part of the keyword, as in ":chnl(3),", and the reader has one key for each of
    // the five.
    const std::string chnl = ":chnl(" + std::to_string(k) + "),";
    line(out, real3.format(keyword(chnl, 14), p.chnl(at(k)), ",# manning`s n multiplier"));
  }
}

// Writes the switches from a list made afresh on each call, since it holds the values themselves
// and not where they are kept. errflg comes from the general store.
void optimization_switches(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  static const Layout switch_line("(A8,I7,A)");
  struct Switch {
    std::string_view keyword;
    std::int32_t value;
    std::string_view trailing;
  };
  // The keywords are written out to 8 columns, blanks included, to fill the A8 field exactly. A
  // shorter one would be set to the right and miss column 1.
  const Switch switches[] = {
      {":numa,  ", p.numa, ",# PS optimization 1=yes 0=no"},
      {":nper,  ", p.nper, ",# opt 1=delta 0=absolute"},
      {":kc,    ", p.kc, ",# no of times delta halved"},
      {":maxn,  ", p.maxn, ",# max no of trials"},
      {":ddsflg,", p.ddsflg, ",# 0=single run  1=DDS "},
      {":errflg,", s.errflg, ",# 1=wMSE 2=SSE 3=wSSE 4=VOL "},
  };
  for (const Switch& w : switches) line(out, switch_line.format(w.keyword, w.value, w.trailing));
}

// ---------------------------------------------------------------------------
// Section 3: routing parameters.

constexpr TableLine kRoutingLines[] = {
    {":flz,", &ParamStore::flz_o, "# lower zone oefficient"},
    {":pwr,", &ParamStore::pwr_o, "# lower zone exponent"},
    {":r1n,", &ParamStore::r1n_o, "# overbank Manning`s n"},
    {":r2n,", &ParamStore::r2n_o, "# channel Manning`s n"},
    {":mndr,", &ParamStore::mndr_o, "# meander channel length multiplier"},
    {":aa2,", &ParamStore::aa2_o, "# channel area intercept = min channel xsect area"},
    {":aa3,", &ParamStore::aa3_o, "# channel area coefficient"},
    {":aa4,", &ParamStore::aa4_o, "# channel area exponent"},
    {":theta,", &ParamStore::theta_o, "# wetland or bank porosity"},
    {":widep,", &ParamStore::widep_o, "# channel width to depth ratio"},
    {":kcond,", &ParamStore::kcond_o, "# wetland/bank lateral conductivity"},
    {":pool,", &ParamStore::pool_o, "# average area of zero flow pools"},
    {":rlake,", &ParamStore::rlake_o, "# in channel lake retardation coefficient"},
};

// Writes the class count ahead of the names and tables, so that the reader compares it with its
// own count before it takes any values per river class.
void routing_parameters(std::string& out, const Store& s) {
  static const Layout count_line("(':RiverClasses,',I12)");
  line(out, count_line.format(s.nrvr));
  river_class_name_line(out, s);
  for (const TableLine& l : kRoutingLines) table_line(out, s, l, s.nrvr, Form::g12_3);
}

// ---------------------------------------------------------------------------
// Section 4: hydrological parameters.

constexpr TableLine kHydrologicalLines[] = {
    {":ds,", &ParamStore::ds, "# depression storage bare ground mm"},
    {":dsfs,", &ParamStore::dsfs, "# depression storage snow covered area mm"},
    {":rec,", &ParamStore::rec, "# interflow coefficient"},
    {":ak,", &ParamStore::ak, "# infiltration coefficient bare ground"},
    {":akfs,", &ParamStore::akfs, "# infiltration coefficient snow covered ground"},
    {":retn,", &ParamStore::retn, "# upper zone retention mm"},
    {":ak2,", &ParamStore::ak2, "# recharge coefficient bare ground"},
    {":ak2fs,", &ParamStore::ak2fs, "# recharge coefficient snow covered ground"},
    {":r3,", &ParamStore::r3, "# overland flow roughness coefficient bare ground"},
    {":r3fs,", &ParamStore::r3fs, "# overland flow roughness coefficient snow covered grnd"},
    {":r4,", &ParamStore::r4, "# overland flow roughness coefficient impervious area"},
    {":fpet,", &ParamStore::fpet, "# interception evaporation factor * pet"},
    {":ftall,", &ParamStore::ftall, "# reduction in PET for tall vegetation"},
    {":flint,", &ParamStore::flint, "# interception flag  1=on  <1=off"},
    {":fcap,", &ParamStore::fcap, "# not used - replaced by retn (retention)"},
    {":ffcap,", &ParamStore::ffcap, "# wilting point - mm of water in uzs"},
    {":spore,", &ParamStore::spore, "# soil porosity"},
};
// Kept apart from the list above because its values depend on the file selector; the other
// hydrological lines come straight from the store.
constexpr TableLine kFratioLine = {":fratio,", &ParamStore::fratio, "# int. capacity multiplier"};

// Writes the land-cover count, the names and the tables. The count stands first, so that a reader
// with another number of classes stops before the tables.
void hydrological_parameters(std::string& out, const Store& s, int fnum) {
  static const Layout count_line("(':LandCoverClasses,',I12)");
  line(out, count_line.format(s.classcount));
  class_name_line(out, s);
  for (const TableLine& l : kHydrologicalLines) table_line(out, s, l, s.classcount, Form::g12_3);
  // With the capacities folded, the file's multiplier is 1 for every class.
  if (fnum == kFoldSelector)
    values_line(out, kFratioLine.keyword, 18, s.classcount, Form::g12_3, [](int) { return 1.0f; },
                kFratioLine.trailing);
  else
    table_line(out, s, kFratioLine, s.classcount, Form::g12_3);
}

// ---------------------------------------------------------------------------
// Section 5: snow parameters.

constexpr TableLine kMeltLines[] = {
    {":fm,", &ParamStore::fm, "# melt factor mm/dC/hour"},
    {":base,", &ParamStore::base, "# base temperature dC"},
    {":fmn,", &ParamStore::fmn, "# -ve melt factor"},
    {":uadj,", &ParamStore::uadj, "# not used"},
    {":tipm,", &ParamStore::tipm, "# coefficient for ati"},
    {":rho,", &ParamStore::rho, "# snow density"},
    {":whcl,", &ParamStore::whcl, "# fraction of swe as water in ripe snow"},
    {":alb,", &ParamStore::alb, "# albedo"},
};

// Writes the snow tables per land-cover class. The units and the choice between factors and rates
// mirror read_snow_parameters, so a change on one side needs the same change on the other.
void snow_parameters(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  const int cc = s.classcount;
  // Fixed point with 3 decimals is used for the real values of this section, not the G form of the
  // routing and hydrological tables.
  for (const TableLine& l : kMeltLines) table_line(out, s, l, cc, Form::f12_3);
  // The store holds either factors or rates per hour; rates go out per day.
  if (p.sublim_input_kind == 1)
    table_line(out, s, {":sublim_factor,", &ParamStore::sublim_factor, "# sublimation factor ratio"}, cc,
               Form::f12_3);
  else
    values_line(out, ":sublim_rate,", 18, cc, Form::f12_3, [&](int i) { return p.sublim_rate(at(i)) * 24.0f; },
                "# sublimation rate mm/day");
  ints_line(out, ":idump,", cc, s.idump, "# receiving class for snow redistribution");
  // snocap, like idump and nsdc, is kept in the general store, so it cannot be named by the member
  // pointers of the line lists.
  values_line(out, ":snocap,", 18, cc, Form::f12_3, [&](int i) { return s.snocap(at(i)); },
              "# max swe before redistribution");
  ints_line(out, ":nsdc,", cc, s.nsdc, "# no of points on scd curve - only 1 allowed");
  // A depletion curve is written as its second point; the first is the origin.
  values_line(out, ":sdcsca,", 18, cc, Form::f12_3, [&](int i) { return p.sdcsca(2, i); },
              "# snow covered area - ratio=1.0");
  values_line(out, ":sdcd,", 18, cc, Form::f12_3, [&](int i) { return p.sdcd(2, i); },
              "# swe for 100% snow covered area");
}

// ---------------------------------------------------------------------------
// Sections 6 and 7: the monthly tables.

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Used in the trailing texts alone. The keywords need the capitalised names, as the reader
// compares the month letter by letter.
constexpr std::array<std::string_view, 12> kMonthsLower = {"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};

// Writes 12 lines, one per month, with the month as the first index of h.
void interception_capacity(std::string& out, const Store& s, int fnum) {
  const ParamStore& p = s.par;
  // With folding, a capacity of 2.0 and a multiplier of 0.5 go out as 1.000. Only the text
  // changes: the store keeps both numbers, so a later write with another selector is not affected.
  const bool fold = fnum == kFoldSelector;
  std::string keyword, trailing;
  for (int m = 1; m <= 12; ++m) {
    keyword = ":IntCap_";
    keyword += kMonths[at(m - 1)];
    keyword += ',';
    trailing = "# interception capacity ";
    trailing += kMonthsLower[at(m - 1)];
    trailing += " mm";
    // With 3 decimals the tiny capacity of 0.000001 that the reader allows for water shows as
    // 0.000.
    values_line(out, keyword, 18, s.classcount, Form::f12_3,
                [&](int i) { return fold ? p.h(m, i) * p.fratio(at(i)) : p.h(m, i); }, trailing);
  }
}

// The table goes out as zeros, and the store keeps them.
void zero_evaporation(Store& s) {
  // Covers the 12 months and the classes in use, the same cells the table is written from; entries
  // beyond classcount are left alone.
  for (int m = 1; m <= 12; ++m)
    for (int i = 1; i <= s.classcount; ++i) s.par.evap(i, m) = 0.0f;
}

// Writes what evap holds at the time, so zero_evaporation has to run before it for the table to
// come out as zeros. Here the class is the first index.
void monthly_evapotranspiration(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  std::string keyword, trailing;
  for (int m = 1; m <= 12; ++m) {
    // The spelling is the one the reader's stem has; the two must stay alike, or the lines would
    // be passed over on reading.
    keyword = ":Montly_ET_";
    keyword += kMonths[at(m - 1)];
    keyword += ',';
    trailing = "# monthly evapotranspiration ";
    trailing += kMonthsLower[at(m - 1)];
    trailing += " mm";
    values_line(out, keyword, 18, s.classcount, Form::f12_1, [&](int i) { return p.evap(i, m); }, trailing);
  }
}

// ---------------------------------------------------------------------------
// Sections 8 to 10: global, API and routing limits.

// A line of a scalar limit section; without a value it is a comment line.
struct ScalarLine {
  // Either a keyword with its comma or a whole comment line, depending on whether a value goes
  // with it.
  std::string_view text;
  float ParamStore::*value;
};

// Writes a list of scalar limits, one value per line with no comma or text after it. The width is
// that of the keyword field and differs between sections.
void scalar_lines(std::string& out, const Store& s, std::span<const ScalarLine> lines, std::size_t width) {
  for (const ScalarLine& l : lines) {
    // A null member pointer must be caught before it is used on the store below. The comment line
    // goes out as it stands, and the reader passes over it because no keyword begins with "#".
    if (l.value == nullptr) {
      line(out, l.text);
      continue;
    }
    put_keyword(out, l.text, width);
    recio::put_g(out, s.par.*l.value, 12, 3);
    out += '\n';
  }
}

// The section is written even when the file that was read had none. The deltas then carry the -1
// that read_global_par_limits set, and the new file has the marker that reader looks for.
constexpr ScalarLine kGlobalLimits[] = {
    {"# precip lapse rate", nullptr},
    {":rlapsedlt,", &ParamStore::rlapsedlt},
    {":rlapselow,", &ParamStore::rlapselow},
    {":rlapsehgh,", &ParamStore::rlapsehgh},
    {"# temperature lapse rate", nullptr},
    {":tlapsedlt,", &ParamStore::tlapsedlt},
    {":tlapselow,", &ParamStore::tlapselow},
    {":tlapsehgh,", &ParamStore::tlapsehgh},
    {"# radius of influence", nullptr},
    {":radinfldlt,", &ParamStore::radinfldlt},
    {":radinfllow,", &ParamStore::radinfllow},
    {":radinflhgh,", &ParamStore::radinflhgh},
    {"# smoothing distance", nullptr},
    {":smoothdisdlt,", &ParamStore::smoothdisdlt},
    {":smoothdislow,", &ParamStore::smoothdislow},
    {":smoothdishgh,", &ParamStore::smoothdishgh},
};

// Written by scalar_lines() with a keyword field of 20 columns, against 18 for the global limits.
constexpr ScalarLine kApiLimits[] = {
    {":a5dlt,", &ParamStore::a5dlt},
    {":a5low,", &ParamStore::a5low},
    {":a5hgh,", &ParamStore::a5hgh},
};

// A line of a per-class limit section; without a table it is a comment line.
struct LimitLine {
  // Entries that give only a text and a table get the G form and a field of 18 columns from the
  // defaults below. The order of the members matters, as the lists fill them by position.
  std::string_view text;
  ClassTable table;
  Form form = Form::g12_3;
  std::size_t width = 18;
};

// Writes a list of limits with one value per class. The caller picks the count, so the same code
// serves river classes and land-cover classes.
void limit_lines(std::string& out, const Store& s, std::span<const LimitLine> lines, int count) {
  for (const LimitLine& l : lines) {
    // Tested first, since table_line() follows the member pointer without a check of its own.
    if (l.table == nullptr)
      line(out, l.text);
    else
      table_line(out, s, {l.text, l.table, ""}, count, l.form, l.width);
  }
}

// Delta, low and high for each routing parameter that has limits, under a comment line naming it.
// The keywords are those that read_routing_par_limits looks for.
constexpr LimitLine kRoutingLimits[] = {
    {"# lower zone oefficient", nullptr},
    {":flzdlt,", &ParamStore::flzdlt},
    {":flzlow,", &ParamStore::flzlow},
    {":flzhgh,", &ParamStore::flzhgh},
    {"# lower zone exponent", nullptr},
    {":pwrdlt,", &ParamStore::pwrdlt},
    {":pwrlow,", &ParamStore::pwrlow},
    {":pwrhgh,", &ParamStore::pwrhgh},
    {"# channel Manning`s n", nullptr},
    {":r2ndlt,", &ParamStore::r2ndlt},
    {":r2nlow,", &ParamStore::r2nlow},
    {":r2nhgh,", &ParamStore::r2nhgh},
    {"# wetland or bank porosity", nullptr},
    {":thetadlt,", &ParamStore::thetadlt},
    {":thetalow,", &ParamStore::thetalow},
    {":thetahgh,", &ParamStore::thetahgh},
    {"# wetland/bank lateral conductivity", nullptr},
    {":kconddlt,", &ParamStore::kconddlt},
    {":kcondlow,", &ParamStore::kcondlow},
    {":kcondhgh,", &ParamStore::kcondhgh},
    {"# in channel lake retardation coefficient", nullptr},
    {":rlakedlt,", &ParamStore::rlakedlt},
    {":rlakelow,", &ParamStore::rlakelow},
    {":rlakehgh,", &ParamStore::rlakehgh},
};

// The name line tells a person which column is which river class; the reader has no key for it in
// this section.
void routing_limits(std::string& out, const Store& s) {
  river_class_name_line(out, s);
  limit_lines(out, s, kRoutingLimits, s.nrvr);
}

// ---------------------------------------------------------------------------
// Section 11: hydrological limits. The class-name line stands after the
// first group; the ak and akfs limits are fixed-point, and the ak2fs and
// fratio keyword fields are wider than the rest.

constexpr LimitLine kInterflowLimits[] = {
    {"# interflow coefficient", nullptr},
    {":recdlt,", &ParamStore::recdlt},
    {":reclow,", &ParamStore::reclow},
    {":rechgh,", &ParamStore::rechgh},
};

// Each entry is text, table, form and field width. The wider fields move the values one or two
// columns to the right, which does not matter to the keyword reader, since it reads in free
// format. The ak2fs limits go out under this one spelling, though the reader accepts two.
constexpr LimitLine kHydrologicalLimits[] = {
    {"# infiltration coefficient bare ground", nullptr},
    {":akdlt,", &ParamStore::akdlt, Form::f12_3},
    {":aklow,", &ParamStore::aklow, Form::f12_3},
    {":akhgh,", &ParamStore::akhgh, Form::f12_3},
    {"# infiltration coefficient snow covered ground", nullptr},
    {":akfsdlt,", &ParamStore::akfsdlt, Form::f12_3},
    {":akfslow,", &ParamStore::akfslow, Form::f12_3},
    {":akfshgh,", &ParamStore::akfshgh, Form::f12_3},
    {"# upper zone retention mm", nullptr},
    {":retndlt,", &ParamStore::retndlt},
    {":retnlow,", &ParamStore::retnlow},
    {":retnhgh,", &ParamStore::retnhgh},
    {"# recharge coefficient bare ground", nullptr},
    {":ak2dlt,", &ParamStore::ak2dlt},
    {":ak2low,", &ParamStore::ak2low},
    {":ak2hgh,", &ParamStore::ak2hgh},
    {"# recharge coefficient snow covered ground", nullptr},
    {":ak2fsdlt,", &ParamStore::ak2fsdlt, Form::g12_3, 20},
    {":ak2fslow,", &ParamStore::ak2fslow, Form::g12_3, 20},
    {":ak2fshgh,", &ParamStore::ak2fshgh, Form::g12_3, 20},
    {"# overland flow roughness coeff bare ground", nullptr},
    {":r3dlt,", &ParamStore::r3dlt},
    {":r3low,", &ParamStore::r3low},
    {":r3hgh,", &ParamStore::r3hgh},
    {"# interception evaporation factor * pet", nullptr},
    {":fpetdlt,", &ParamStore::fpetdlt},
    {":fpetlow,", &ParamStore::fpetlow},
    {":fpethgh,", &ParamStore::fpethgh},
    {"# reduction in PET for tall vegetation", nullptr},
    {":ftalldlt,", &ParamStore::ftalldlt},
    {":ftalllow,", &ParamStore::ftalllow},
    {":ftallhgh,", &ParamStore::ftallhgh},
    {"# multiplier for interception capacity", nullptr},
    {":fratiodlt,", &ParamStore::fratiodlt, Form::g12_3, 19},
    {":fratiolow,", &ParamStore::fratiolow, Form::g12_3, 19},
    {":fratiohgh,", &ParamStore::fratiohgh, Form::g12_3, 19},
};

// The first group is a list of its own so that the class names can be put between it and the
// others.
void hydrological_limits(std::string& out, const Store& s) {
  limit_lines(out, s, kInterflowLimits, s.classcount);
  class_name_line(out, s);
  limit_lines(out, s, kHydrologicalLimits, s.classcount);
}

// ---------------------------------------------------------------------------
// Sections 12 and 13: snow limits. Rate limits go out per day like the rate
// line of the snow section; the delta stays as stored.

constexpr ScalarLine kGlobalSnowLimits[] = {
    {"# snowmelt ripening rate", nullptr},
    {":fmadjustdlt,", &ParamStore::fmadjustdlt},
    {":fmadjustlow,", &ParamStore::fmadjustlow},
    {":fmadjusthgh,", &ParamStore::fmadjusthgh},
    {"# min melt factor multiplier", nullptr},
    {":fmalowdlt,", &ParamStore::fmalowdlt},
    {":fmalowlow,", &ParamStore::fmalowlow},
    {":fmalowhgh,", &ParamStore::fmalowhgh},
    {"# max melt factor multiplier", nullptr},
    {":fmahighdlt,", &ParamStore::fmahighdlt},
    {":fmahighlow,", &ParamStore::fmahighlow},
    {":fmahighhgh,", &ParamStore::fmahighhgh},
    {"# glacier melt factor multiplier", nullptr},
    {":gladjustdlt,", &ParamStore::gladjustdlt},
    {":gladjustlow,", &ParamStore::gladjustlow},
    {":gladjusthgh,", &ParamStore::gladjusthgh},
};

// The list ends with the sublimation delta. The low and high limits that belong to the same group
// may need a change of unit, so snow_limits() writes them after the list.
constexpr LimitLine kSnowLimits[] = {
    {"# melt factor mm/dC/hour", nullptr},
    {":fmdlt,", &ParamStore::fmdlt},
    {":fmlow,", &ParamStore::fmlow},
    {":fmhgh,", &ParamStore::fmhgh},
    {"# base temperature dC", nullptr},
    {":basedlt,", &ParamStore::basdlt},
    {":baselow,", &ParamStore::baslow},
    {":basehgh,", &ParamStore::bashgh},
    {"# sublimation factor OR ratio", nullptr},
    {":subdlt,", &ParamStore::subdlt},
};

// Writes the snow limits per land-cover class, then the two sublimation limits in the unit of the
// file.
void snow_limits(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  const int cc = s.classcount;
  class_name_line(out, s);
  limit_lines(out, s, kSnowLimits, cc);
  // The same choice as in snow_parameters(), so limits and values in one file share a unit. A
  // stored limit of 0.5 per hour goes out as 12 per day; limits for factors go out unchanged.
  const bool rates = p.sublim_input_kind != 1;
  const auto limit = [&](std::string_view keyword, const CellList<float>& t) {
    values_line(out, keyword, 18, cc, Form::g12_3, [&](int i) { return rates ? t(at(i)) * 24.0f : t(at(i)); });
  };
  limit(":sublow,", p.sublow);
  limit(":subhgh,", p.subhgh);
}

// ---------------------------------------------------------------------------

// Every table a line reads holds the entries the line writes.
void check_tables(const Store& s) {
  const ParamStore& p = s.par;
  // Hands on the table's name, the size it has and the count the lines will use. All of this runs
  // before a file is opened and before evap is zeroed.
  const auto need = [](std::string_view table, std::size_t have, std::int32_t count) {
    parwrite::need_entries(kWriter, table, have, count);
  };
  const auto need_lines = [&](std::span<const TableLine> lines, std::int32_t count) {
    // Names the table by its keyword, such as "the line :flz,". Going through the same lists the
    // writer uses means that a line added to a list is checked as well.
    for (const TableLine& l : lines) need("the line " + std::string(l.keyword), (p.*l.table).size(), count);
  };
  const auto need_limits = [&](std::span<const LimitLine> lines, std::int32_t count) {
    for (const LimitLine& l : lines)
      if (l.table != nullptr) need("the line " + std::string(l.text), (p.*l.table).size(), count);
  };
  const std::int32_t cc = s.classcount;
  // Five, because global_parameters() writes a fixed number of multipliers and not one per class.
  need("chnl", p.chnl.size(), 5);
  need("rivtype", s.rivtype.size(), s.nrvr);
  need_lines(kRoutingLines, s.nrvr);
  need("nclass", p.nclass.size(), cc);
  need_lines(kHydrologicalLines, cc);
  // The multiplier line is a single object, so it is passed as a list of one.
  need_lines(std::span(&kFratioLine, 1), cc);
  need_lines(kMeltLines, cc);
  // Only the table that snow_parameters() will write has to be long enough; the other one may be
  // short.
  need(p.sublim_input_kind == 1 ? "sublim_factor" : "sublim_rate",
       (p.sublim_input_kind == 1 ? p.sublim_factor : p.sublim_rate).size(), cc);
  need("idump", s.idump.size(), cc);
  need("snocap", s.snocap.size(), cc);
  need("nsdc", s.nsdc.size(), cc);
  // Both curve tables need 2 in the first index, as the written value is taken from point 2, and
  // one entry per class in the second.
  need("sdcsca (points)", static_cast<std::size_t>(p.sdcsca.extent1()), 2);
  need("sdcsca", static_cast<std::size_t>(p.sdcsca.extent2()), cc);
  need("sdcd (points)", static_cast<std::size_t>(p.sdcd.extent1()), 2);
  need("sdcd", static_cast<std::size_t>(p.sdcd.extent2()), cc);
  // h has months first and classes second, evap has them the other way round, so the two extents
  // are checked against opposite counts.
  need("h (months)", static_cast<std::size_t>(p.h.extent1()), 12);
  need("h", static_cast<std::size_t>(p.h.extent2()), cc);
  need("evap", static_cast<std::size_t>(p.evap.extent1()), cc);
  need("evap (months)", static_cast<std::size_t>(p.evap.extent2()), 12);
  need_limits(kRoutingLimits, s.nrvr);
  need_limits(kInterflowLimits, cc);
  need_limits(kHydrologicalLimits, cc);
  need_limits(kSnowLimits, cc);
  // These two are not in the list of snow limits and so need checks of their own.
  need("sublow", p.sublow.size(), cc);
  need("subhgh", p.subhgh.size(), cc);
}

// Gives the file name for a selector from 1 up to the last index of the table; slot 0 is not a
// selector. With 5 slots, 1 to 4 are accepted and the message speaks of 4 entries.
const FileName& file_of(const Store& s, int fnum) {
  // The test for less than 1 comes first, so a negative selector never reaches the cast, where it
  // would turn into a large unsigned number.
  if (fnum < 1 || static_cast<std::size_t>(fnum) >= s.par.filename.size())
    recio::stop(std::string(kWriter) + ": file selector " + std::to_string(fnum) +
                " has no entry in the table of file names (" +
                std::to_string(s.par.filename.empty() ? 0 : s.par.filename.size() - 1) +
                " entries). Program aborted in write_par_10");
  return s.par.filename[at(fnum)];
}

// Opens the unit for the named file, or shows the name and the unit and ends the program. The text
// is thus not assembled for a file that could not be opened.
void open_file(Store& s, recio::Console& con, recio::Channels& ch, int unit, int fnum) {
  const FileName& name = file_of(s, fnum);
  if (ch.open_write(unit, name.str())) return;
  con.say(FreeLine() << " Error opening" << name);
  con.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(unit));
  con.say();
  recio::stop_because(ch.unopened("parameter file " + name.str() + " could not be opened for writing"),
                      " Program aborted in write_par_10 @ ~104");
}

// Writes the file type with its version, the creation time and the comments kept from the file
// that was read.
void header(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  static const Layout version("(A11,A19,F10.2,A32)");
  static const Layout created("(':CreationDate ,',A4,'-',A2,'-',A2,2X,A2,':',A2,':',A2)");
  // The texts fill their A fields exactly, 11, 19 and 32 columns, so nothing is padded. A version
  // of 10.1 shows as 10.10 in its 10 columns.
  line(out, version.format(":FileType, ", "QuildarnParameter, ", p.par_version, ",# parameter file version number"));
  const recio::ClockTexts c = recio::read_clock();
  line(out, created.format(c.year, c.month, c.day, c.hour, c.minute, c.second));
  // Entry 0 is unused, so the last usable index is the size less 1, and a count beyond it is cut
  // down. An empty table gives -1, and the loop does not run.
  const int comments = std::min<std::int32_t>(p.par_comment_count, static_cast<std::int32_t>(p.parfilecomment.size()) - 1);
  // The comments stand ahead of ":GlobalParameters", the part of the file where take_comments()
  // looks for them, so they last through reading and writing again.
  for (int i = 1; i <= comments; ++i) line(out, p.parfilecomment[at(i)].view());
}

// One section: its opening line, its body, its closing line and "#".
template <class Body>
void section(std::string& out, std::string_view opening, std::string_view closing, Body&& body) {
  // The body appends to the same buffer, so it has to run between the two marker lines. The reader
  // finds a section by these lines, not by its place in the file.
  line(out, opening);
  body();
  line(out, closing);
  line(out, "#");
}

}  // namespace

// Writes the parameters to a unit, either as a file or as an echo in the run log. Despite its name
// it also changes the store: itype is set anew from itype_real, evap is zeroed, and par_version
// becomes 10.1 when the unit is not the run log.
void write_par_10(Store& s, recio::Console& con, recio::Channels& ch, int unit, int fnum) {
  ParamStore& p = s.par;
  // Comes before the text is assembled, since global_parameters() writes itype and not the real
  // value it is derived from.
  p.itype = parwrite::itype_of(p.itype_real, kWriter);
  check_tables(s);
  const bool echo = unit == parwrite::kRunLog;
  // Looks the name up only for its check, so a selector without an entry stops here, before a file
  // is opened. Selector 0 passes, and so does a negative one when writing to the run log, as no
  // file name is used then.
  if (fnum >= 1 || (fnum != 0 && !echo)) file_of(s, fnum);
  if (echo) {
    parwrite::echo_heading(s, ch);
  } else {
    // An echo leaves the version as it is, so the run log shows the one the store already had.
    p.par_version = 10.1f;
    // With selector 0 nothing is opened here: the caller must have the unit open already. It is
    // still closed at the end unless it is the run log.
    if (fnum != 0) open_file(s, con, ch, unit, fnum);
  }

  std::string out;
  header(out, s);
  section(out, ":GlobalParameters", ":EndGlobalParameters", [&] { global_parameters(out, s); });
  section(out, ":OptimizationSwitches", ":EndOptimizationSwitches", [&] { optimization_switches(out, s); });
  section(out, ":RoutingParameters", ":EndRoutingParameters", [&] { routing_parameters(out, s); });
  // The selector is passed to this section and to the capacity table, and both must get the same
  // one. Otherwise the multiplier would be counted twice or lost.
  section(out, ":HydrologicalParameters", ":EndHydrologicalParameters",
          [&] { hydrological_parameters(out, s, fnum); });
  section(out, ":SnowParameters", ":EndSnowParameters", [&] { snow_parameters(out, s); });
  section(out, ":InterceptionCapacityTable ", ":EndInterceptionCapacityTable",
          [&] { interception_capacity(out, s, fnum); });
  // Has to stand before the monthly section, whose function takes the store as constant and writes
  // what it finds.
  zero_evaporation(s);
  section(out, ":MonthlyEvapotranspirationTable ", ":EndMonthlyEvapotranspirationTable",
          [&] { monthly_evapotranspiration(out, s); });
  section(out, ":GlobalParLimits", ":EndGlobalParLimits", [&] { scalar_lines(out, s, kGlobalLimits, 18); });
  section(out, ":APILimits", ":EndAPILimits", [&] { scalar_lines(out, s, kApiLimits, 20); });
  section(out, ":RoutingParLimits", ":EndRoutingParLimits", [&] { routing_limits(out, s); });
  section(out, ":HydrologicalParLimits", ":EndHydrologicalParLimits", [&] { hydrological_limits(out, s); });
  section(out, ":GlobalSnowParLimits", ":EndGlobalSnowParLimits",
          [&] { scalar_lines(out, s, kGlobalSnowLimits, 20); });
  section(out, ":SnowParLimits", ":EndSnowParLimits", [&] { snow_limits(out, s); });
  ch.write_raw(unit, out);

  // The run log stays open, since the rest of the program goes on writing to it.
  if (!echo) ch.close(unit);
  // The message depends on the selector alone, so an echo with a selector of 1 or more shows it
  // too. At most 50 columns of the name are shown.
  if (fnum >= 1) {
    const FileName& name = file_of(s, fnum);
    con.say(FreeLine() << name.view().substr(0, 50) << "written");
  }
  if (s.iopt == 2) con.say("param before return @ 9989");
}

}  // namespace zal
