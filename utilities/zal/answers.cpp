// The set-up answers: read from zal_responses.txt when it holds a current
// file, otherwise asked on the console and written to a new zal_responses.txt
// so that the next run asks nothing.
#include "answers.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "io/channels.hpp"
#include "io/input_file.hpp"
#include "io/shown_text.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;
using recio::Target;
using recio::Text;

constexpr const char* kResponses = "zal_responses.txt";

bool file_exists(std::string_view name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

// The keys of the 14 records, in file order.
enum Record { kVersion, kMap, kPar, kInitial, kOutlets, kInlets, kSplit, kSplitType, kSlope, kAdjust, kNcaChoice,
              kNcaUse, kNcaClasses, kElevMeans, kRecordCount };
constexpr std::array<const char*, kRecordCount> kKeys = {
    "version_#",      "map_file_name",        "par_file_name",  "initial",
    "no_outlets_&_locations", "no_inlets_&_locations", "wetland_split_%", "split_type_1~2",
    "min_allowed_slope", "adjust_frac_y|n",   "nca_choice_1|2", "%_to_use(choice_1)",
    "nca_classes(1-3)(choice_2)", "create_max|mean.r2c_y~n"};

std::string_view key30(const char* key) {
  static thread_local FixedText<30> k;
  k = key;
  return k.view();
}

// A text after its key, left-justified in `width` columns (a30,aW); a longer
// one is written whole. A text the read path might not take back bare (a
// blank, comma, slash or apostrophe in it, or nothing at all: see
// recio::needs_quotes) is written quoted, and so is one that holds a control
// byte: a carriage return that ends a long text would end its line, where
// the read path drops it, and the closing quote keeps it inside.
std::string text_record(const char* key, std::string_view text, std::size_t width) {
  const bool control = std::any_of(text.begin(), text.end(), recio::is_control_byte);
  std::string field = control || recio::needs_quotes(text) ? recio::quoted(text) : std::string(text);
  if (field.size() < width) field.resize(width, ' ');
  return Layout("(a30,a)").format(key30(key), field);
}

// True when `record`, read as the read path reads it (the key as its first
// word, then the value in free format), gives `value` back.
template <class T>
bool reads_back(std::string_view record, const char* key, T value) {
  const std::size_t end = record.find_first_of(" \t,");
  if (end == std::string_view::npos || record.substr(0, end) != key) return false;
  T back{};
  return recio::read_list(record.substr(end), {&back}) && back == value;
}

// A real in (a30,f12.7). A value that would not read back the same (asterisks
// when it is too wide, or digits past the seventh decimal lost: a split of
// 4e-08 would come back as 0) is written with the digits it needs,
// right-justified in the same 12 columns or longer.
std::string real_record(const char* key, float value) {
  std::string record = Layout("(a30,f12.7)").format(key30(key), value);
  if (reads_back(record, key, value)) return record;
  std::string text = recio::real_text(value);
  if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
  return Layout("(a30,a)").format(key30(key), text);
}

// A count in (a26,i5); one that would not read back (asterisks, or five
// digits against a key of 26 characters) widens its field to keep a blank
// before it.
std::string count_record(const char* key, std::int32_t value) {
  std::string record = Layout("(a26,i5)").format(key30(key), value);
  if (reads_back(record, key, value)) return record;
  const std::string width = std::to_string(std::to_string(value).size() + 1);
  return Layout("(a26,i" + width + ")").format(key30(key), value);
}

// A count and its ranks in fields of 8 columns, (a23,<n+1>i8). A rank of 8 or
// more digits would fill its field and run into the value before it, so the
// fields widen to keep one blank before every value.
std::string list_record(const char* key, const std::vector<std::int32_t>& values) {
  int width = 8;
  for (const std::int32_t value : values) width = std::max(width, static_cast<int>(std::to_string(value).size()) + 1);
  std::vector<recio::Value> fields{key30(key)};
  fields.insert(fields.end(), values.begin(), values.end());
  const Layout list("(a23,<>i" + std::to_string(width) + ")");
  return list.lines(fields, std::array{static_cast<int>(values.size())}).front();
}

// The 14 records of the responses file. `split_key` names record 8 (the
// console echo of the read path shows "split_type_1|2").
std::vector<std::string> responses_records(const Run& run, const char* split_key) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  std::vector<std::string> r;
  r.push_back(count_record(kKeys[kVersion], 4));
  r.push_back(text_record(kKeys[kMap], v.fn1.trimmed(), 40));
  // Any parameter-file name that begins with "n" is taken as none; the read
  // path knows none only as "na".
  r.push_back(text_record(kKeys[kPar], s.fln[2][0] == 'n' ? "na" : s.fln[2].trimmed(), 40));
  r.push_back(text_record(kKeys[kInitial], s.grid_header.written_by.trimmed(), 40));

  std::vector<std::int32_t> outlets{v.no_outlets};
  for (int i = 1; i <= v.no_outlets; ++i) outlets.push_back(s.lastgrid(static_cast<std::size_t>(i)));
  r.push_back(list_record(kKeys[kOutlets], outlets));
  std::vector<std::int32_t> inlets{v.no_inlets};
  for (int i = 0; i < v.no_inlets; ++i) inlets.push_back(s.inletgrid[static_cast<std::size_t>(i)]);
  r.push_back(list_record(kKeys[kInlets], inlets));

  const auto letter = [](const char* key, const char& c) { return text_record(key, std::string_view(&c, 1), 1); };
  // An option never asked (no wetland split) is stored as the default "2".
  const char split_type = s.split_type == ' ' ? '2' : s.split_type;
  r.push_back(real_record(kKeys[kSplit], v.split));
  r.push_back(letter(split_key, split_type));
  r.push_back(real_record(kKeys[kSlope], v.slopemin));
  r.push_back(letter(kKeys[kAdjust], s.adjust_frac));
  r.push_back(count_record(kKeys[kNcaChoice], v.nca_choice));
  r.push_back(real_record(kKeys[kNcaUse], v.nca_use));
  r.push_back(count_record(kKeys[kNcaClasses], v.nca_classcount));
  r.push_back(letter(kKeys[kElevMeans], s.create_elev_means));
  return r;
}

void say_records(Console& con, const std::vector<std::string>& records) {
  for (const std::string& rec : records) con.raw(rec);
}

void say_lines(Console& con, std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) {
    if (l.empty())
      con.say();
    else
      con.say(l);
  }
}

// A file name read as empty stops the run: nothing was given, "''", or a bare
// name that starts with "/" (a slash that starts a word ends the free-format
// values before it: an absolute path must be quoted). `what` names the name
// and where it was read; `example` is a quoted name that reads whole.
void check_not_empty(std::string_view name, const std::string& what, std::string_view example) {
  if (!recio::trim_right(name).empty()) return;
  recio::stop(what + " is empty; a name holding \"/\" is written in quotes, as " + std::string(example));
}
constexpr std::string_view kMapExample = "'/home/me/basin.map'";
constexpr std::string_view kParExample = "'/home/me/basin.csv' (or na for none)";

// The counts index fixed tables: 100 outlets, 2 inlets, 3 split classes; the
// nca share is a percentage. A value read from the responses file is named by
// `where`, its file and line.
void check_outlet_count(std::int32_t n, const std::string& where = {}) {
  if (n < 0 || n > 100)
    recio::stop(where + "The number of outlets must be 0 to 100; found " + std::to_string(n) + ". Program aborted");
}
void check_inlet_count(std::int32_t n, const std::string& where = {}) {
  if (n < 0 || n > 2)
    recio::stop(where + "The number of inlets must be 0 to 2; found " + std::to_string(n) + ". Program aborted");
}

void check_nca_use(float nca_use, const std::string& where = {}) {
  const std::string why =
      where + "The percentage of the nca to use must be 0 to 100; found " + recio::real_text(nca_use);
  if (nca_use > 100.0f) recio::stop_because(why, "Program aborted @49");
  if (nca_use < 0.0f) recio::stop_because(why, "Program aborted @ 50");
}

void check_nca_classcount(Console& con, std::int32_t n, const std::string& where = {}) {
  const std::string why = where + "The number of classes to split must be 0 to 3; found " + std::to_string(n);
  if (n >= 4) {
    con.say();
    con.say("WHOAH!!!!");
    con.say("3 is the maximum allowed");
    recio::stop_because(why, "Program aborted at 920");
  }
  if (n < 0) recio::stop(why + ". Program aborted");
}

// An option other than "1" or "2" falls back to "2" after a note and a pause.
void check_split_type(Store& s, Console& con) {
  if (s.split_type == '1' || s.split_type == '2') return;
  con.say("invaled answer");
  con.say("default =2 assumed");
  s.split_type = '2';
  con.say("Please edit zal_response.txt to correct this");
  con.pause("Hit enter to continue with this entry");
}

// The non-contributing settings that follow from the answers.
void derive_nca(Run& run) {
  Store& s = run.s;
  s.fln_at(200) = "nca.r2s";
  if (file_exists("nca.r2s") && s.adjust_frac == 'y') {
    s.nca_frac = 1.0f;
    if (run.v.nca_choice == 1) {
      s.nca_frac = run.v.nca_use / 100.0f;
      s.nca_use_frac = true;
    }
  }
}

// ---------------------------------------------------------------- read path

bool is_record_key(std::string_view word) {
  return std::find(kKeys.begin(), kKeys.end(), word) != kKeys.end();
}

class ResponsesFile {
 public:
  // Keeps the first line of each record key, and no other line.
  explicit ResponsesFile(recio::LineSource& src) {
    while (const std::optional<std::string_view> line = src.next()) {
      const std::size_t start = line->find_first_not_of(" \t");
      if (start == std::string_view::npos) continue;
      const std::size_t stop = line->find_first_of(" \t,", start);
      const std::string_view key = line->substr(start, stop == std::string_view::npos ? line->size() - start : stop - start);
      if (!is_record_key(key)) continue;
      const auto [it, added] = lines_.try_emplace(std::string(key));
      if (added) it->second = {src.line_no(), std::string(stop == std::string_view::npos ? "" : line->substr(stop))};
    }
  }

  // "zal_responses.txt line N: " for the record `key` (read before).
  std::string where(const char* key) const {
    auto it = lines_.find(key);
    return std::string(kResponses) + " line " + std::to_string(it == lines_.end() ? 0 : it->second.line_no) + ": ";
  }

  // Reads the values of the record `key` into `targets`; a missing record or
  // value stops the run with the line and what was expected there.
  void read(const char* key, std::span<const Target> targets, std::string_view expected) const {
    auto it = lines_.find(key);
    if (it == lines_.end())
      recio::stop(std::string(kResponses) + ": no record \"" + key + "\" (expected " + std::string(expected) +
                  "); edit or delete the file and run again");
    const recio::ReadResult r = recio::read_list(it->second.rest, targets);
    if (r.fault == recio::Fault::unclosed_quote) recio::stop(where(key) + recio::unclosed_quote(expected));
    if (!r) {
      std::string text = std::string(kResponses) + " line " + std::to_string(it->second.line_no) + ": expected " +
                         std::string(expected) + " after \"" + key + "\"" +
                         (r.token.empty() ? std::string(", found nothing")
                                          : ", found \"" + recio::shown_text(r.token) + "\"");
      // A word that looks like a number but is none says why.
      if (r.fault == recio::Fault::not_finite || r.fault == recio::Fault::real_overflow)
        text += " (" + std::string(r.reason()) + ")";
      recio::stop(text);
    }
  }

 private:
  struct Line {
    std::size_t line_no;
    std::string rest;
  };
  std::unordered_map<std::string, Line> lines_;
};

void read_responses(Run& run, const ResponsesFile& file) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;

  file.read(kKeys[kVersion], std::array<Target, 1>{&v.version_no}, "the file version");

  std::string name;
  file.read(kKeys[kMap], std::array<Target, 1>{Text{&name, 0, true}}, "the map file name");
  check_not_empty(name, file.where(kKeys[kMap]) + "the map file name", kMapExample);
  v.fn1 = name;
  if (const std::string map(v.fn1.trimmed()); recio::no_such_file(map) || recio::not_regular_file(map)) {
    con.say("file:" + std::string(v.fn1.view().substr(0, 60)));
    con.say("not found - please check name");
    recio::stop_because(
        file.where(kKeys[kMap]) + recio::open_failure(map, "the map file " + recio::shown_text(map) + " is not found"),
        "Program aborted @ 212");
  }

  name.clear();
  file.read(kKeys[kPar], std::array<Target, 1>{Text{&name, 0, true}}, "the parameter file name or na");
  check_not_empty(name, file.where(kKeys[kPar]) + "the parameter file name", kParExample);
  s.fln_at(2) = name;
  if (const std::string par(s.fln_at(2).trimmed());
      s.fln_at(2).view().substr(0, 3) != "na " && (recio::no_such_file(par) || recio::not_regular_file(par))) {
    con.say("file not found - please check name");
    recio::stop_because(file.where(kKeys[kPar]) +
                            recio::open_failure(par, "the parameter file " + recio::shown_text(par) +
                                                         " is not found; give the name of a file, or na for none"),
                        "Program aborted @ 220");
  }

  std::string initials;
  file.read(kKeys[kInitial], std::array<Target, 1>{Text{&initials, 40}}, "your name or initials");
  s.grid_header.written_by = initials;

  // Outlets and inlets: the count first, then that many ranks on the same line.
  std::array<std::int32_t, 101> list{};
  file.read(kKeys[kOutlets], std::array<Target, 1>{&v.no_outlets}, "the number of outlets");
  check_outlet_count(v.no_outlets, file.where(kKeys[kOutlets]));
  std::vector<Target> targets{&list[0]};
  for (int i = 1; i <= v.no_outlets; ++i) targets.emplace_back(&s.lastgrid(static_cast<std::size_t>(i)));
  file.read(kKeys[kOutlets], targets, "the number of outlets and that many outlet ranks");
  if (v.no_outlets == 0) s.lastgrid(1) = 0;

  file.read(kKeys[kInlets], std::array<Target, 1>{&v.no_inlets}, "the number of inlets");
  check_inlet_count(v.no_inlets, file.where(kKeys[kInlets]));
  targets.assign({&list[0]});
  for (int i = 0; i < v.no_inlets; ++i) targets.emplace_back(&s.inletgrid[static_cast<std::size_t>(i)]);
  file.read(kKeys[kInlets], targets, "the number of inlets and that many inlet ranks");

  std::string letter;
  auto read_letter = [&](int record, char& target, std::string_view expected) {
    letter.clear();
    file.read(kKeys[record], std::array<Target, 1>{Text{&letter, 1}}, expected);
    target = letter.empty() ? ' ' : letter[0];
  };
  file.read(kKeys[kSplit], std::array<Target, 1>{&v.split}, "the wetland split in percent");
  read_letter(kSplitType, s.split_type, "the split option 1 or 2");
  file.read(kKeys[kSlope], std::array<Target, 1>{&v.slopemin}, "the minimum slope");
  read_letter(kAdjust, s.adjust_frac, "y or n");
  file.read(kKeys[kNcaChoice], std::array<Target, 1>{&v.nca_choice}, "the choice 1 or 2");
  file.read(kKeys[kNcaUse], std::array<Target, 1>{&v.nca_use}, "a percentage");
  file.read(kKeys[kNcaClasses], std::array<Target, 1>{&v.nca_classcount}, "the number of classes to split");
  read_letter(kElevMeans, s.create_elev_means, "y or n");

  // The stored answers pass the checks the questions make.
  if (v.split > 0.0f) check_split_type(s, con);
  if (s.adjust_frac == 'y' && v.nca_choice == 1) check_nca_use(v.nca_use, file.where(kKeys[kNcaUse]));
  if (s.adjust_frac == 'y' && v.nca_choice == 2)
    check_nca_classcount(con, v.nca_classcount, file.where(kKeys[kNcaClasses]));

  derive_nca(run);

  con.say();
  say_records(con, responses_records(run, "split_type_1|2"));
  say_lines(con, {"", "If these values are ok", "please hit enter to continue",
                  "If not, hit ctrl_C & edit or delete zal_responses.txt", "and relaunch this program.", ""});
  con.pause("Waiting .............");
}

// ------------------------------------------------------------- question path

template <class T>
void ask_one(Console& con, std::string_view what, T& value) {
  con.ask(what, std::array<Target, 1>{&value});
}

void ask_text(Console& con, std::string_view what, std::string& value, std::size_t width) {
  value.clear();
  con.ask(what, std::array<Target, 1>{Text{&value, width}});
}

// A file name, whole however long; one read as empty stops the run.
void ask_name(Console& con, const std::string& what, std::string& value, std::string_view example) {
  value.clear();
  const recio::ReadResult r = con.ask(what, std::array<Target, 1>{Text{&value, 0, true}});
  check_not_empty(value, what + " on standard input line " + std::to_string(r.line), example);
}

char ask_letter(Console& con, std::string_view what) {
  std::string a;
  ask_text(con, what, a, 1);
  return a.empty() ? ' ' : a[0];
}

void ask_nca(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;
  say_lines(con, {"Do you want to incorporate", "non-contributing areas (nca)   y/n?",
                  "To incorporate nca`s an nca.r2s file is required", ""});
  s.adjust_frac = ask_letter(con, "the non-contributing areas question (y/n)");

  s.fln_at(200) = "nca.r2s";
  if (file_exists("nca.r2s") && s.adjust_frac == 'y') {
    s.nca_frac = 1.0f;
    say_lines(con, {"", "nca.r2s file found", "You have 2 choices for using the non contr. area",
                    "1. simply reduce the value of frac for each cell", "   by it`s % non-contributing",
                    "   No extra classes.", "   nca(s) is (are) eliminated from the modelling", "OR",
                    "2. divide up to 3 land cover classes into contr.", "   and non-contr. using the % non-contr.",
                    "   These will be additional classes which need to be",
                    "   accounted for in the par file. Thus these nca`s",
                    "   can be made to contribute during very wet years", "",
                    "Continue with adjustment of frac?", "1 = choice # 1", "2 = choice # 2"});
    ask_one(con, "the non-contributing area choice (1 or 2)", v.nca_choice);
    v.nca_classcount = 0;
    v.nca_use = 0.0f;
    if (v.nca_choice == 1) {
      con.say("What % of the nca would you like to use?");
      con.say("acceptable range 0%-100%");
      ask_one(con, "the percentage of the nca to use", v.nca_use);
      check_nca_use(v.nca_use);
      s.nca_frac = v.nca_use / 100.0f;
      s.nca_use_frac = true;
    } else if (v.nca_choice == 2) {
      say_lines(con, {"Would you like to split any classes into ", "contributing and non-contributing?",
                      "You can only split the first `n` classes", "in the shd file (not the map file)",
                      "e.g. if crops & grass are the first 2", "you can split these by answering 2",
                      "If you want to split only the first one", "enter 1  -  for no split, enter 0",
                      "3 is the maximum", "How many?"});
      ask_one(con, "the number of classes to split", v.nca_classcount);
      check_nca_classcount(con, v.nca_classcount);
      con.say(FreeLine() << "You have elected to split" << v.nca_classcount << " land cover classes");
      con.say();
    }
    return;
  }
  if (s.adjust_frac == 'y') say_lines(con, {"", "WARNING:", "nca.2rs file not found", ""});
  v.nca_choice = 0;
  v.nca_classcount = 0;
  v.nca_use = 0.0f;
  say_lines(con, {"non-contributing areas will not be incorporated", "in the shed file", ""});
}

// The map and the parameter file named in the answers are inputs of the run
// from here on, before they are read: the responses file written next, an
// output like any other, may be neither of them.
void note_named_inputs(Run& run) {
  run.ch.note_input(std::string(run.v.fn1.trimmed()));
  if (run.s.fln_at(2)[0] != 'n') run.ch.note_input(std::string(run.s.fln_at(2).trimmed()));
}

void ask_questions(Run& run, bool old_file) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;

  // Q0: make sure the file can be created, without touching an old one yet.
  if (old_file) con.say("Old format zal_responses.txt file found");
  con.say("Please create a new file by answering the following:");
  const recio::WriteCheck check = recio::check_writable(kResponses);
  if (check.writable) {
    con.say("Opened zal_responses.txt");
    con.say();
  } else {
    con.say("Problem opening zal_responses.txt");
    con.say();
    recio::stop_because(recio::with_system_reason("zal_responses.txt could not be opened for writing", check.error),
                        "Program aborted in zal @ 247");
  }

  std::string text;
  con.say("Enter the basin (map) file name:");
  ask_name(con, "the map file name", text, kMapExample);
  v.fn1 = text;

  say_lines(con, {"Enter the parameter (par) file name ONLY", "if you need a zalm_par.r2c file for DRELMOTH",
                  "other wise, enter:    na"});
  ask_name(con, "the parameter file name", text, kParExample);
  s.fln_at(2) = text;
  con.say();

  con.say("Enter your name or initials");
  ask_text(con, "your name or initials", text, 40);
  s.grid_header.written_by = text;

  say_lines(con, {"Once you have a shd file for the whole domain", "you can extract sub-watersheds to run on their own",
                  "I.e. you can remove downstream grids from the modelling", "Load the shd file for the whole domain",
                  "into a grid viewer and note the rank(s)", "of the location(s) where you would like an outlet -",
                  "normally at streamflow locations but not necessarily so", "Enter the number of sub-watersheds",
                  "(to NOT remove downstream gridsenter 0)"});
  ask_one(con, "the number of sub-watersheds", v.no_outlets);
  check_outlet_count(v.no_outlets);
  con.say();

  say_lines(con, {"Enter the outlet grid rank(s) you would ", "like included in the simulation",
                  "These should NOT be the receiving grids!!!!", ""});
  con.say(FreeLine() << "Please enter the rank of" << v.no_outlets << " outlet(s):");
  say_lines(con, {"", "example:  1482", "example:  1043", "example:  1899", ""});
  for (std::int32_t i = 1; i <= v.no_outlets; ++i) {
    con.say(FreeLine() << "enter outlet grid #" << i);
    ask_one(con, "outlet grid #" + std::to_string(i), s.lastgrid(static_cast<std::size_t>(i)));
  }
  if (v.no_outlets == 0) s.lastgrid(1) = 0;

  say_lines(con, {"Similarly,", "Upstream watersheds can be removed from the modelling",
                  "Enter the number of inlet grids", "To use the all upstream watershes enter 0",
                  "OR enter the no of grids where upstream area is NOT", "to be modelled:"});
  ask_one(con, "the number of inlet grids", v.no_inlets);
  check_inlet_count(v.no_inlets);
  say_lines(con, {"", "Enter the inlet grid rank(s) you would ", "like to use for the simulation",
                  "These would normally be streamgage locations", "where you could add inflow to be routed downstream",
                  "using either the str or div files", ""});
  con.say(FreeLine() << "Please enter the rank of" << v.no_inlets << " inlet(s) ");
  say_lines(con, {"", " example:   482", " example:    43", " example:    99", ""});
  for (std::int32_t i = 1; i <= v.no_inlets; ++i) {
    con.say(FreeLine() << "enter inlet grid #" << i);
    ask_one(con, "inlet grid #" + std::to_string(i), s.inletgrid[static_cast<std::size_t>(i - 1)]);
  }
  con.say();

  say_lines(con, {"Enter the split: % of wetland coupled to channel", "only if you have two identical sets of wetland ",
                  "land cover grids as the 2 classes before the ", "water class in the land use section of the map file",
                  "Enter 0 if you have just 1 block of wetland cover", "", "Split = ?"});
  ask_one(con, "the wetland split", v.split);
  if (v.split > 0.0f) {
    say_lines(con, {"", "NEW  June 22/11", "Wetland split options:", "Option 1: Old way - split % of wetland - 1% minimum",
                    "Option 2: New way - split % =  max % wetland coupled",
                    "                  - wetland >  split % not coupled",
                    "                  - wetland <= split % all coupled", "", "Enter 1 or 2"});
    s.split_type = ask_letter(con, "the wetland split option (1 or 2)");
    con.say("You have entered " + std::string(1, s.split_type));
    check_split_type(s, con);
  }

  say_lines(con, {"", " Often DEM have flat spots filled and you end up with", " unwanted flat spots in your river profile",
                  " It causes severe flattening of the hydrographs", " Enter the minimum allowable river slope",
                  " that you have in your sustem - e.g. 0.0001", " Min accepted value = 0.0000001",
                  " Max value accepted is 1.0 (45 degrees!)", ""});
  ask_one(con, "the minimum allowable river slope", v.slopemin);

  ask_nca(run);

  say_lines(con, {"Do you want to create  new", "elev_means.r2c & elev_max.r2c files   y/n?",
                  "To create these files, a dem.2rs file is required", "which can be created in GK by saving the dem",
                  "as an r2s file", ""});
  s.create_elev_means = ask_letter(con, "the elevation grids question (y/n)");
  if (file_exists("dem.r2s"))
    say_lines(con, {"", "A DEM file has been found", "so mean grid elevations will be calculated",
                    "and written to a files: elev_means.r2c", "These mean elevations will be used for lapse rate",
                    "adjustments to temperature & precip if left in", "the basin directory", ""});

  const std::vector<std::string> records = responses_records(run, kKeys[kSplitType]);
  say_lines(con, {"", "A new (Ver. 4) zal_resonse.txt file will be created", "Any old file will be overwritted with:", ""});
  say_records(con, records);
  con.say();

  // A file the check found new is about to be made: the old check made it
  // empty, so this warning and its pause came on every run that got here.
  if (!check.existed || file_exists(kResponses)) {
    say_lines(con, {"", "If you wish to keep the existing zal_responses.txt,", "file, please move it now"});
    con.pause(" Waiting  .......  hit return to continue");
  }

  note_named_inputs(run);
  if (!run.ch.open_write(channel::short_lived, kResponses)) {
    con.say("Problems opening zal_responses.txt");
    con.say("Please ensure the file is not already open");
    run.ch.tell_unopened(std::string(kResponses) + " could not be opened for writing");
    con.pause("hit enter to continue - look for fort.99");
  }
  for (const std::string& rec : records) run.ch.write(channel::short_lived, rec);
  run.ch.close(channel::short_lived);
  con.say();
  con.say("New zal_response.txt file written");
}

// The records of zal_responses.txt when its first word in free format (blank
// lines before it are passed over) says it holds them; empty when not. A file
// that cannot be read, or whose first word opens a quote that its line does
// not close, stops the run.
std::optional<ResponsesFile> read_current_file() {
  std::optional<recio::LineSource> lines = recio::LineSource::open(kResponses);
  if (!lines) {
    const int error = errno;
    recio::stop(recio::open_failure(kResponses, std::string("cannot read ") + kResponses, error));
  }
  recio::ListReader reader(*lines);
  std::string word;
  const recio::ReadResult r = reader.read({Text{&word, 80}});
  if (r.fault == recio::Fault::unclosed_quote)
    recio::stop(std::string(kResponses) + " line " + std::to_string(r.line) + ": " +
                recio::unclosed_quote("its first word"));
  if (!r || word.substr(0, 9) != "version_#") return std::nullopt;
  lines->rewind();
  return ResponsesFile(*lines);
}

}  // namespace

void read_answers(Run& run) {
  Console& con = run.con;
  // A name that leads to no regular file is there too: its open refuses it.
  // One that may lead to a file but cannot be followed (a folder on the way
  // that may not be entered, links in a loop) is not taken for absent: the
  // run stops at once, before any question, with the system's reason.
  struct stat st{};
  const bool found = ::stat(kResponses, &st) == 0;
  if (!found && errno != ENOENT && errno != ENOTDIR) {
    const int error = errno;
    recio::stop(recio::open_failure(kResponses, std::string("cannot read ") + kResponses, error));
  }
  if (found) {
    con.say("Found zal_responses.txt");
    if (const std::optional<ResponsesFile> file = read_current_file()) {
      // Read for its answers, it is an input like the map: no output may
      // replace it. (One read only to learn that the questions must be
      // asked is replaced by the answers, as the questions say.)
      run.ch.note_input(kResponses);
      read_responses(run, *file);
      return;
    }
  } else {
    con.say("zal_responses.txt  NOT found");
  }
  ask_questions(run, found);
}

}  // namespace zal
