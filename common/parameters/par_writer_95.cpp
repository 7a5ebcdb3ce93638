// The column-layout parameter file writer, version 9.5: five-character labels
// followed by values in fixed columns. Single-value lines add a 40-character
// comment; rows carry one value per class in 10-column fields, class i in
// columns 6 + 10(i-1) to 5 + 10i, under a name line that puts each class
// name above its values; limit lines carry a parameter's delta, lower and
// upper limit and value for one class. The labels come from the store's title
// table, where one entry stands for one parameter throughout the file.
//
// The whole text is assembled in one buffer and written to the channel at once.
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

using parwrite::put_entry;
using parwrite::put_keyword;
using recio::FreeLine;
using recio::Layout;

// Passed to itype_of and need_entries, so that what those shared helpers report can be tied to
// this writer.
constexpr std::string_view kWriter = "write_par";
// Highest index title_at looks up. The table is read with 1-based entry numbers, so index 0 is not
// handed out.
constexpr int kLastTitle = 200;

// Casts a 1-based int to the index type of the tables. A negative int would wrap to a huge index,
// so callers pass loop counters from 1 or fixed entry numbers.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

using ClassTable = CellList<float> ParamStore::*;
using Label = std::array<char, 5>;

void line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// The label of entry k of title; past the table's end a blank label.
const Label& title_at(const ParamStore& p, int k) {
  // Static because the function returns a reference: the blank label has to outlive the call.
  static const Label blank{' ', ' ', ' ', ' ', ' '};
  return k >= 1 && k <= kLastTitle ? p.title[at(k)] : blank;
}

// Overwrites the whole fixed-width entry. The blank fill comes first so that nothing of a longer
// earlier text survives: "a10" in a five-character entry becomes "a10" and two blanks. Text longer
// than the entry is cut at N characters.
template <std::size_t N>
void set_entry(std::array<char, N>& entry, std::string_view text) {
  entry.fill(' ');
  std::copy_n(text.data(), std::min(N, text.size()), entry.data());
}

// The labels and comments this writer sets on every call.
struct Entry {
  int k;
  std::string_view label;
  std::string_view comment;  // empty: the comment entry is not set
};
// Entries 67 to 99, without gaps. Those with an empty comment (70 and 83 to 90) label river-class
// rows, which have no comment field; the others label single-value lines, which print both texts.
// Labels below 67, such as those of the soil rows, are not set here and come out as the store
// holds them.
constexpr Entry kEntries[] = {
    {67, "a10", "exponent on uz discharce function"},
    {68, "a11", "bare ground equivalent veg height for evap`n"},
    {69, "a12", "min precip rate for smearing"},
    {70, "Rlake", ""},
    {71, "ver", "parameter file version number"},
    {72, "iopt", "debug level"},
    {73, "itype", "Not used"},
    {74, "numa", "optimization 0=no 1=yes"},
    {75, "nper", "opt delta 0=absolute 1=ratio"},
    {76, "kc", "no of times delta halved"},
    {77, "maxn", "max no of trials"},
    {78, "ddsfl", "0=single run  1=DDS"},
    {79, "itrce", "Tracer choice"},
    {80, "errfl", "1=wMSE 2=SSE 3=wSSE 4=Dv 5=wDv 6=wSAE 7=Nash"},
    {81, "typeo", "no of land classes optimized(part 2)"},
    {82, "nzal", "no of river classes optimized (part 2)"},
    {83, "mndr", ""},
    {84, "aa2", ""},
    {85, "aa3", ""},
    {86, "aa4", ""},
    {87, "theta", ""},
    {88, "widep", ""},
    {89, "kcond", ""},
    {90, "pool", ""},
    {91, "a1", "ice cover weighting factor"},
    {92, "a2", "Manning`s n correction for instream lakes"},
    {93, "a3", "error penalty coefficient"},
    {94, "a4", "error penalty threshold"},
    {95, "a5", "API coefficient"},
    {96, "a6", "Minimum routing time step in seconds"},
    {97, "a7", "weighting factor - old vs. new sca value"},
    {98, "a8", "min temperature time offset"},
    {99, "a9", "max heat deficit /swe ratio"},
};

// Changes the store itself, so the labels stay in place after the call. It has to run before any
// line is built, because the line functions read title and par_comment_table directly.
void set_labels(ParamStore& p) {
  for (const Entry& e : kEntries) {
    set_entry(p.title[at(e.k)], e.label);
    if (!e.comment.empty()) set_entry(p.par_comment_table[at(e.k)], e.comment);
  }
}

// ---------------------------------------------------------------------------
// Line shapes.

// Label k, one value, 5X, comment k.
void single_int(std::string& out, const ParamStore& p, int k, std::int32_t v) {
  put_entry(out, title_at(p, k));
  recio::put_i(out, v, 10);
  out.append(5, ' ');
  put_entry(out, p.par_comment_table[at(k)]);
  out += '\n';
}

// The same columns as single_int, with the value as F10.3.
void single_real(std::string& out, const ParamStore& p, int k, float v) {
  put_entry(out, title_at(p, k));
  recio::put_f(out, v, 10, 3);
  out.append(5, ' ');
  put_entry(out, p.par_comment_table[at(k)]);
  out += '\n';
}

// A row: the label, then count values in Fw.d (E10.3 when d < 0), all on the
// one line.
template <class Value>
void row(std::string& out, const Label& label, int count, int w, int d, Value&& value) {
  put_entry(out, label);
  for (int i = 1; i <= count; ++i) {
    if (d < 0)
      recio::put_e(out, value(i), w, 3);
    else
      recio::put_f(out, value(i), w, d);
  }
  out += '\n';
}

// Prints entries 1 to count of one store table. The defaults give E10.3; the twelve-value rows
// pass d = 1 and w = 5 for F5.1. The table must hold count entries, which check_tables looks at
// beforehand.
void table_row(std::string& out, const ParamStore& p, const Label& label, ClassTable table, int count, int d = -1,
               int w = 10) {
  const CellList<float>& t = p.*table;
  row(out, label, count, w, d, [&](int i) { return t(at(i)); });
}

// 5X, then one 10-column name field per class; empty without names. A quoted
// name that fills its field is set off from the next by a blank.
void name_line(std::string& out, const CellList<Text10>& names, int count) {
  // The five blanks stand above the label column, so the first name starts in column 6 like the
  // first value. With a count of 0 the line break is still written, and the number of lines in the
  // file does not depend on the count.
  if (count > 0) out.append(5, ' ');
  for (int i = 1; i <= count; ++i) {
    if (i > 1 && out.back() == '\'') out += ' ';
    parwrite::put_name(out, names(at(i)));
  }
  out += '\n';
}

// A one-value row with a literal label.
void literal_row(std::string& out, std::string_view label, float v) {
  put_keyword(out, label, 5);
  recio::put_f(out, v, 10, 3);
  out += '\n';
}

// ---------------------------------------------------------------------------
// Header, version, switches, coefficients and the river-class block.

struct RiverRow {
  int k;  // title entry
  ClassTable table;
};
// The order here is the order of the rows in the file, not that of the entry numbers: rlake_o,
// entry 70, comes last. All rows print as E10.3 with s.nrvr values.
constexpr RiverRow kRiverRows[] = {
    {14, &ParamStore::flz_o},   {15, &ParamStore::pwr_o},   {16, &ParamStore::r1n_o}, {17, &ParamStore::r2n_o},
    {83, &ParamStore::mndr_o},  {84, &ParamStore::aa2_o},   {85, &ParamStore::aa3_o}, {86, &ParamStore::aa4_o},
    {87, &ParamStore::theta_o}, {88, &ParamStore::widep_o}, {89, &ParamStore::kcond_o},
    {90, &ParamStore::pool_o},  {70, &ParamStore::rlake_o},
};

// Writes the top of the file in its fixed order: two '#' lines with time and date, the version,
// the switches, the coefficients, then the names and rows of the river classes. itype and
// par_version must already be settled in the store, since they are printed as found.
void head_and_rivers(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  // Static, so each layout is built once, on the first call, and reused afterwards.
  static const Layout runtime("('# runtime    ',A2,':',A2,':',A2)");
  static const Layout rundate("('# rundate  ',A4,'-',A2,'-',A2)");
  const recio::ClockTexts c = recio::read_clock();
  line(out, runtime.format(c.hour, c.minute, c.second));
  line(out, rundate.format(c.year, c.month, c.day));

  single_real(out, p, 71, p.par_version);
  // Position decides the label: element k is printed under title entry 72 + k, so iopt gets 72,
  // the constant 0 gets 74 (numa) and nrvr_par gets 82 (nzal). Adding or moving an element means
  // changing kEntries and the loop bound to match.
  const std::int32_t switches[] = {s.iopt, p.itype, 0, p.nper, p.kc, p.maxn, p.ddsflg, p.itrace, s.errflg,
                                   s.classcount, p.nrvr_par};
  for (int k = 0; k < 11; ++k) single_int(out, p, 72 + k, switches[k]);
  // a1 to a9 pair with entries 91 to 99 by position. a10 to a12 have the lower entries 67 to 69
  // and are therefore written separately below.
  const float coefficients[] = {p.a1, p.a2, p.a3, p.a4, p.a5, p.a6, p.a7, p.a8, p.a9};
  for (int k = 0; k < 9; ++k) single_real(out, p, 91 + k, coefficients[k]);
  single_real(out, p, 67, p.a10);
  single_real(out, p, 68, p.a11);
  single_real(out, p, 69, p.a12);

  name_line(out, s.rivtype, s.nrvr);
  for (const RiverRow& r : kRiverRows) table_row(out, p, title_at(p, r.k), r.table, s.nrvr);
}

// ---------------------------------------------------------------------------
// Land-class block, global rows, seasonal rows and the interception table.

struct ClassRow {
  int k;  // title entry
  ClassTable table;
  // Left out of an initializer, this stays -1, and the row is printed in the exponent form.
  int d = -1;  // decimals of F10.d; E10.3 when negative
};
// Kept apart from kMeltRows because the chnl row, entry 21, is printed between the two and holds
// five values instead of one per class.
constexpr ClassRow kSoilRows[] = {
    {6, &ParamStore::ds},    {7, &ParamStore::dsfs},  {8, &ParamStore::rec},   {9, &ParamStore::ak},
    {10, &ParamStore::akfs}, {11, &ParamStore::retn}, {12, &ParamStore::ak2},  {13, &ParamStore::ak2fs},
    {18, &ParamStore::r3},   {19, &ParamStore::r3fs}, {20, &ParamStore::r4},
};
constexpr ClassRow kMeltRows[] = {
    {22, &ParamStore::fm},   {23, &ParamStore::base}, {24, &ParamStore::fmn},  {25, &ParamStore::uadj},
    {26, &ParamStore::tipm}, {27, &ParamStore::rho},  {28, &ParamStore::whcl},
};
// These rows use fixed decimals: F10.2, except flint, which is rounded to a whole number by F10.0.
constexpr ClassRow kSurfaceRows[] = {
    {33, &ParamStore::alb, 2},   {34, &ParamStore::fpet, 2},  {35, &ParamStore::ftall, 2},
    {36, &ParamStore::flint, 0}, {37, &ParamStore::fcap, 2},  {38, &ParamStore::ffcap, 2},
    {39, &ParamStore::spore, 2}, {40, &ParamStore::sublim_factor, 2},
};

void class_rows(std::string& out, const ParamStore& p, std::span<const ClassRow> rows, int count) {
  for (const ClassRow& r : rows) table_row(out, p, title_at(p, r.k), r.table, count, r.d);
}

// Writes the land-class part from top to bottom. The sequence of calls is the line order of the
// file, so a row moved here moves in the output. The console is needed just for the debug message
// at iopt 2.
void land_classes(std::string& out, const Store& s, recio::Console& con) {
  const ParamStore& p = s.par;
  const int cc = s.classcount;
  name_line(out, p.nclass, cc);
  class_rows(out, p, kSoilRows, cc);
  table_row(out, p, title_at(p, 21), &ParamStore::chnl, 5);
  class_rows(out, p, kMeltRows, cc);

  literal_row(out, "fmadj", p.fmadjust);
  literal_row(out, "fmlow", p.fmalow);
  literal_row(out, "fmhgh", p.fmahigh);
  literal_row(out, "gladj", p.gladjust);
  literal_row(out, "rlaps", p.rlapse);
  literal_row(out, "elvrf", p.elvref);

  static const Layout method("(A5,F10.2,A60)");
  static const Layout one_value("(A5,F10.2)");
  static const Layout whole_value("(A5,F10.0)");
  const recio::FixedText<60> methods(" 1 = pan; 2 = Hargreaves; 3 = Priestley-Taylor");
  std::string blanked;  // a label with its unset bytes as blanks
  // Returns a view into blanked, which the next call clears and refills. Use it once per format
  // call and do not keep the result: two calls within one expression would both refer to the same
  // buffer.
  const auto text = [&](int k) -> std::string_view {
    blanked.clear();
    put_entry(blanked, title_at(p, k));
    return blanked;
  };
  line(out, method.format(text(31), p.flgevp2, methods));
  line(out, one_value.format(text(32), p.albe));
  class_rows(out, p, kSurfaceRows, cc);
  // Printed under entries 41 to 44 in this order, as F10.0, so the fractions do not reach the
  // file: a value of 49.7 is written as 50.
  const float whole[] = {p.tempa2, p.tempa3, p.tton, p.lat};
  for (int k = 0; k < 4; ++k) line(out, whole_value.format(text(41 + k), whole[k]));

  // The seasonal rows have twelve values of width 5, making 5 + 12 * 5 = 65 characters, whatever
  // the number of classes.
  table_row(out, p, title_at(p, 45), &ParamStore::diff, 12, 1, 5);
  table_row(out, p, title_at(p, 46), &ParamStore::hu, 12, 1, 5);
  table_row(out, p, title_at(p, 47), &ParamStore::pres, 12, 1, 5);

  line(out, p.par_heading_lines[2].view());
  if (s.iopt == 2) con.say("param 14");
  // One line per class with twelve F5.2 values. The month is the first index of h and the class
  // the second. Class 1 takes its label from entry 51, class 2 from entry 52, and so on.
  for (int i = 1; i <= cc; ++i) row(out, title_at(p, 50 + i), 12, 5, 2, [&](int m) { return p.h(m, i); });
  line(out, p.par_heading_lines[3].view());
}

// ---------------------------------------------------------------------------
// Limit lines: label, then delta, lower limit, upper limit and value of one
// class in E12.3 each.

struct LimitBlock {
  // A positive k takes the label from the title table, and literal is then ignored.
  int k;                    // title entry; 0: the literal label
  std::string_view literal;
  ClassTable dlt, low, hgh, value;
};
// Each block's last table is the same one the land-class rows print, so a value appears twice in
// the file, possibly with different precision: fpet is F10.2 in its row and E12.3 here. The blocks
// are written in this order, which is not the order of the rows.
constexpr LimitBlock kClassLimits[] = {
    {9, "", &ParamStore::akdlt, &ParamStore::aklow, &ParamStore::akhgh, &ParamStore::ak},
    {10, "", &ParamStore::akfsdlt, &ParamStore::akfslow, &ParamStore::akfshgh, &ParamStore::akfs},
    {8, "", &ParamStore::recdlt, &ParamStore::reclow, &ParamStore::rechgh, &ParamStore::rec},
    {18, "", &ParamStore::r3dlt, &ParamStore::r3low, &ParamStore::r3hgh, &ParamStore::r3},
    {34, "", &ParamStore::fpetdlt, &ParamStore::fpetlow, &ParamStore::fpethgh, &ParamStore::fpet},
    {35, "", &ParamStore::ftalldlt, &ParamStore::ftalllow, &ParamStore::ftallhgh, &ParamStore::ftall},
    {22, "", &ParamStore::fmdlt, &ParamStore::fmlow, &ParamStore::fmhgh, &ParamStore::fm},
    {23, "", &ParamStore::basdlt, &ParamStore::baslow, &ParamStore::bashgh, &ParamStore::base},
    {40, "", &ParamStore::subdlt, &ParamStore::sublow, &ParamStore::subhgh, &ParamStore::sublim_factor},
    {11, "", &ParamStore::retndlt, &ParamStore::retnlow, &ParamStore::retnhgh, &ParamStore::retn},
    {12, "", &ParamStore::ak2dlt, &ParamStore::ak2low, &ParamStore::ak2hgh, &ParamStore::ak2},
    {13, "", &ParamStore::ak2fsdlt, &ParamStore::ak2fslow, &ParamStore::ak2fshgh, &ParamStore::ak2fs},
};
// Written with p.nrvr_par classes, whereas the river rows at the top use s.nrvr. The last four
// blocks carry literal labels, independent of what the title table holds.
constexpr LimitBlock kRiverLimits[] = {
    {14, "", &ParamStore::flzdlt, &ParamStore::flzlow, &ParamStore::flzhgh, &ParamStore::flz_o},
    {15, "", &ParamStore::pwrdlt, &ParamStore::pwrlow, &ParamStore::pwrhgh, &ParamStore::pwr_o},
    {0, "r2n", &ParamStore::r2ndlt, &ParamStore::r2nlow, &ParamStore::r2nhgh, &ParamStore::r2n_o},
    {0, "theta", &ParamStore::thetadlt, &ParamStore::thetalow, &ParamStore::thetahgh, &ParamStore::theta_o},
    {0, "kcond", &ParamStore::kconddlt, &ParamStore::kcondlow, &ParamStore::kcondhgh, &ParamStore::kcond_o},
    {0, "rlake", &ParamStore::rlakedlt, &ParamStore::rlakelow, &ParamStore::rlakehgh, &ParamStore::rlake_o},
};

void put_label(std::string& out, const ParamStore& p, const LimitBlock& b) {
  if (b.k > 0)
    put_entry(out, title_at(p, b.k));
  else
    put_keyword(out, b.literal, 5);
}

// The four fields follow the five-character label, so a limit line is 5 + 4 * 12 = 53 characters
// long. The argument order is the column order.
void put_limits(std::string& out, float dlt, float low, float hgh, float value) {
  for (const float v : {dlt, low, hgh, value}) recio::put_e(out, v, 12, 3);
  out += '\n';
}

// Blocks of `count` lines each, one line per class.
void limit_blocks(std::string& out, const ParamStore& p, std::span<const LimitBlock> blocks, int count) {
  for (const LimitBlock& b : blocks) {
    for (int i = 1; i <= count; ++i) {
      put_label(out, p, b);
      put_limits(out, (p.*b.dlt)(at(i)), (p.*b.low)(at(i)), (p.*b.hgh)(at(i)), (p.*b.value)(at(i)));
    }
  }
}

void limits(std::string& out, const Store& s) {
  const ParamStore& p = s.par;
  limit_blocks(out, p, kClassLimits, s.classcount);
  limit_blocks(out, p, kRiverLimits, p.nrvr_par);
  // For parameters with a single value for the whole basin: one limit line each, after the blocks
  // that run over classes.
  const auto global = [&](std::string_view label, float dlt, float low, float hgh, float value) {
    put_keyword(out, label, 5);
    put_limits(out, dlt, low, hgh, value);
  };
  global("a5", p.a5dlt, p.a5low, p.a5hgh, p.a5);
  global("fmadj", p.fmadjustdlt, p.fmadjustlow, p.fmadjusthgh, p.fmadjust);
  global("fmlow", p.fmalowdlt, p.fmalowlow, p.fmalowhgh, p.fmalow);
  global("fmhgh", p.fmahighdlt, p.fmahighlow, p.fmahighhgh, p.fmahigh);
  global("gladj", p.gladjustdlt, p.gladjustlow, p.gladjusthgh, p.gladjust);
}

// ---------------------------------------------------------------------------

void check_tables(const Store& s) {
  const ParamStore& p = s.par;
  const auto need = [](std::string_view table, std::size_t have, std::int32_t count) {
    parwrite::need_entries(kWriter, table, have, count);
  };
  const std::int32_t cc = s.classcount;
  need("rivtype", s.rivtype.size(), s.nrvr);
  const auto entry = [](std::string_view what, int k) { return std::string(what) + " of label entry " + std::to_string(k); };
  for (const RiverRow& r : kRiverRows) need(entry("values", r.k), (p.*r.table).size(), s.nrvr);
  need("nclass", p.nclass.size(), cc);
  for (const auto rows : {std::span<const ClassRow>(kSoilRows), std::span<const ClassRow>(kMeltRows),
                          std::span<const ClassRow>(kSurfaceRows)})
    for (const ClassRow& r : rows) need(entry("values", r.k), (p.*r.table).size(), cc);
  need("chnl", p.chnl.size(), 5);
  need("diff", p.diff.size(), 12);
  need("hu", p.hu.size(), 12);
  need("pres", p.pres.size(), 12);
  // The two extents of h are checked separately: twelve for the first index, the class count for
  // the second.
  need("h (months)", static_cast<std::size_t>(p.h.extent1()), 12);
  need("h", static_cast<std::size_t>(p.h.extent2()), cc);
  const auto limit_tables = [&](std::span<const LimitBlock> blocks, std::int32_t count) {
    for (const LimitBlock& b : blocks) {
      const std::string what = b.k > 0 ? entry("limits", b.k) : "limits of " + std::string(b.literal);
      // The value table is included although the row lists cover many of them already: for river
      // blocks the count here is nrvr_par, which can differ from the nrvr used above.
      for (const ClassTable t : {b.dlt, b.low, b.hgh, b.value}) need(what, (p.*t).size(), count);
    }
  };
  limit_tables(kClassLimits, cc);
  limit_tables(kRiverLimits, p.nrvr_par);
}

// Connects the file this call writes to `unit`, if any.
void open_file(const Store& s, recio::Console& con, recio::Channels& ch, int unit, int flag) {
  // A program name starting with "zal" selects new.par whatever flag says. For other names, flag 1
  // selects basin/new.par, and any other flag opens nothing, leaving the unit as the caller set it
  // up.
  if (s.program_name.view().substr(0, 3) == "zal") {
    if (ch.open_write(unit, "new.par")) return;
    con.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(unit));
    con.say();
    recio::stop_because(ch.unopened("parameter file new.par could not be opened for writing"),
                        " Program aborted in write_par @ ~104");
  }
  if (flag != 1) return;
  if (ch.open_write(unit, "basin/new.par")) return;
  con.say(" Error opening basin/new.par file");
  con.say(FreeLine() << "on unit=" << static_cast<std::int32_t>(unit));
  con.say();
  recio::stop_because(ch.unopened("parameter file basin/new.par could not be opened for writing"),
                      " Program aborted in write_par @ ~111");
}

}  // namespace

// Settles the store, checks it, then builds the text in three parts and writes it to the unit. The
// store is changed for good: itype, the labels and comments, and, outside the run log,
// par_version. itype is derived first because the switch lines print it.
void write_par(Store& s, recio::Console& con, recio::Channels& ch, int unit, int flag) {
  ParamStore& p = s.par;
  p.itype = parwrite::itype_of(p.itype_real, kWriter);
  check_tables(s);
  // On the run-log unit the same text is written as an echo: no file is opened, the unit is not
  // closed, and par_version keeps the value it had in the store.
  const bool echo = unit == parwrite::kRunLog;
  if (echo) {
    parwrite::echo_heading(s, ch);
  } else {
    // Must precede head_and_rivers, which prints the version on the line after the time and date.
    p.par_version = 9.5f;
    open_file(s, con, ch, unit, flag);
  }
  set_labels(p);

  std::string out;
  head_and_rivers(out, s);
  land_classes(out, s, con);
  limits(out, s);
  if (echo) {
    // Two empty lines set the echo off from whatever is logged next.
    out += "\n\n";
    ch.write_raw(unit, out);
    return;
  }
  ch.write_raw(unit, out);
  // A write that failed shows at the close: stop before the "written" line.
  ch.close(unit);
  con.say(" new.par file written");
  if (s.iopt == 2) con.say("param before return @ 9989");
}

}  // namespace zal
