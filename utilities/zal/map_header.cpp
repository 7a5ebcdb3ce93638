// Opening the map file and the run's side files, telling the map file's kind
// (free format or fixed columns) and reading its keyword header.
#include "map_header.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "gridfiles/grid_counts.hpp"
#include "io/input_file.hpp"
#include "io/shown_text.hpp"
#include "map_file.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;
using recio::Target;
using recio::Text;

bool file_exists(std::string_view name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

void open_map_file(Run& run) {
  Console& con = run.con;
  const FileName& fn1 = run.v.fn1;
  const std::string name(fn1.trimmed());
  if (recio::no_such_file(name) || recio::not_regular_file(name)) {
    con.say("file " + std::string(fn1.view().substr(0, 40)) + " not found");
    con.say();
    recio::stop_because(recio::open_failure(name, "the map file " + recio::shown_text(name) + " is not found"),
                        "Program aborted in zal.exe @ 324");
  }
  if (!run.ch.open_read(channel::map_file, name)) {
    con.say(" Unable to open the file " + std::string(fn1.view()));
    con.say(" Are you in the proper directory?");
    con.say(" Did you enter the proper map file name?");
    con.say(" Does the file you named exist?");
    con.say();
    recio::stop_because(
        recio::open_failure(name, "map file " + recio::shown_text(name) + " could not be opened for reading",
                            run.ch.open_error()),
        " Program aborted");
  }
}

void open_parameter_file(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  if (s.fln_at(2)[0] == 'n') {
    con.say("zalm_par.r2c not wanted for drelmoth");
    s.par_wanted = 'n';
    return;
  }
  // Opened here only to see that it can be read: its reader opens it again.
  if (!recio::InputFile::open(std::string(s.fln_at(2).trimmed()))) {
    const int code = errno;
    con.say("Problems on unit 32");
    con.raw(Layout("(' Warning: Error opening or reading fln:',a30/' Probable cause: missing basin/zalm.par input file')")
                .format(s.fln_at(2).view().substr(0, 30)));
    con.say(FreeLine() << "iostat code =" << static_cast<std::int32_t>(code));
    const std::string name(s.fln_at(2).trimmed());
    recio::stop_because(
        recio::open_failure(name, "parameter file " + recio::shown_text(name) + " could not be opened for reading",
                            code),
        "program aborted in zal @ 139");
  }
  run.ch.note_input(std::string(s.fln_at(2).trimmed()));
  s.par_wanted = 'y';
}

// The stale outputs of older versions that a run removes, with their notes.
struct StaleOutput {
  const char* name;
  std::string_view note1;
  std::string_view note2;
};
constexpr StaleOutput kStaleMap{"new.map", "existing new.map file deleted", "replaced by new_format.map "};
constexpr StaleOutput kStaleShd{"new.shd", "existing new.txt file deleted", "replaced by new_format.map and old_format.map"};

// Stops the run before its first output when a stale output's name leads to
// a file this run has written (the responses file the questions wrote,
// through a link): no file of the run is ever removed as a stale output.
void refuse_removing_the_runs_own(Run& run) {
  for (const StaleOutput& stale : {kStaleMap, kStaleShd})
    if (file_exists(stale.name))
      run.ch.refuse_written(stale.name, "cannot delete " + std::string(stale.name) + ", an output of older versions");
}

// Removes a stale output of older versions, with a note and a pause. A file
// of that name that this run reads (the map or the parameter file) is no
// stale output: it stays.
void delete_stale(Run& run, const StaleOutput& stale) {
  Console& con = run.con;
  if (!file_exists(stale.name) || run.ch.is_input(stale.name)) return;
  std::error_code ec;
  std::filesystem::remove(stale.name, ec);
  con.say(stale.note1);
  con.say(stale.note2);
  con.say();
  con.pause("hit enter to continue");
}

void open_side_file(Run& run, int ch, const char* name, std::string_view problem,
                    recio::Placement placement = recio::Placement::when_complete) {
  if (run.ch.open_write(ch, name, placement)) return;
  run.con.say(problem);
  run.con.say(" Possible cause: file open or read only");
  run.con.say();
  recio::stop_because(run.ch.unopened(std::string(name) + " could not be opened for writing"), " Program ZAL aborted");
}

void open_side_files(Run& run) {
  refuse_removing_the_runs_own(run);
  delete_stale(run, kStaleMap);
  open_side_file(run, channel::new_format_shd, "new_format.shd", " Problems opening the NEW1.SHD file ");
  delete_stale(run, kStaleShd);
  open_side_file(run, channel::old_format_shd, "old_format.shd", " Problems opening the NEW.SHD file ");
  open_side_file(run, channel::run_log, "zal_info.txt", " Problems opening the zal.err file ", recio::Placement::in_place);
}

// A line read with (a1,a79) into a one-character and a 40-character field:
// the 40 characters are columns 41 to 80 of the line.
Text40 comment_field(std::string_view line) {
  Text40 t;
  if (line.size() > 40) t = line.substr(40, std::min<std::size_t>(line.size() - 40, 40));
  return t;
}

// Reads the leading comment lines of a free-format map file into hdrcomment.
void read_comments(Run& run, MapFile& map) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;

  const auto first = map.source().next();
  const char c0 = first && !first->empty() ? (*first)[0] : ' ';
  if (c0 != '#' && c0 != ':') return;  // fixed columns

  std::size_t k = 1;
  s.hdrcomment[k] = comment_field(first ? *first : std::string_view{});
  con.say();
  con.say("Keyword-header free format map file expected");
  con.say();
  v.free_format = true;
  char c = c0;
  const Layout echo("(a1,a79)");
  while (c == '#') {
    ++k;
    if (k >= s.hdrcomment.size())
      recio::stop(map.label() + ": more than 999 comment lines at its start; at most 999 can be kept");
    const auto line = map.source().next();
    c = line && !line->empty() ? (*line)[0] : ' ';
    s.hdrcomment[k] = comment_field(line ? *line : std::string_view{});
    const std::string rec = echo.format(std::string_view(&c, 1), s.hdrcomment[k].view());
    run.ch.write(channel::run_log, rec);
    con.raw(rec);
    if (!line) {
      con.say(FreeLine() << "error on line " << static_cast<std::int32_t>(k) << " of file" << v.fn1.view());
      con.say("Please update ZAL.EXE");
      con.say();
      recio::stop_because(map.label() + " ends after line " + std::to_string(map.source().line_no()) +
                              ", in the comment lines at its start: the header keywords and :endHeader were expected",
                          "Program aborted in ZAL @ 237");
    }
  }
  v.comment_lines = static_cast<std::int16_t>(k - 1);
}

// The header keywords, the number of characters compared, and where the value goes.
struct Keyword {
  std::string_view word;
  enum Kind { text, real, integer } kind;
  const char* expected;
};

enum Slot { projection, coordsys, ellipsoid, datum, zone, xorigin, yorigin, xcount, ycount, xdelta, ydelta,
            contour, impervious, classes, elevconv, slot_count };
constexpr Keyword kKeywords[slot_count] = {
    {":Projection", Keyword::text, "a projection word"},
    {":CoordSys", Keyword::text, "a projection word"},
    {":Ellipsoid", Keyword::text, "an ellipsoid word"},
    {":Datum", Keyword::text, "a datum word"},
    {":Zone", Keyword::text, "a zone"},
    {":xOrigin", Keyword::real, "a number"},
    {":yOrigin", Keyword::real, "a number"},
    {":xCount", Keyword::integer, "a whole number"},
    {":yCount", Keyword::integer, "a whole number"},
    {":xDelta", Keyword::real, "a number"},
    {":yDelta", Keyword::real, "a number"},
    {":contourInterval", Keyword::real, "a number"},
    {":imperviousArea", Keyword::real, "a number"},
    {":classCount", Keyword::real, "a number"},
    {":elevConversion", Keyword::real, "a number"},
};

// The line that gave each keyword its value (the later one of two), 0 for a
// keyword the header lacks, and the :endHeader line.
struct HeaderLines {
  std::size_t of[slot_count] = {};
  std::size_t end = 0;
  // The later of the :xCount and :yCount lines.
  std::size_t counts() const { return std::max(of[xcount], of[ycount]); }
};

// Reads the header keywords up to ":endHeader".
HeaderLines read_keywords(Run& run, MapFile& map) {
  Store& s = run.s;
  RunValues& v = run.v;
  HeaderLines lines;
  std::string word, text;
  const auto target = [&](int slot) -> Target {
    switch (slot) {
      case xorigin: return &s.xorigin;
      case yorigin: return &s.yorigin;
      case xcount: return &s.xcount;
      case ycount: return &s.ycount;
      case xdelta: return &s.xdelta;
      case ydelta: return &s.ydelta;
      case contour: return &v.cintv;
      case impervious: return &v.aimpr;
      case classes: return &v.antype;
      case elevconv: return &v.elvconv;
      default: return Text{&text, 10};
    }
  };

  FixedText<80> line;
  while (line.view().substr(0, 10) != ":endHeader") {
    const auto next = map.source().next();
    if (!next)
      recio::stop(map.label() + ": the header ends at line " + std::to_string(map.source().line_no()) +
                  " without an :endHeader line");
    line = *next;
    for (int slot = 0; slot < slot_count; ++slot) {
      const Keyword& kw = kKeywords[slot];
      if (line.view().substr(0, kw.word.size()) != kw.word) continue;
      text.clear();
      const Target targets[2] = {Text{&word, 50}, target(slot)};
      const recio::ReadResult r = recio::read_list(line.trimmed(), targets);
      if (!r)
        recio::stop(map.label() + " line " + std::to_string(map.source().line_no()) + ": expected " +
                    kw.expected + " after " + std::string(kw.word) +
                    (r.token.empty() ? std::string(", found nothing")
                                     : ", found \"" + recio::shown_text(r.token) + "\"") +
                    (r.fault == recio::Fault::unclosed_quote ? " (" + std::string(r.reason()) + ")" : ""));
      lines.of[slot] = map.source().line_no();
      switch (slot) {
        case projection: case coordsys: s.coordsys = text; break;
        case ellipsoid: case datum: s.datum = text; break;
        case zone: s.zone = text; break;
        default: break;
      }
    }
  }
  lines.end = map.source().line_no();

  // Every later step depends on the geometry and the class count.
  for (int slot : {xorigin, yorigin, xcount, ycount, xdelta, ydelta, classes}) {
    if (lines.of[slot] == 0)
      recio::stop(map.label() + ": the header has no " + std::string(kKeywords[slot].word) +
                  " line before :endHeader");
  }
  return lines;
}

void check_projection(Run& run, const MapFile& map, const HeaderLines& lines) {
  Store& s = run.s;
  Console& con = run.con;
  if (s.coordsys == "LatLong") s.coordsys = "LATLONG";
  if (s.coordsys == "Cartesian") s.coordsys = "CARTESIAN";
  const std::string_view c = s.coordsys.view();
  if (c.substr(0, 3) == "UTM" || c.substr(0, 9) == "CARTESIAN" || c.substr(0, 7) == "LATLONG" ||
      c.substr(0, 7) == "LatLong")
    return;
  con.say(" Valid format");
  con.say("(UTM, CARTESIAN, LatLong or LATLONG) not found");
  con.say("format found is ***" + std::string(c) + "***");
  con.say();
  con.say("If wrong, please assign a Projection (coordsys)");
  con.say("in your grid viewer");
  con.say();
  // The later of the two lines set the projection.
  const std::size_t line = std::max(lines.of[projection], lines.of[coordsys]);
  const std::string found = line == 0 ? ": the header has no :Projection or :CoordSys line"
                                      : " line " + std::to_string(line) + ": the projection is \"" +
                                            recio::shown_text(s.coordsys.trimmed()) + "\"";
  recio::stop_because(map.label() + found + "; expected UTM, CARTESIAN, LatLong or LATLONG",
                      "Program aborted @ 407");
}

// The counts decide the size of every grid: they must give a grid of at least
// one cell, a class besides the impervious class, and stand in the file, which
// holds seven blocks and a block for every land-cover class.
void check_counts(Run& run, const MapFile& map, const HeaderLines& lines) {
  const Store& s = run.s;
  const float antype = run.v.antype;
  const std::string at = map.label() + " line ";
  if (s.xcount < 1 || s.ycount < 1)
    recio::stop(at + std::to_string(lines.counts()) + ": :xCount and :yCount must be at least 1; found " +
                std::to_string(s.xcount) + " and " + std::to_string(s.ycount));
  if (!(antype >= 2.0f))
    recio::stop(at + std::to_string(lines.of[classes]) + ": :classCount " + recio::real_text(antype) +
                " gives fewer than 2 land-cover classes; a map needs at least one class besides the impervious class");
  const std::int64_t bytes = bytes_in_file(map.name());
  if (!(antype <= static_cast<float>(bytes)))
    recio::stop(at + std::to_string(lines.of[classes]) + ": :classCount " + recio::real_text(antype) +
                " asks for more class blocks than the file's " + std::to_string(bytes) +
                " bytes can hold (a block takes a line at the least)");
  // A file of more than 2^31 bytes can hold more blocks than a class number reaches.
  const std::optional<std::int32_t> classes_counted = recio::whole_part(antype);
  if (!classes_counted)
    recio::stop(at + std::to_string(lines.of[classes]) + ": :classCount " + recio::real_text(antype) +
                " is more land-cover classes than can be numbered (" +
                std::to_string(std::numeric_limits<std::int32_t>::max()) + ")");
  const GridRows rows{.after_line = lines.end,
                      .blocks = 7 + std::int64_t{*classes_counted},
                      .titled = true,
                      .fixed_columns = !run.v.free_format};
  check_grid_counts(map.name(), at + std::to_string(lines.counts()), s.xcount, s.ycount, rows);
}

// Cell sizes are lengths (metres, or degrees for LATLONG): above 0 and finite.
void check_cell_size(const Run& run, const MapFile& map, const HeaderLines& lines) {
  const Store& s = run.s;
  for (const Slot slot : {xdelta, ydelta}) {
    const float size = slot == xdelta ? s.xdelta : s.ydelta;
    if (size > 0.0f && std::isfinite(size)) continue;
    recio::stop(map.label() + " line " + std::to_string(lines.of[slot]) + ": " +
                std::string(kKeywords[slot].word) + " must be a cell size above 0; found " + recio::real_text(size));
  }
}

// The impervious area is the percentage of the last class that is
// impervious; the rest of that class goes to class 1. Above 100 it would
// leave class 1 a negative share. A value not above 0 means 100 (the grids'
// preparation sets it).
void check_impervious_area(const Run& run, const MapFile& map, const HeaderLines& lines) {
  const float aimpr = run.v.aimpr;
  if (aimpr <= 100.0f) return;
  recio::stop(map.label() + " line " + std::to_string(lines.of[impervious]) + ": :imperviousArea " +
              recio::real_text(aimpr) + " is above 100; it is the percentage of the last land-cover class that is "
              "impervious");
}

void echo_header(Run& run) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  Console& con = run.con;
  con.say(FreeLine() << "projection=" << s.coordsys.view());
  con.say(FreeLine() << "datum1=" << s.datum.view());
  con.say(FreeLine() << "zone=" << s.zone.view());
  con.say(FreeLine() << "xorigin=" << s.xorigin);
  con.say(FreeLine() << "yorigin=" << s.yorigin);
  con.say(FreeLine() << "xcount=" << s.xcount);
  con.say(FreeLine() << "ycount=" << s.ycount);
  con.say(FreeLine() << "xdelta=" << s.xdelta);
  con.say(FreeLine() << "ydelta=" << s.ydelta);
  con.say(FreeLine() << "cintv=" << v.cintv);
  con.say(FreeLine() << "aimpr=" << v.aimpr);
  con.say(FreeLine() << "antype=" << v.antype);
  con.say(FreeLine() << "elvconv=" << v.elvconv);
}

// The keyword header of the converted copy of a fixed-column map file.
void write_converted_header(Run& run) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  const auto put = [&](const std::string& rec) { run.ch.write(channel::converted_map, rec); };
  const bool latlong = s.coordsys == "LATLONG";
  const bool utm = s.coordsys == "UTM";
  put(Layout("('#',a80)").format());
  put(Layout("(':CoordSys           ',a10)").format(s.coordsys.view()));
  if (utm || latlong) put(Layout("(':datum1              ',a10)").format(s.datum.view()));
  if (utm) put(Layout("(':Zone               ',a10)").format(s.zone.view()));
  put("#");
  if (latlong) {
    put(Layout("(':xOrigin            ',f12.5)").format(s.xorigin));
    put(Layout("(':yOrigin            ',f12.5)").format(s.yorigin));
  } else {
    put(Layout("(':xOrigin            ',f12.3)").format(s.xorigin));
    put(Layout("(':yOrigin            ',f12.3)").format(s.yorigin));
  }
  put("#");
  put(Layout("(':xCount             ',i12)").format(s.xcount));
  put(Layout("(':yCount             ',i12)").format(s.ycount));
  if (latlong) {
    put(Layout("(':xDelta             ',f12.5)").format(s.xdelta / 60.0f));
    put(Layout("(':yDelta             ',f12.5)").format(s.ydelta / 60.0f));
  } else {
    put(Layout("(':xDelta             ',f12.3)").format(s.xdelta));
    put(Layout("(':yDelta             ',f12.3)").format(s.ydelta));
  }
  put("#");
  put(Layout("(':ContourInterval    ',f12.3)").format(v.cintv));
  put(Layout("(':ImperviousArea     ',f12.3)").format(v.aimpr));
  put(Layout("(':ClassCount         ',i12)").format(s.ntype + 2));
  put(Layout("(':ElevConversion     ',f12.3)").format(v.elvconv));
  // The map's name in 30 columns, whole when longer.
  put(Layout("('#            ',a30,a)").format(std::string_view("          File converted from "),
                                                 v.fn1.field(30)));
  put(Layout("(':endHeader          ')").format());
}

}  // namespace

void read_map_header(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;
  Console& con = run.con;

  open_map_file(run);
  open_parameter_file(run);
  open_side_files(run);

  MapFile map(run);
  v.free_format = false;
  allocate_hdrcomments(s);
  read_comments(run, map);
  map.source().rewind();
  const HeaderLines lines = read_keywords(run, map);

  check_projection(run, map, lines);
  check_counts(run, map, lines);
  check_cell_size(run, map, lines);
  check_impervious_area(run, map, lines);
  echo_header(run);
  s.ntype = static_cast<std::int32_t>(v.antype) - 1;  // antype is 2 or more, below 2^31 (check_counts)

  const float split_percent = v.split;
  v.split = v.split / 100.0f;
  if (v.split > 1.0f || v.split < 0.0f) {
    con.say("value for split is outside acceptable range");
    con.say();
    recio::stop_because("the wetland split (wetland_split_% in zal_responses.txt) is " +
                            recio::real_text(split_percent) + "; it must be 0 to 100 percent",
                        "Program aborted @ 483");
  }

  con.say("Number of classes now includes the impervious class");
  con.say(FreeLine() << "Number of classes stipulated = " << s.ntype + 1);
  con.say("Is this correct?");
  con.say();
  con.pause(" Hit enter to continue");

  if (!v.free_format) write_converted_header(run);
}

}  // namespace zal
