// The thirteen sections of the keyword parameter file. Each section scans the
// lines between its markers; on each line the first keyword that the line
// begins with reads the line, and a line no keyword matches is passed over.
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "parameters/par_file.hpp"
#include "parameters/parameter_tables.hpp"

namespace zal::par {

namespace {

using recio::FreeLine;
using recio::Target;

// Ties a keyword to the place its one value goes. The key is matched as a prefix of the line, so
// the order and the spelling of the keys in a list decide which one takes a line.
struct RealKey {
  std::string_view key;
  float* target;
};
struct IntKey {
  std::string_view key;
  std::int32_t* target;
};
// Ties a keyword to a table with one value per class; the table's length is not held here, so the
// caller passes the count.
struct TableKey {
  std::string_view key;
  CellList<float>* table;
};

// keep lets the scan go on and leaves the first failure to the section's test; strict stops the
// program at the failing line, before any later line is looked at.
enum class Read { keep, strict };

// Hands every line of the section that `opener` begins to `handle(n, line)`.
template <class Handle>
void scan(ParFile& f, int opener, Handle&& handle) {
  const int last = f.last_line(opener);
  for (int n = f.first_line(opener); n <= last; ++n)
    handle(n, std::string_view(f.line[static_cast<std::size_t>(n)]));
}

// The one place where the choice between the two kinds of read is made, so that read_single can
// serve sections of both kinds.
void read_line(ParFile& f, int n, std::string_view key, std::span<const Target> targets, Read how) {
  if (how == Read::strict)
    f.strict(n, key, targets);
  else
    f.keep(n, key, targets);
}

// One value per keyword line: the first key the line begins with reads it.
template <class Key>
bool read_single(ParFile& f, int n, std::string_view l, std::span<const Key> keys, Read how) {
  // The search ends at the first match. A key that is the beginning of another one would take its
  // lines too, so such keys carry their comma in the lists below.
  for (const Key& k : keys) {
    if (!keyword_matches(l, k.key)) continue;
    const Target t[] = {k.target};
    read_line(f, n, k.key, t, how);
    // True means that a key took the line, not that the value was read well; a kept failure shows
    // in read_status alone.
    return true;
  }
  return false;
}

// `count` values per keyword line, into entries 1..count of the key's table.
std::vector<Target> entries(CellList<float>& table, int count) {
  std::vector<Target> t;
  // A negative count reserves nothing and yields an empty list, instead of turning into a huge
  // unsigned size.
  t.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  // The targets are addresses inside the table, so the table must already hold count entries and
  // must not be resized before the read is done.
  for (int j = 1; j <= count; ++j) t.emplace_back(&table(static_cast<std::size_t>(j)));
  return t;
}

bool read_tables(ParFile& f, int n, std::string_view l, std::span<const TableKey> keys, int count) {
  for (const TableKey& k : keys) {
    if (!keyword_matches(l, k.key)) continue;
    // Class values are read with keep, so one bad table line does not hide the section's end test;
    // the list of targets lives until the call returns.
    f.keep(n, k.key, entries(*k.table, count));
    return true;
  }
  return false;
}

// `count` names of 10 characters; a name the line does not reach keeps its value.
void read_names(ParFile& f, int n, std::string_view key, CellList<Text10>& names, int count) {
  // The strings are all made before an address is taken. Growing this vector later would move them
  // and leave the targets pointing at nothing.
  std::vector<std::string> text(static_cast<std::size_t>(count > 0 ? count : 0));
  std::vector<Target> t;
  for (int j = 1; j <= count; ++j) {
    // Each buffer starts with the present name, so copying all of them back below leaves a name
    // the line did not reach as it was.
    text[static_cast<std::size_t>(j - 1)] = names(static_cast<std::size_t>(j)).str();
    t.emplace_back(recio::Text{&text[static_cast<std::size_t>(j - 1)], 10});
  }
  f.keep(n, key, t);
  for (int j = 1; j <= count; ++j) names(static_cast<std::size_t>(j)) = text[static_cast<std::size_t>(j - 1)];
}

}  // namespace

// Reads the scalar parameters, trying the lists in turn on each line: the debug level with keep,
// then the channel type, the tracer choice and the reals with strict. Within this section only the
// debug level can therefore leave a failure for the test at the end.
void read_global_parameters(ParFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const IntKey itype[] = {{":itype", &p.itype}};
  const IntKey itrace[] = {{":itrace", &p.itrace}};
  // The keys ":a1," to ":a9," include the comma because the match is a prefix test: ":a1" alone
  // would also take the lines of ":a10", ":a11" and ":a12" and put their values into a1.
  const RealKey reals[] = {
      {":a1,", &p.a1},
      {":a2,", &p.a2},
      {":a3,", &p.a3},
      {":a4,", &p.a4},
      {":a5,", &p.a5},
      {":a6,", &p.a6},
      {":a7,", &p.a7},
      {":a8,", &p.a8},
      {":a9,", &p.a9},
      {":a10", &p.a10},
      {":a11", &p.a11},
      {":a12", &p.a12},
      {":fmadjust", &p.fmadjust},
      {":fmalow", &p.fmalow},
      {":fmahigh", &p.fmahigh},
      {":gladjust", &p.gladjust},
      {":rlapse", &p.rlapse},
      {":tlapse", &p.tlapse},
      {":elvref", &p.elvref},
      {":rainsnowtemp", &p.rainsnowtemp},
      {":radiusinflce", &p.radiusinflce},
      {":smoothdist", &p.smoothdist},
      {":flgevp2", &p.flgevp2},
      {":albe", &p.albe},
      {":tempa2", &p.tempa2},
      {":tempa3", &p.tempa3},
      {":tton", &p.tton},
      {":lat", &p.lat},
      {":chnl(1)", &p.chnl(1)},
      {":chnl(2)", &p.chnl(2)},
      {":chnl(3)", &p.chnl(3)},
      {":chnl(4)", &p.chnl(4)},
      {":chnl(5)", &p.chnl(5)},
  };
  const IntKey iopt[] = {{":iopt", &s.iopt}};
  scan(f, global_parameters, [&](int n, std::string_view l) {
    if (read_single<IntKey>(f, n, l, iopt, Read::keep)) return;
    if (read_single<IntKey>(f, n, l, itype, Read::strict)) {
      // Checked right after the read, while n still names the line the value came from.
      check_itype(p.itype, f.name, static_cast<std::size_t>(n), "read_par_parser");
      return;
    }
    if (read_single<IntKey>(f, n, l, itrace, Read::strict)) return;
    read_single<RealKey>(f, n, l, reals, Read::strict);
  });
  f.test("error in :GlobalParameters", "Program aborted in read_par_parser @ 322");

  // The level read from the file decides here whether the line count is shown. It is then set to
  // 0, so it does not carry over from the file to the rest of the run by itself.
  if (s.iopt >= 1) f.say(FreeLine() << "no of lines read in the par file =" << f.par_line_count);
  s.iopt = 0;
  // The writers turn itype_real back into itype: keep the file's value.
  p.itype_real = static_cast<float>(p.itype);
}

// Reads the tables held per river class. The number of values taken from each line is nrvr of the
// store, not the number in the file, which is why the file's own count is compared with it.
void read_routing_parameters(ParFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const TableKey tables[] = {
      {":flz", &p.flz_o},     {":pwr", &p.pwr_o},     {":r1n", &p.r1n_o},     {":r2n", &p.r2n_o},
      {":mndr", &p.mndr_o},   {":aa2", &p.aa2_o},     {":aa3", &p.aa3_o},     {":aa4", &p.aa4_o},
      {":theta", &p.theta_o}, {":widep", &p.widep_o}, {":kcond", &p.kcond_o}, {":pool", &p.pool_o},
      {":rlake", &p.rlake_o},
  };
  scan(f, routing_parameters, [&](int n, std::string_view l) {
    if (keyword_matches(l, ":RiverClasses")) {
      const Target t[] = {&p.nrvr_par};
      // A strict read, since the comparison on the next line needs a count that was really read
      // and not one left over from before.
      f.strict(n, ":RiverClasses", t);
      if (p.nrvr_par == s.nrvr) return;
      f.con.say();
      f.say("No of river classes in the par file does not match");
      f.say("the number in the shd file");
      f.say(FreeLine() << "shd file number =" << s.nrvr);
      f.say(FreeLine() << "par file number =" << p.nrvr_par);
      f.con.say();
      // The reason handed over carries the file name, the line and both counts, so the stop
      // explains itself without the console lines above.
      recio::stop_because(count_reason(f.name, static_cast<std::size_t>(n), ":RiverClasses", p.nrvr_par, s.nrvr,
                                       "river classes"),
                          "Fatal error: program aborted in read_par_parser @ 173");
    }
    if (keyword_matches(l, ":RiverClassName")) {
      read_names(f, n, ":RiverClassName", s.rivtype, s.nrvr);
      return;
    }
    read_tables(f, n, l, tables, s.nrvr);
  });
  f.test("error in :RoutingParameters", "Program aborted in read_par_parser @ 356");
}

// Reads the tables held per land-cover class, in the same manner as the routing section but with
// classcount as the number of values per line.
void read_hydrological_parameters(ParFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  // The comma in ":ds,", ":ak,", ":ak2," and ":r3," keeps those keys off the lines of ":dsfs",
  // ":akfs", ":ak2fs" and ":r3fs". Keys without a comma begin no other key of this list.
  const TableKey tables[] = {
      {":ds,", &p.ds},       {":dsfs", &p.dsfs},     {":rec", &p.rec},       {":ak,", &p.ak},
      {":akfs", &p.akfs},    {":retn", &p.retn},     {":ak2,", &p.ak2},      {":ak2fs", &p.ak2fs},
      {":r3,", &p.r3},       {":r3fs", &p.r3fs},     {":r4", &p.r4},         {":fpet", &p.fpet},
      {":ftall", &p.ftall},  {":flint", &p.flint},   {":fcap", &p.fcap},     {":ffcap", &p.ffcap},
      {":spore", &p.spore},  {":fratio", &p.fratio},
  };
  scan(f, hydrological_param, [&](int n, std::string_view l) {
    if (keyword_matches(l, ":LandCoverClasses")) {
      // The count is compared at once: a count that is not a whole number stops here.
      const Target t[] = {&p.classcount_par};
      f.strict(n, ":LandCoverClasses", t);
      if (p.classcount_par == s.classcount) return;
      f.say("WARNING:");
      f.say("no of land cover classes in this par file");
      f.say(FreeLine() << "classcount parfile=" << p.classcount_par);
      f.say("does not match");
      f.say("the number in the shd file");
      f.say(FreeLine() << "classcount shd file=" << s.classcount);
      f.say("please check");
      f.con.say();
      // Waits for the user before the stop, so that the warning can be read.
      f.con.pause("Hit enter to abort");
      recio::stop_because(count_reason(f.name, static_cast<std::size_t>(n), ":LandCoverClasses", p.classcount_par,
                                       s.classcount, "land-cover classes"),
                          "progran aborted in write_par_10 @ 348");
    }
    if (keyword_matches(l, ":ClassName")) {
      read_names(f, n, ":ClassName", p.nclass, s.classcount);
      return;
    }
    read_tables(f, n, l, tables, s.classcount);
  });
  f.test("error in :HydrologicalParameters", "Program aborted in read_par_parser @ 401");
}

// Reads the snow tables and notes in sublim_input_kind whether sublimation came as a factor or as
// a rate. The reader of the snow limits looks at that mark, so this section has to be read before
// that one.
void read_snow_parameters(ParFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const int cc = s.classcount;
  // ":fm," needs its comma, or it would also take the ":fmn" line.
  const TableKey melt[] = {
      {":fm,", &p.fm},   {":base", &p.base}, {":fmn", &p.fmn}, {":uadj", &p.uadj},
      {":tipm", &p.tipm}, {":rho", &p.rho},  {":whcl", &p.whcl}, {":alb", &p.alb},
  };
  // Whole-number tables need their own helper, because entries() makes targets for float tables.
  const auto ints = [&](int n, std::string_view key, CellList<std::int32_t>& table) {
    std::vector<Target> t;
    for (int j = 1; j <= cc; ++j) t.emplace_back(&table(static_cast<std::size_t>(j)));
    f.keep(n, key, t);
  };
  // Reads one value per class into row 2 of a two-index table; row 1 is filled after the section's
  // test.
  const auto point2 = [&](int n, std::string_view key, Table2<float>& table) {
    std::vector<Target> t;
    for (int j = 1; j <= cc; ++j) t.emplace_back(&table(2, j));
    f.keep(n, key, t);
  };
  scan(f, snow_parameters, [&](int n, std::string_view l) {
    if (read_tables(f, n, l, melt, cc)) return;
    if (keyword_matches(l, ":sublim_factor")) {
      f.keep(n, ":sublim_factor", entries(p.sublim_factor, cc));
      // 1 marks factors and 2 marks rates. If a file holds both lines, the later one sets the
      // mark.
      p.sublim_input_kind = 1;
    } else if (keyword_matches(l, ":sublim_rate")) {
      f.keep(n, ":sublim_rate", entries(p.sublim_rate, cc));
      p.sublim_input_kind = 2;
      // The file gives mm per day; the store holds mm per hour.
      for (int j = 1; j <= cc; ++j) {
        // A file value of 2.4 mm per day is held as 0.1 mm per hour. The factors are cleared as
        // well, so that none from an earlier read stays beside the rates.
        p.sublim_rate(static_cast<std::size_t>(j)) = p.sublim_rate(static_cast<std::size_t>(j)) / 24.0f;
        p.sublim_factor(static_cast<std::size_t>(j)) = 0.0f;
      }
    } else if (keyword_matches(l, ":idump")) {
      ints(n, ":idump", s.idump);
    } else if (keyword_matches(l, ":snocap")) {
      f.keep(n, ":snocap", entries(s.snocap, cc));
    } else if (keyword_matches(l, ":nsdc")) {
      ints(n, ":nsdc", s.nsdc);
    } else if (keyword_matches(l, ":sdcsca")) {
      point2(n, ":sdcsca", p.sdcsca);
    } else if (keyword_matches(l, ":sdcd")) {
      point2(n, ":sdcd", p.sdcd);
    }
  });
  f.test("error in :SnowParameters", "Program aborted in read_par_parser @ 436");
  // The file carries point 2 of each depletion curve; point 1 is the origin.
  for (int j = 1; j <= cc; ++j) {
    p.sdcsca(1, j) = 0.0f;
    p.sdcd(1, j) = 0.0f;
  }
}

namespace {

constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The month keywords `stem` + "Jan" ... "Dec"; 0 when the line begins with none.
int month_of(std::string_view l, std::string_view stem) {
  // The month must follow the stem directly and in this spelling: ":IntCap_Jan" gives 1,
  // ":IntCap_jan" gives 0.
  if (!keyword_matches(l, stem)) return 0;
  // The stems hold no blanks, so a line that matched one is at least as long as it and substr
  // stays within the line.
  for (int m = 1; m <= 12; ++m)
    if (columns_equal(l.substr(stem.size()), kMonths[m - 1], 3)) return m;
  return 0;
}

}  // namespace

// Reads one line per month into row m of h, with the classes across. A month without a line keeps
// its former values.
void read_interception_capacity(ParFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  scan(f, interception_capacity, [&](int n, std::string_view l) {
    const int m = month_of(l, ":IntCap_");
    if (m == 0) return;
    std::vector<Target> t;
    for (int j = 1; j <= cc; ++j) t.emplace_back(&p.h(m, j));
    // The first 11 columns are the stem of 8 and the month of 3, as in ":IntCap_Jan"; they name
    // the line in a failure message.
    f.keep(n, l.substr(0, 11), t);
  });
  // Water holds (almost) no interception store; NaN is capped as well.
  for (int m = 1; m <= 12; ++m) {
    // Class cc - 1 is the one taken as water, class 5 of 6 for example. The cap is set for all
    // months, whether or not the section had a line for them; smaller and negative values pass
    // unchanged.
    float& w = p.h(m, cc - 1);
    if (!(w <= 1.0e-6f)) w = 1.0e-6f;
  }
  f.test("error in :InterceptionParameterTable", "Program aborted in read_par_parser @ 509");
}

// Reads one line per month into evap, where the class is the first index and the month the second,
// the other way round from h.
void read_monthly_evap(ParFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  // Cleared before the scan, so a month the file leaves out counts as zero and does not keep an
  // older value.
  for (int m = 1; m <= 12; ++m)
    for (int j = 1; j <= cc; ++j) p.evap(j, m) = 0.0f;
  scan(f, monthly_evap, [&](int n, std::string_view l) {
    // The stem is spelled as the writer puts it in the file; a corrected spelling here would match
    // none of its lines.
    const int m = month_of(l, ":Montly_ET_");
    if (m == 0) return;
    std::vector<Target> t;
    for (int j = 1; j <= cc; ++j) t.emplace_back(&p.evap(j, m));
    f.keep(n, l.substr(0, 14), t);
  });
  f.test("error in :MonthlyEvaporatioTabble", "Program aborted in read_par_parser @ 593");
}

// Reads the whole-number switches; errflg goes to the general store, the others to the parameter
// store.
void read_optimization_switches(ParFile& f) {
  ParamStore& p = f.p;
  const IntKey keys[] = {{":numa", &p.numa}, {":nper", &p.nper},     {":kc", &p.kc},
                         {":maxn", &p.maxn}, {":ddsflg", &p.ddsflg}, {":errflg", &f.s.errflg}};
  scan(f, optimization_switches,
       [&](int n, std::string_view l) { read_single<IntKey>(f, n, l, keys, Read::keep); });
  f.test("error in :OptimizationSwitches", "Program aborted in read_par_parser @ 610");
}

// No test of its own: a failure here is reported by the next section's test.
void read_api_limits(ParFile& f) {
  ParamStore& p = f.p;
  const RealKey keys[] = {{":a5dlt", &p.a5dlt}, {":a5low", &p.a5low}, {":a5hgh", &p.a5hgh}};
  // The failure text is made when the line is read, so the late report still names the line in
  // this section.
  scan(f, api_limits, [&](int n, std::string_view l) { read_single<RealKey>(f, n, l, keys, Read::keep); });
}

// Reads delta, low and high limits per land-cover class. The writer's class-name line in this
// section matches no key and is passed over.
void read_hydrological_par_limits(ParFile& f) {
  ParamStore& p = f.p;
  // The last three keys are a second spelling for the ak2fs limits and fill the same tables. If
  // both spellings occur, the later line in the file stands.
  const TableKey keys[] = {
      {":akdlt", &p.akdlt},         {":aklow", &p.aklow},         {":akhgh", &p.akhgh},
      {":akfsdlt", &p.akfsdlt},     {":akfslow", &p.akfslow},     {":akfshgh", &p.akfshgh},
      {":recdlt", &p.recdlt},       {":reclow", &p.reclow},       {":rechgh", &p.rechgh},
      {":r3dlt", &p.r3dlt},         {":r3low", &p.r3low},         {":r3hgh", &p.r3hgh},
      {":fpetdlt", &p.fpetdlt},     {":fpetlow", &p.fpetlow},     {":fpethgh", &p.fpethgh},
      {":ftalldlt", &p.ftalldlt},   {":ftalllow", &p.ftalllow},   {":ftallhgh", &p.ftallhgh},
      {":fratiodlt", &p.fratiodlt}, {":fratiolow", &p.fratiolow}, {":fratiohgh", &p.fratiohgh},
      {":retndlt", &p.retndlt},     {":retnlow", &p.retnlow},     {":retnhgh", &p.retnhgh},
      {":ak2dlt", &p.ak2dlt},       {":ak2low", &p.ak2low},       {":ak2hgh", &p.ak2hgh},
      {":ak2fsdlt", &p.ak2fsdlt},   {":ak2fslow", &p.ak2fslow},   {":ak2fshgh", &p.ak2fshgh},
      {":ak2scdlt", &p.ak2fsdlt},   {":ak2sclow", &p.ak2fslow},   {":ak2schgh", &p.ak2fshgh},
  };
  scan(f, hydrological_par_limits,
       [&](int n, std::string_view l) { read_tables(f, n, l, keys, f.s.classcount); });
  f.test("error in HydrologicalParLimits", "Program aborted in read_par_parser @ 685");
}

void read_global_snow_par_limits(ParFile& f) {
  ParamStore& p = f.p;
  const RealKey keys[] = {
      {":fmadjustdlt", &p.fmadjustdlt}, {":fmadjustlow", &p.fmadjustlow}, {":fmadjusthgh", &p.fmadjusthgh},
      {":fmalowdlt", &p.fmalowdlt},     {":fmalowlow", &p.fmalowlow},     {":fmalowhgh", &p.fmalowhgh},
      {":fmahighdlt", &p.fmahighdlt},   {":fmahighlow", &p.fmahighlow},   {":fmahighhgh", &p.fmahighhgh},
      {":gladjustdlt", &p.gladjustdlt}, {":gladjustlow", &p.gladjustlow}, {":gladjusthgh", &p.gladjusthgh},
  };
  scan(f, global_snow_par_limits,
       [&](int n, std::string_view l) { read_single<RealKey>(f, n, l, keys, Read::keep); });
  f.test("error in GlobalSnowParLinmits", "Program aborted in read_par_parser @ 720");
}

// Reads the snow limits per class and then brings the sublimation limits to the unit in which the
// store holds the rates.
void read_snow_par_limits(ParFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  const TableKey keys[] = {
      {":fmdlt", &p.fmdlt},     {":fmlow", &p.fmlow},     {":fmhgh", &p.fmhgh},
      {":basedlt", &p.basdlt},  {":baselow", &p.baslow},  {":basehgh", &p.bashgh},
      {":subdlt", &p.subdlt},   {":sublow", &p.sublow},   {":subhgh", &p.subhgh},
  };
  scan(f, snow_par_limits, [&](int n, std::string_view l) { read_tables(f, n, l, keys, cc); });
  f.test("error in SnowParLimits", "Program aborted in read_par_parser @ 749");
  // Rates are held per hour: so are their limits (not the delta).
  if (p.sublim_input_kind != 2) return;
  // A limit of 12 mm per day becomes 0.5 mm per hour. This comes after the test, so only values
  // that were read without a failure are converted.
  for (int j = 1; j <= cc; ++j) {
    p.sublow(static_cast<std::size_t>(j)) = p.sublow(static_cast<std::size_t>(j)) / 24.0f;
    p.subhgh(static_cast<std::size_t>(j)) = p.subhgh(static_cast<std::size_t>(j)) / 24.0f;
  }
}

void read_routing_par_limits(ParFile& f) {
  ParamStore& p = f.p;
  const TableKey keys[] = {
      {":flzdlt", &p.flzdlt},       {":flzlow", &p.flzlow},       {":flzhgh", &p.flzhgh},
      {":pwrdlt", &p.pwrdlt},       {":pwrlow", &p.pwrlow},       {":pwrhgh", &p.pwrhgh},
      {":r2ndlt", &p.r2ndlt},       {":r2nlow", &p.r2nlow},       {":r2nhgh", &p.r2nhgh},
      {":thetadlt", &p.thetadlt},   {":thetalow", &p.thetalow},   {":thetahgh", &p.thetahgh},
      {":kconddlt", &p.kconddlt},   {":kcondlow", &p.kcondlow},   {":kcondhgh", &p.kcondhgh},
      {":rlakedlt", &p.rlakedlt},   {":rlakelow", &p.rlakelow},   {":rlakehgh", &p.rlakehgh},
  };
  // These limits go by river class, so the count is nrvr and not classcount.
  scan(f, routing_par_limits, [&](int n, std::string_view l) { read_tables(f, n, l, keys, f.s.nrvr); });
  f.test("error in RoutingParLimits ", "Program aborted in read_par_parser @ 797");
}

bool read_global_par_limits(ParFile& f) {
  ParamStore& p = f.p;
  // A marker number of 0 means the opening line was not found. Only the deltas are set then; the
  // low and high limits keep what they held.
  if (f.marker_line[global_par_limits] < 1) {
    p.rlapsedlt = -1.0f;
    p.tlapsedlt = -1.0f;
    p.radinfldlt = -1.0f;
    p.smoothdisdlt = -1.0f;
    f.say("WARNING:");
    f.say("New section of GlobalParLimits not found");
    f.say("in the par file.");
    f.say("rlapsedlt,tlapsedlt,radinfldlt & smoothdist");
    f.say("set - -1.0  <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
    f.con.say();
    return false;
  }
  const RealKey keys[] = {
      {":rlapsedlt", &p.rlapsedlt},       {":rlapselow", &p.rlapselow},       {":rlapsehgh", &p.rlapsehgh},
      {":tlapsedlt", &p.tlapsedlt},       {":tlapselow", &p.tlapselow},       {":tlapsehgh", &p.tlapsehgh},
      {":radinfldlt", &p.radinfldlt},     {":radinfllow", &p.radinfllow},     {":radinflhgh", &p.radinflhgh},
      {":smoothdisdlt", &p.smoothdisdlt}, {":smoothdislow", &p.smoothdislow}, {":smoothdishgh", &p.smoothdishgh},
  };
  scan(f, global_par_limits,
       [&](int n, std::string_view l) { read_single<RealKey>(f, n, l, keys, Read::keep); });
  f.test("error in GlobalParLimits ", "Program aborted in read_par_parser @ 833");
  return true;
}

}  // namespace zal::par
