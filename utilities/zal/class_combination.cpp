#include "class_combination.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/input_file.hpp"
#include "io/shown_text.hpp"
#include "read_status.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

constexpr char kCsv[] = "class_combine.csv";
constexpr char kTxt[] = "class_combine.txt";

// One data line of the table that was read well.
struct TableLine {
  std::int32_t old_class = 0;  // 0 or below: the line only names its new class
  std::int32_t new_class = 0;
  Text20 name;
  std::size_t line = 0;  // line number in the file, for messages
};

struct Table {
  const char* file = "";
  std::vector<TableLine> lines;
  std::int32_t new_class_count = 0;
};

void log(Run& run, const FreeLine& line) { run.ch.write(channel::run_log, line.str()); }

// One line of a table read as a record of its own: a read never runs on into
// the next line. A line that ends, or whose values a "/" ends, before its last
// item lacks an item: the result then has status end, and `item` is the first
// item left without a value.
recio::ReadResult read_record(std::string_view line, std::size_t line_no,
                              std::initializer_list<recio::Target> targets) {
  recio::ReadResult r = recio::read_list(line, targets);
  if (r.slash) r.status = recio::Status::end;
  r.line = line_no;
  return r;
}

// "class_combine.csv line 3: expected a whole number, found "x"".
std::string read_fault(const char* file, const recio::ReadResult& r) {
  std::string s = std::string(file) + " line " + std::to_string(r.line) + ": " + std::string(r.reason());
  if (!r.token.empty()) s += ", found \"" + recio::shown_text(r.token) + "\"";
  return s;
}

// Why a record failed: its read fault, or the item it lacks ("class_combine.txt
// line 2: the line ends before the class name; each data line holds the old
// class, the new class, the class name").
std::string why(const char* file, const recio::ReadResult& r, std::string_view record,
                std::initializer_list<const char*> items) {
  if (r.status != recio::Status::end) return read_fault(file, r);
  std::string s = std::string(file) + " line " + std::to_string(r.line) + ": ";
  s += r.slash ? "a \"/\" ends the values before " : "the line ends before ";
  s += items.begin()[r.item - 1];
  s += "; " + std::string(record) + " holds ";
  for (std::size_t k = 0; k < items.size(); ++k) s += (k > 0 ? ", " : "") + std::string(items.begin()[k]);
  return s;
}

// Reads the next data line of a table into `targets`: blank lines are passed
// over, and a line that lacks an item stops the run. Empty at the end of the
// file.
std::optional<recio::ReadResult> read_data_line(recio::LineSource& src, const char* file,
                                                std::initializer_list<recio::Target> targets,
                                                std::initializer_list<const char*> items) {
  for (;;) {
    const auto line = src.next();
    if (!line) return std::nullopt;
    if (line->find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const recio::ReadResult r = read_record(*line, src.line_no(), targets);
    if (r.status != recio::Status::end) return r;
    recio::stop(why(file, r, "each data line", items));
  }
}

// A class number written as a number that is not finite (nan, inf, 1e39).
bool not_finite_number(const std::string& token) {
  float value = 0.0f;
  const recio::ReadResult r = recio::read_list(token, {&value});
  return r.fault == recio::Fault::not_finite || r.fault == recio::Fault::real_overflow;
}

recio::LineSource open_table(Run& run, const char* file) {
  auto src = recio::LineSource::open(file);
  if (!src) {
    const int error = errno;
    recio::stop(recio::open_failure(file, std::string(file) + " exists but cannot be opened for reading", error));
  }
  run.ch.note_input(file);
  return std::move(*src);
}

// The table's class numbers must index the map's classes.
void check_line(const Table& t, const TableLine& l, std::int32_t map_classes) {
  const std::string at = std::string(t.file) + " line " + std::to_string(l.line) + ": ";
  if (l.old_class > map_classes)
    recio::stop(at + "old class " + std::to_string(l.old_class) + " is above the map file's class count " +
                std::to_string(map_classes));
  if (l.new_class < 1 || l.new_class > map_classes)
    recio::stop(at + "new class " + std::to_string(l.new_class) + " is outside 1.." + std::to_string(map_classes) +
                ", the map file's class count");
}

void count_line(Table& t, const TableLine& l, std::int32_t map_classes) {
  check_line(t, l, map_classes);
  t.new_class_count = std::max(t.new_class_count, l.new_class);
  t.lines.push_back(l);
}

void counted(Run& run, const Table& t) {
  Console& con = run.con;
  const auto count = static_cast<std::int32_t>(t.lines.size());
  con.say();
  con.say(std::string("In ") + t.file + ":");
  con.say(FreeLine() << "classes found =" << count << "new_class_count=" << t.new_class_count);
  con.say();
  if (count == 0) recio::stop(std::string(t.file) + " holds no data line that could be read: no classes to combine");
  for (const TableLine& l : t.lines)
    if (l.new_class > count + 1)
      recio::stop(std::string(t.file) + " line " + std::to_string(l.line) + ": new class " +
                  std::to_string(l.new_class) + " is above the number of data lines plus one (" +
                  std::to_string(count + 1) + ")");
}

Table read_version_2(Run& run, std::int32_t map_classes) {
  Console& con = run.con;
  Table t;
  t.file = kCsv;
  recio::LineSource src = open_table(run, kCsv);

  // Lines 1 and 2 are records of their own lines, as the data lines are.
  std::string label;
  std::int32_t version = 0;
  recio::ReadResult r = read_record(src.next().value_or(""), 1, {recio::Text{&label, 50}, &version});
  if (!r) {
    con.say("Error on first line of the class_combine.csv file");
    con.say(FreeLine() << "values found" << FixedText<50>(label) << version);
    const std::string reason = why(kCsv, r, "line 1", {"the label", "the version"});
    con.say(reason);
    recio::stop_because(reason, "Progran aborted in zal @ 1410");
  }
  std::string headings;
  r = read_record(src.next().value_or(""), 2, {recio::Text{&headings, 0}});
  if (!r) {
    con.say("Error on 2nd line of the class_combine.csv file");
    con.say(FreeLine() << "values found" << headings);
    const std::string reason = why(kCsv, r, "line 2", {"the column headings"});
    con.say(reason);
    recio::stop_because(reason, "Progran aborted in zal @ 1416");
  }
  if (version != 2)
    recio::stop(std::string(kCsv) + " line 1: version 2 expected after the label, found " + std::to_string(version));

  con.say();
  con.say("Version 2 of the class_combine file found");
  log(run, FreeLine() << "old_class  new_class (assigned)");
  for (;;) {
    std::string unused1, unused2, name;
    TableLine l;
    const auto line = read_data_line(src, kCsv,
                                     {recio::Text{&unused1, 0}, recio::Text{&unused2, 0}, &l.old_class,
                                      &l.new_class, recio::Text{&name, 20}},
                                     {"the first text", "the second text", "the old class", "the new class",
                                      "the class name"});
    if (!line) break;
    r = *line;
    if (!r) {
      con.say("Error in version 2 class_combine.csv file");
      con.say("Check there are no blanks in the names");
      con.say(FreeLine() << "Last looked at data line #" << static_cast<std::int32_t>(t.lines.size() + 1));
      const std::string reason = read_fault(kCsv, r);
      con.say(reason);
      con.say();
      recio::stop_because(reason, "ZAL.exe aborted at 1169");
    }
    l.name = name;
    l.line = src.line_no();
    log(run, FreeLine() << l.old_class << l.new_class);
    con.say(FreeLine() << l.old_class << l.new_class);
    count_line(t, l, map_classes);
  }
  counted(run, t);
  return t;
}

// A line that cannot be read is recorded in the run log and left out; one
// whose class number is no finite number, or whose quote is not closed on
// it, stops the run.
Table read_version_1(Run& run, std::int32_t map_classes) {
  Console& con = run.con;
  Table t;
  t.file = kTxt;
  recio::LineSource src = open_table(run, kTxt);

  con.say();
  con.say("Version 1 of the class_combine file found");
  log(run, FreeLine() << "old_class  new_class (assigned)");
  std::int32_t old_class = 0, new_class = 0;
  for (;;) {
    std::string name;
    const auto r = read_data_line(src, kTxt, {&old_class, &new_class, recio::Text{&name, 20}},
                                  {"the old class", "the new class", "the class name"});
    if (!r) break;
    if (!*r && (r->fault == recio::Fault::unclosed_quote || not_finite_number(r->token)))
      recio::stop(read_fault(kTxt, *r));
    log(run, FreeLine() << old_class << new_class);
    if (!*r) continue;
    TableLine l;
    l.old_class = old_class;
    l.new_class = new_class;
    l.name = name;
    l.line = src.line_no();
    count_line(t, l, map_classes);
  }
  counted(run, t);
  return t;
}

void warn_and_wait(Console& con) {
  con.say("please check this table carefully");
  con.say("Make sure the numbers march up with the table in the ");
  con.say("class_combine.csv file");
  con.say("Warning: / are read as commas so change to _");
  con.say("********************************************");
  con.pause("waiting.....");
}

// Class planes to the run log, one row to a record in (999F5.0).
void echo_planes(Run& run, const Grid3<float>& grid, std::int32_t planes, const char* label, bool south_first) {
  const Store& s = run.s;
  const Layout row_layout("(" + std::to_string(std::max(999, s.xcount)) + "F5.0)");
  std::string out;
  for (std::int32_t k = 1; k <= planes; ++k) {
    out += (FreeLine() << label << k).str();
    out += '\n';
    const Grid<float>& plane = grid.plane_at(k);
    for (int step = 0; step < s.ycount; ++step) {
      const int row = south_first ? step + 1 : s.ycount - step;
      row_layout.write_row(out, std::span<const float>(plane.row_ptr(row), static_cast<std::size_t>(s.xcount)));
      run.ch.write_when_full(channel::run_log, out);
    }
  }
  run.ch.write_raw(channel::run_log, out);
}

void add_plane(Grid<float>& to, const Grid<float>& from, const Store& s) {
  for (int row = 1; row <= s.ycount; ++row) {
    float* t = to.row_ptr(row);
    const float* f = from.row_ptr(row);
    for (int col = 0; col < s.xcount; ++col) t[col] += f[col];
  }
}

// The accumulator holds the new classes 1 to new_class_count (and one plane
// more): a table costs memory by its new classes, however many lines it has.
// The lines are added in their order, so every sum comes out the same.
void apply(Run& run, const Table& t, bool csv) {
  Store& s = run.s;
  reallocate_aclass_comb(s, t.new_class_count + 1);

  log(run, FreeLine() << "   Classes read:");
  echo_planes(run, s.aclass_read, s.ntype + 1, "                            class no", true);
  log(run, FreeLine() << "There will be" << t.new_class_count << " classes in the shd file");

  for (const TableLine& l : t.lines) {
    s.class_name[static_cast<std::size_t>(l.new_class)] = l.name;
    if (csv) run.con.say(FreeLine() << l.old_class << l.new_class << l.name);
    if (l.old_class >= 1) add_plane(s.aclass_comb.plane_at(l.new_class), s.aclass_read.plane_at(l.old_class), s);
  }
  // The sums become the classes read, taken over rather than copied: the
  // accumulator's planes go with them, and so do the map's classes beyond the
  // new ones, which nothing reads again.
  for (std::int32_t k = 1; k <= t.new_class_count; ++k)
    s.aclass_read.plane_at(k) = std::move(s.aclass_comb.plane_at(k));
  for (std::int32_t k = t.new_class_count + 1; k <= s.aclass_read.planes(); ++k) s.aclass_read.plane_at(k).release();
  s.ntype = t.new_class_count - 1;

  run.ch.write(channel::run_log, "");
  log(run, FreeLine() << "New class count classes");
  echo_planes(run, s.aclass_read, t.new_class_count, "                         newclass no", false);
}

}  // namespace

void combine_classes(Run& run) {
  Store& s = run.s;
  const std::int32_t map_classes = s.ntype + 1;
  std::error_code ec;  // a link to nothing, or links in a loop: no table
  const bool csv = std::filesystem::exists(kCsv, ec);
  const bool txt = !csv && std::filesystem::exists(kTxt, ec);

  Table table;
  if (csv) table = read_version_2(run, map_classes);
  else if (txt) table = read_version_1(run, map_classes);
  warn_and_wait(run.con);
  if (csv || txt) apply(run, table, csv);

  run.con.say();
  run.con.say("End of map file reached and classes combined");
  run.con.say();
}

}  // namespace zal
