// The thirteen sections of the sectioned parameter file, record by record in
// the positional reader's fixed order. The keyword of a value record is not
// compared with anything (two words aside: ":sublim_rate" and
// ":GlobalParLimits"); the names in the tables say which line belongs at each
// position, for the failure messages.
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "parameters/derived_values.hpp"
#include "parameters/parameter_tables.hpp"
#include "parameters/positional_file.hpp"

namespace zal::positional {

namespace {

using recio::FreeLine;
using recio::Target;

// Class numbers are int and start at 1, while CellList is indexed by an unsigned size; a negative
// number would turn into a huge index, so callers test the range first.
std::size_t at(int j) { return static_cast<std::size_t>(j); }

// One value record: the key serves only the failure message, and the value goes straight to the
// field pointed at.
struct Scalar {
  std::string_view key;
  float* target;
};
// The same for a record with one value per class or river class.
struct Row {
  std::string_view key;
  CellList<float>* table;
};

// A group of limit rows: the comment line that heads it, then delta, low and
// high rows of one value each or of `count` values each.
void scalar_group(PositionalFile& f, std::string_view heading, const Scalar (&rows)[3]) {
  // Exactly one line is passed over, so the heading must be there. Without it the delta row would
  // be skipped instead and the low row read into delta, unnoticed at that point because keywords
  // are not compared.
  f.skip(heading);
  for (const Scalar& r : rows) f.real(r.key, *r.target);
}
void row_group(PositionalFile& f, std::string_view heading, const Row (&rows)[3], int count) {
  // The heading is skipped as in scalar_group. The three rows are told apart by position, so each
  // caller must list them as the file does: delta, low, high.
  f.skip(heading);
  for (const Row& r : rows) f.reals(r.key, *r.table, count);
}

// Point 2 of every class's depletion curve.
void curve_point2(PositionalFile& f, std::string_view key, Table2<float>& table, int count) {
  // The record runs across the classes: value j goes to entry (2, j). Point 1 is not in the file;
  // read_snow_parameters sets it.
  std::vector<Target> t;
  for (int j = 1; j <= count; ++j) t.emplace_back(&table(2, j));
  f.values(key, t);
}

// Used only to name the month's record in a failure message; month m is entry m - 1.
constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void read_global_parameters(PositionalFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  f.integer(":iopt", s.iopt);
  // The record is read even when its value is not wanted, because leaving it out would shift every
  // later read by one record.
  if (!p.keep_iopt) s.iopt = 0;
  f.integer(":itype", p.itype);
  // Called before the next read so that line_no() still gives the line of this record.
  check_itype(p.itype, f.name(), f.line_no(), "read_par");
  f.integer(":itrace", p.itrace);
  // The order of this table is the order of the records in the file. Moving an entry sends values
  // to the wrong field without any failure, since a real number fits each of them.
  const Scalar reals[] = {
      {":a1", &p.a1},           {":a2", &p.a2},
      {":a3", &p.a3},           {":a4", &p.a4},
      {":a5", &p.a5},           {":a6", &p.a6},
      {":a7", &p.a7},           {":a8", &p.a8},
      {":a9", &p.a9},           {":a10", &p.a10},
      {":a11", &p.a11},         {":a12", &p.a12},
      {":fmadjust", &p.fmadjust}, {":fmalow", &p.fmalow},
      {":fmahigh", &p.fmahigh}, {":gladjust", &p.gladjust},
      {":rlapse", &p.rlapse},   {":tlapse", &p.tlapse},
      {":elvref", &p.elvref},   {":rainsnowtemp", &p.rainsnowtemp},
      {":radiusinflce", &p.radiusinflce}, {":smoothdist", &p.smoothdist},
      {":flgevp2", &p.flgevp2}, {":albe", &p.albe},
      {":tempa2", &p.tempa2},   {":tempa3", &p.tempa3},
      {":tton", &p.tton},       {":lat", &p.lat},
      {":chnl(1)", &p.chnl(1)}, {":chnl(2)", &p.chnl(2)},
      {":chnl(3)", &p.chnl(3)}, {":chnl(4)", &p.chnl(4)},
      {":chnl(5)", &p.chnl(5)},
  };
  for (const Scalar& r : reals) f.real(r.key, *r.target);
  // The closing word is read to move past it and is not compared, so some other word here goes
  // unnoticed.
  f.text(":EndGlobalParameters");
  f.check("error in :GlobalParameters", "Program aborted in read_par @ 322");
  // The writers turn itype_real back into itype: keep the file's value.
  p.itype_real = static_cast<float>(p.itype);
}

void read_routing_parameters(PositionalFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  // Both are text reads, which pass over blank lines, so the separator line must hold a word. With
  // a blank separator the first read would take :RoutingParameters and the second the
  // :RiverClasses record. The sections from the hydrological parameters to the routing limits use
  // skip instead, which counts a blank line as the separator.
  f.text("the line after :EndGlobalParameters");
  f.text(":RoutingParameters");
  const auto check = [&] { f.check("error in :RoutingParameters", "Program aborted in read_par @ 356"); };
  f.integer(":RiverClasses", p.nrvr_par);
  check();  // the count is compared at once: a record that failed stops here
  // A different count stops the run because the records below are read with nrvr values each. With
  // 3 classes in the file and 5 in the store, a record would run on into the next line for the two
  // values it lacks.
  if (p.nrvr_par != s.nrvr) {
    f.con.say();
    f.say("No of river classes in the par file does not match");
    f.say("the number in the shd file");
    f.say(FreeLine() << "shd file number =" << s.nrvr);
    f.say(FreeLine() << "par file number =" << p.nrvr_par);
    f.con.say();
    recio::stop_because(count_reason(f.name(), f.line_no(), ":RiverClasses", p.nrvr_par, s.nrvr, "river classes"),
                        "Fatal error: program aborted in read_par @ 173");
  }
  // read_routing_par_limits reads these names again into the same table, and that later record is
  // the one that stands.
  f.names(":RiverClassName", s.rivtype, s.nrvr);
  const Row rows[] = {
      {":flz", &p.flz_o},     {":pwr", &p.pwr_o},     {":r1n", &p.r1n_o},   {":r2n", &p.r2n_o},
      {":mndr", &p.mndr_o},   {":aa2", &p.aa2_o},     {":aa3", &p.aa3_o},   {":aa4", &p.aa4_o},
      {":theta", &p.theta_o}, {":widep", &p.widep_o}, {":kcond", &p.kcond_o}, {":pool", &p.pool_o},
      {":rlake", &p.rlake_o},
  };
  for (const Row& r : rows) f.reals(r.key, *r.table, s.nrvr);
  f.text(":EndRoutingParameters");
  check();
}

void read_hydrological_parameters(PositionalFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const int cc = s.classcount;
  f.skip("the line after :EndRoutingParameters");
  f.skip(":HydrologicalParameters");
  const auto check = [&] { f.check("error in :HydrologicalParameters", "Program aborted in read_par @ 401"); };
  f.integer(":LandCoverClasses", p.classcount_par);
  check();  // the count is compared at once: a record that failed stops here
  // Unlike the river classes, a different count only warns, and reading goes on with the store's
  // classcount. If the file really holds fewer values, a value record runs on into the next line
  // and fails at its keyword, which is not a number; the closing check then stops the run.
  if (p.classcount_par != cc) {
    f.say("WARNING:");
    f.say("no of land cover classes in this par file does not match");
    f.say("the number in the shd file");
    f.say("please check");
    f.con.say();
  }
  // The names are read three times: here and in the hydrological and snow limits.
  // copy_repeated_class runs before the other two, so it compares the names of this record.
  f.names(":ClassName", p.nclass, cc);
  // One record per table, in file order. The limits section has its groups in another order (ak
  // and akfs before rec, for example), so neither list can be copied from the other.
  const Row rows[] = {
      {":ds", &p.ds},       {":dsfs", &p.dsfs},   {":rec", &p.rec},     {":ak", &p.ak},
      {":akfs", &p.akfs},   {":retn", &p.retn},   {":ak2", &p.ak2},     {":ak2fs", &p.ak2fs},
      {":r3", &p.r3},       {":r3fs", &p.r3fs},   {":r4", &p.r4},       {":fpet", &p.fpet},
      {":ftall", &p.ftall}, {":flint", &p.flint}, {":fcap", &p.fcap},   {":ffcap", &p.ffcap},
      {":spore", &p.spore},
  };
  for (const Row& r : rows) f.reals(r.key, *r.table, cc);
  f.text(":EndHydrologicalParameters");
  check();
}

void read_snow_parameters(PositionalFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const int cc = s.classcount;
  f.skip("the line after :EndHydrologicalParameters");
  f.skip(":SnowParameters");
  const Row melt[] = {
      {":fm", &p.fm},     {":base", &p.base}, {":fmn", &p.fmn},   {":uadj", &p.uadj},
      {":tipm", &p.tipm}, {":rho", &p.rho},   {":whcl", &p.whcl}, {":alb", &p.alb},
  };
  for (const Row& r : melt) f.reals(r.key, *r.table, cc);

  // The two spellings share one position, so the values go to sublim_factor first and the keyword
  // decides afterwards what they are.
  f.reals(":sublim_factor or :sublim_rate", p.sublim_factor, cc);
  p.sublim_input_kind = 1;
  // This test must come before the next read, which overwrites junk. Only the first 12 characters
  // count, so a longer word with this beginning is also taken as a rate.
  if (f.junk().compare(0, 12, ":sublim_rate") == 0) {
    // The file gives mm per day; the store holds the rate per hour.
    p.sublim_input_kind = 2;
    // A value of 2.4 gives a rate of 0.1 and a factor of 0. The rate has to be taken before the
    // factor is cleared.
    for (int j = 1; j <= cc; ++j) {
      p.sublim_rate(at(j)) = p.sublim_factor(at(j)) / 24.0f;
      p.sublim_factor(at(j)) = 0.0f;
    }
  }
  // idump, snocap and nsdc belong to the store and not to the parameter groups; the caller must
  // provide them with classcount entries.
  f.integers(":idump", s.idump, cc);
  f.reals(":snocap", s.snocap, cc);
  f.integers(":nsdc", s.nsdc, cc);
  // The file gives sdcsca before sdcd, and both records hold plain numbers, so swapping these
  // calls would exchange the two tables without a failure.
  curve_point2(f, ":sdcsca", p.sdcsca, cc);
  curve_point2(f, ":sdcd", p.sdcd, cc);
  f.text(":EndSnowParameters");
  f.check("error in :SnowParameters", "Program aborted in read_par @ 436");
  // Every curve starts at the origin.
  for (int j = 1; j <= cc; ++j) {
    p.sdcsca(1, j) = 0.0f;
    p.sdcd(1, j) = 0.0f;
  }
}

void copy_repeated_class(Store& s) {
  ParamStore& p = s.par;
  // Compares the classes at classcount - 2 and the one before it, and when their names are equal
  // the later one takes the earlier one's values. With 8 classes, class 6 takes those of class 5,
  // and what the file gave for class 6 is lost. The monthly tables and the limits are read
  // afterwards and keep their own values for both.
  const int b = s.classcount - 2;
  const int a = b - 1;
  // With fewer than 4 classes there is no such pair: 3 classes give b = 1 and a = 0. The range
  // test has to stand first, as it keeps the name lookup from using an index below 1.
  if (a < 1 || !(p.nclass(at(a)) == p.nclass(at(b)))) return;
  // Both sublimation tables are copied, so the result is right whichever of the two the file
  // supplied.
  for (CellList<float>* t : {&p.ds,   &p.dsfs,  &p.rec,   &p.ak,   &p.akfs,  &p.retn, &p.ak2,
                             &p.ak2fs, &p.r3,   &p.r3fs,  &p.r4,   &p.fpet,  &p.ftall, &p.flint,
                             &p.fcap, &p.ffcap, &p.spore, &p.fm,   &p.base,  &p.fmn,  &p.uadj,
                             &p.tipm, &p.rho,   &p.whcl,  &p.alb,  &p.sublim_factor, &p.sublim_rate})
    (*t)(at(b)) = (*t)(at(a));
  s.idump(at(b)) = s.idump(at(a));
  s.snocap(at(b)) = s.snocap(at(a));
  s.nsdc(at(b)) = s.nsdc(at(a));
  // Point 1 is zero for all classes by now, so only point 2 has to be copied.
  p.sdcsca(2, b) = p.sdcsca(2, a);
  p.sdcd(2, b) = p.sdcd(2, a);
}

void read_interception_and_evaporation(PositionalFile& f) {
  Store& s = f.s;
  ParamStore& p = f.p;
  const int cc = s.classcount;
  // Reads twelve records, one per month, each with a value for every class. The caller's entry
  // function maps month and class to a table element, because the two tables are indexed in
  // opposite order; it must return a reference, since the address of the element becomes the read
  // target.
  const auto monthly = [&](std::string_view stem, auto&& entry) {
    for (int m = 1; m <= 12; ++m) {
      std::vector<Target> t;
      for (int j = 1; j <= cc; ++j) t.emplace_back(&entry(m, j));
      f.values(std::string(stem) + std::string(kMonths[m - 1]), t);
    }
  };

  f.skip("the line after :EndSnowParameters");
  f.skip(":InterceptionCapacityTable");
  monthly(":IntCap_", [&](int m, int j) -> float& { return p.h(m, j); });
  f.text(":EndInterceptionCapacityTable");
  f.check("error in :InterceptionParameterTable", "Program aborted in read_par @ 509");

  // These run only after the check, when the whole capacity table is known to have been read.
  for (int j = 1; j <= cc; ++j) monthly_factors(p, j);
  infiltration_potentials(s);
  if (s.iopt == 2) f.say("param 10a");
  for (int m = 1; m <= 12; ++m)
    for (int j = 1; j <= cc; ++j) p.evap(j, m) = 0.0f;

  f.skip("the line after :EndInterceptionCapacityTable");
  f.skip(":MonthlyEvapotranspirationTable");
  // evap takes the class first and h the month first: the December value of class 2 goes to
  // evap(2, 12) here, but to h(12, 2) in the capacity table.
  monthly(":Montly_ET_", [&](int m, int j) -> float& { return p.evap(j, m); });
  f.text(":EndMonthlyEvapotranspirationTable");
  f.check("error in :MonthlyEvaporatioTabble", "Program aborted in read_par @ 593");
}

void read_optimization_switches(PositionalFile& f) {
  ParamStore& p = f.p;
  f.skip("the line after :EndMonthlyEvapotranspirationTable");
  f.skip(":OptimizationSwitches");
  f.integer(":numa", p.numa);
  f.integer(":nper", p.nper);
  f.integer(":kc", p.kc);
  f.integer(":maxn", p.maxn);
  // Replaces the default 0 from set_defaults. spread_river_classes acts on it later, once the file
  // is closed.
  f.integer(":ddsflg", p.ddsflg);
  f.integer(":errflg", f.s.errflg);
  f.text(":EndOptimizationSwitches");
  f.check("error in :OptimizationSwitches", "Program aborted in read_par @ 610");
}

// No check of its own: a failure here is reported by the next section's check.
void read_api_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  f.skip("the line after :EndOptimizationSwitches");
  f.skip(":APILimits");
  // A failure in these records does not stop the run at once. Since note keeps the first failure,
  // the stop still names the line and record of this section, though the section message is that
  // of the hydrological limits.
  f.real(":a5dlt", p.a5dlt);
  f.real(":a5low", p.a5low);
  f.real(":a5hgh", p.a5hgh);
  f.text(":EndAPILimits");
}

void read_hydrological_par_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  f.skip("the line after :EndAPILimits");
  f.skip(":HydrologicalParLimits");
  // Overwrites the class names of the hydrological section. Classes already treated as repeated
  // are not compared again.
  f.names(":ClassName", p.nclass, cc);
  // Each group takes four steps in the file: a comment line, then the delta, low and high records
  // with classcount values each.
  row_group(f, "the comment line of the ak limits", {{":akdlt", &p.akdlt}, {":aklow", &p.aklow}, {":akhgh", &p.akhgh}}, cc);
  row_group(f, "the comment line of the akfs limits",
            {{":akfsdlt", &p.akfsdlt}, {":akfslow", &p.akfslow}, {":akfshgh", &p.akfshgh}}, cc);
  row_group(f, "the comment line of the rec limits",
            {{":recdlt", &p.recdlt}, {":reclow", &p.reclow}, {":rechgh", &p.rechgh}}, cc);
  row_group(f, "the comment line of the r3 limits", {{":r3dlt", &p.r3dlt}, {":r3low", &p.r3low}, {":r3hgh", &p.r3hgh}}, cc);
  row_group(f, "the comment line of the fpet limits",
            {{":fpetdlt", &p.fpetdlt}, {":fpetlow", &p.fpetlow}, {":fpethgh", &p.fpethgh}}, cc);
  row_group(f, "the comment line of the ftall limits",
            {{":ftalldlt", &p.ftalldlt}, {":ftalllow", &p.ftalllow}, {":ftallhgh", &p.ftallhgh}}, cc);
  row_group(f, "the comment line of the retn limits",
            {{":retndlt", &p.retndlt}, {":retnlow", &p.retnlow}, {":retnhgh", &p.retnhgh}}, cc);
  row_group(f, "the comment line of the ak2 limits",
            {{":ak2dlt", &p.ak2dlt}, {":ak2low", &p.ak2low}, {":ak2hgh", &p.ak2hgh}}, cc);
  row_group(f, "the comment line of the ak2fs limits",
            {{":ak2fsdlt", &p.ak2fsdlt}, {":ak2fslow", &p.ak2fslow}, {":ak2fshgh", &p.ak2fshgh}}, cc);
  f.text(":EndHydrologicalParLimits");
  f.check("error in HydrologicalParLimits", "Program aborted in read_par @ 685");
}

void read_global_snow_par_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  f.skip("the line after :EndHydrologicalParLimits");
  f.skip(":GlobalSnowParLimits");
  // These limits are single numbers, so each record holds one value after its keyword, whatever
  // the number of classes.
  scalar_group(f, "the comment line of the fmadjust limits",
               {{":fmadjustdlt", &p.fmadjustdlt}, {":fmadjustlow", &p.fmadjustlow}, {":fmadjusthgh", &p.fmadjusthgh}});
  scalar_group(f, "the comment line of the fmalow limits",
               {{":fmalowdlt", &p.fmalowdlt}, {":fmalowlow", &p.fmalowlow}, {":fmalowhgh", &p.fmalowhgh}});
  scalar_group(f, "the comment line of the fmahigh limits",
               {{":fmahighdlt", &p.fmahighdlt}, {":fmahighlow", &p.fmahighlow}, {":fmahighhgh", &p.fmahighhgh}});
  scalar_group(f, "the comment line of the gladjust limits",
               {{":gladjustdlt", &p.gladjustdlt}, {":gladjustlow", &p.gladjustlow}, {":gladjusthgh", &p.gladjusthgh}});
  f.text(":EndGlobalSnowParLimits");
  f.check("error in GlobalSnowParLinmits", "Program aborted in read_par @ 720");
}

void read_snow_par_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  const int cc = f.s.classcount;
  f.skip("the line after :EndGlobalSnowParLimits");
  f.skip(":SnowParLimits");
  // The last read of the class names: set_class_roles works on what this record leaves in nclass.
  f.names(":ClassName", p.nclass, cc);
  row_group(f, "the comment line of the fm limits", {{":fmdlt", &p.fmdlt}, {":fmlow", &p.fmlow}, {":fmhgh", &p.fmhgh}}, cc);
  row_group(f, "the comment line of the base limits",
            {{":basedlt", &p.basdlt}, {":baselow", &p.baslow}, {":basehgh", &p.bashgh}}, cc);
  row_group(f, "the comment line of the sublimation limits",
            {{":subdlt", &p.subdlt}, {":sublow", &p.sublow}, {":subhgh", &p.subhgh}}, cc);
  f.text(":EndSnowParLimits");
  f.check("error in SnowParLimits", "Program aborted in read_par @ 749");
  // Rates are held per hour: so are their limits (not the delta).
  if (p.sublim_input_kind != 2) return;
  // sublim_input_kind was set by read_snow_parameters, so that section must have been read first.
  // For rates, a low limit of 0.24 becomes 0.01, while subdlt stays as read. Limits of a factor
  // are left alone by the return above.
  for (int j = 1; j <= cc; ++j) {
    p.sublow(at(j)) = p.sublow(at(j)) / 24.0f;
    p.subhgh(at(j)) = p.subhgh(at(j)) / 24.0f;
  }
}

void read_routing_par_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  const int nr = f.s.nrvr;
  f.skip("the line after :EndSnowParLimits");
  f.skip(":RoutingParLimits");
  // Replaces the river-class names of the routing section. The count was compared there, so nrvr
  // fits this file.
  f.names(":RiverClassName", f.s.rivtype, nr);
  row_group(f, "the comment line of the flz limits", {{":flzdlt", &p.flzdlt}, {":flzlow", &p.flzlow}, {":flzhgh", &p.flzhgh}}, nr);
  row_group(f, "the comment line of the pwr limits", {{":pwrdlt", &p.pwrdlt}, {":pwrlow", &p.pwrlow}, {":pwrhgh", &p.pwrhgh}}, nr);
  row_group(f, "the comment line of the r2n limits", {{":r2ndlt", &p.r2ndlt}, {":r2nlow", &p.r2nlow}, {":r2nhgh", &p.r2nhgh}}, nr);
  row_group(f, "the comment line of the theta limits",
            {{":thetadlt", &p.thetadlt}, {":thetalow", &p.thetalow}, {":thetahgh", &p.thetahgh}}, nr);
  row_group(f, "the comment line of the kcond limits",
            {{":kconddlt", &p.kconddlt}, {":kcondlow", &p.kcondlow}, {":kcondhgh", &p.kcondhgh}}, nr);
  row_group(f, "the comment line of the rlake limits",
            {{":rlakedlt", &p.rlakedlt}, {":rlakelow", &p.rlakelow}, {":rlakehgh", &p.rlakehgh}}, nr);
  f.text(":EndRoutingParLimits");
  f.check("error in RoutingParLimits ", "Program aborted in read_par @ 797");
}

// The one section a file may lack: two words after the routing limits, and
// the second decides whether the global limits follow.
void read_global_par_limits(PositionalFile& f) {
  ParamStore& p = f.p;
  (void)f.keyword();
  // keyword is used because its failure is not remembered: a file may end here without stopping
  // the run. The word before this one is whatever follows :EndRoutingParLimits, and it is dropped.
  // After the two notices control goes on to the keyword test below, which makes the decision.
  if (!f.keyword()) {
    f.say("end of file reached after routing parameters");
    f.say("Global parameter limits not found");
  }
  // Only the first 16 characters are compared, so a longer word that begins this way also opens
  // the section.
  if (f.junk().compare(0, 16, ":GlobalParLimits") != 0) {
    // Only the four deltas are set; the low and high limits keep what they held. The return needs
    // no check, because the routing limits passed theirs and keyword leaves no failure behind.
    p.rlapsedlt = -1.0f;
    p.tlapsedlt = -1.0f;
    p.radinfldlt = -1.0f;
    p.smoothdisdlt = -1.0f;
    f.say("WARNING:");
    f.say("rlapsedlt,tlapsedlt,radinfldlt & smoothdist");
    f.say("set - -1.0  <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
    f.con.say();
    return;
  }
  // Once the keyword is found the section is no longer optional: a file that ends within these
  // records is caught by the check below and stops the run.
  scalar_group(f, "the comment line of the rlapse limits",
               {{":rlapsedlt", &p.rlapsedlt}, {":rlapselow", &p.rlapselow}, {":rlapsehgh", &p.rlapsehgh}});
  scalar_group(f, "the comment line of the tlapse limits",
               {{":tlapsedlt", &p.tlapsedlt}, {":tlapselow", &p.tlapselow}, {":tlapsehgh", &p.tlapsehgh}});
  scalar_group(f, "the comment line of the radiusinflce limits",
               {{":radinfldlt", &p.radinfldlt}, {":radinfllow", &p.radinfllow}, {":radinflhgh", &p.radinflhgh}});
  scalar_group(f, "the comment line of the smoothdist limits",
               {{":smoothdisdlt", &p.smoothdisdlt}, {":smoothdislow", &p.smoothdislow}, {":smoothdishgh", &p.smoothdishgh}});
  f.text(":EndGlobalParLimits");
  f.check("error in GlobalParLimits ", "Program aborted in read_par @ 833");
}

}  // namespace zal::positional
