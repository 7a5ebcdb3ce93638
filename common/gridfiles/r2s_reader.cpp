/*
 * Reads a grid file in one call, from opening the channel to closing it. Header lines are matched
 * against a keyword table and fill grid_header, then the projection is checked, the counts are
 * tested against the file, and inarray is sized and filled row by row. Header and rows come from
 * the same channel, so read_header must stop exactly at the end line for the rows to begin where
 * the value reader goes on. Any failure on the way stops the run with a message that names the
 * file.
 */
#include "gridfiles/r2s_reader.hpp"

#include <algorithm>
#include <string>

#include "gridfiles/grid_counts.hpp"
#include "io/shown_text.hpp"

namespace zal {

namespace {

using recio::FreeLine;

// A header line is read whole, up to its 80th character.
constexpr std::size_t kLineWidth = 80;

// Header keywords: a line starting with the keyword gives the field its value.
enum class Field { projection, ellipsoid, zone, xorigin, yorigin, xcount, ycount, xdelta, ydelta };
// `word` is compared with the start of a line, case included, and several words may lead to the
// same field.
struct Keyword {
  std::string_view word;
  Field field;
};
// No word here is the beginning of another, so a line matches at most one entry. A new word that
// breaks this would have one line read into two fields.
constexpr Keyword kKeywords[] = {
    {":Projection", Field::projection}, {":CoordSys", Field::projection}, {":Ellipsoid", Field::ellipsoid},
    {":Datum", Field::ellipsoid},       {":Zone", Field::zone},           {":xOrigin", Field::xorigin},
    {":yOrigin", Field::yorigin},       {":xCount", Field::xcount},       {":yCount", Field::ycount},
    {":xDelta", Field::xdelta},         {":yDelta", Field::ydelta},
};

std::string where(std::string_view file, std::size_t line) {
  return std::string(file) + ", line " + std::to_string(line);
}

// Reads the value after the keyword of `line` into its field of `h`.
void read_keyword_value(GridHeader& h, const Keyword& k, std::string_view line, std::string_view file,
                        std::size_t line_no) {
  std::string keyword, word;
  // The keyword is itself the first item of the line, so each case reads it into `discard` to
  // reach the value behind it.
  const recio::Text discard{&keyword, 50};
  recio::ReadResult r;
  switch (k.field) {
    case Field::projection:
    case Field::ellipsoid:
      r = recio::read_list(line, {discard, recio::Text{&word, 10}});
      // The text goes through `word` and is stored after a successful read.
      if (r) (k.field == Field::projection ? h.projection : h.ellipsoid) = word;
      break;
    case Field::zone:
      r = recio::read_list(line, {discard, &h.zone});
      break;
    case Field::xorigin:
      r = recio::read_list(line, {discard, &h.xorigin});
      break;
    case Field::yorigin:
      r = recio::read_list(line, {discard, &h.yorigin});
      break;
    case Field::xcount:
      r = recio::read_list(line, {discard, &h.xcount});
      break;
    case Field::ycount:
      r = recio::read_list(line, {discard, &h.ycount});
      break;
    case Field::xdelta:
      r = recio::read_list(line, {discard, &h.xdelta});
      break;
    case Field::ydelta:
      r = recio::read_list(line, {discard, &h.ydelta});
      break;
  }
  if (r) return;
  std::string text = where(file, line_no) + ": " + std::string(k.word) + " ";
  if (r.status == recio::Status::end)
    text += "has no value";
  else
    text += std::string(r.reason()) + ", found \"" + recio::shown_text(r.token) + "\"";
  recio::stop(text);
}

// Line numbers of the header: the line that set the projection (0 when none
// did) and the later of the count lines (the :endHeader line when neither is
// in the header).
struct HeaderLines {
  std::size_t projection = 0;
  std::size_t counts = 0;
};

// The header, up to ":endHeader" (or ":EndHeader").
HeaderLines read_header(Store& s, recio::Console& con, recio::LineSource& src, std::string_view file) {
  GridHeader& h = s.grid_header;
  HeaderLines lines;
  std::string buffer;
  for (;;) {
    const auto got = src.next();
    if (!got)
      recio::stop(std::string(file) + " ends after line " + std::to_string(src.line_no()) +
                  " before its header is complete: expected a line starting with :endHeader");
    // Cutting and then padding gives a buffer of exactly 80 characters: a line of 12 gets 68
    // blanks, and anything past column 80 is ignored, even part of a value.
    buffer.assign(got->substr(0, kLineWidth));
    buffer.resize(kLineWidth, ' ');
    // Both spellings become one before the echo and the test, so the console shows ":endHeader"
    // for either.
    if (buffer.compare(0, 10, ":EndHeader") == 0) buffer.replace(0, 10, ":endHeader");
    con.say(std::string_view(buffer).substr(0, 70));
    if (buffer.compare(0, 10, ":endHeader") == 0) {
      // Without a count line the counts keep their earlier values, and a complaint about them
      // points to this line instead.
      if (lines.counts == 0) lines.counts = src.line_no();
      return lines;
    }
    // A keyword may appear more than once: the later line overwrites the field and its line
    // number.
    for (const Keyword& k : kKeywords) {
      if (buffer.compare(0, k.word.size(), k.word) != 0) continue;
      read_keyword_value(h, k, buffer, file, src.line_no());
      if (k.field == Field::projection) lines.projection = src.line_no();
      if (k.field == Field::xcount || k.field == Field::ycount) lines.counts = src.line_no();
    }
  }
}

void check_projection(Store& s, recio::Console& con, std::string_view file, std::size_t projection_line) {
  // A reference, so the upper-case spelling set below stays in grid_header after the read. The
  // comparison is exact, and "utm" is refused.
  Text10& p = s.grid_header.projection;
  if (p == "LatLong") p = "LATLONG";
  if (p == "Cartesian") p = "CARTESIAN";
  if (p == "UTM" || p == "CARTESIAN" || p == "LATLONG") return;
  con.say(" Valid format");
  con.say("(UTM, CARTESIAN, LatLong or LATLONG) not found");
  con.say(std::string("format found is ***") + std::string(p.view()) + "***");
  con.say("If wrong, please assign a Projection (coordsys)");
  con.say("in your grid viewer");
  con.say();
  const std::string expected = "; expected UTM, CARTESIAN, LatLong or LATLONG";
  if (projection_line == 0) {
    const std::string missing = std::string(file) + " has no :Projection line in its header";
    con.say(missing);
    recio::stop_because(missing + expected, "Program aborted in read_r2s_beta@ 407");
  }
  con.say("in " + where(file, projection_line));
  recio::stop_because(
      where(file, projection_line) + ": the projection is \"" + recio::shown_text(p.trimmed()) + "\"" + expected,
      "Program aborted in read_r2s_beta@ 407");
}

// Called after check_projection, so the projection appears as stored, and before
// check_grid_counts, so the counts are on the console if that check stops the run.
void say_values(recio::Console& con, const GridHeader& h) {
  con.say();
  con.say("Values found:");
  con.say(FreeLine() << "projection=" << h.projection);
  con.say(FreeLine() << "datum1=" << h.ellipsoid);
  con.say(FreeLine() << "zone=" << h.zone);
  con.say(FreeLine() << "xorigin=" << h.xorigin);
  con.say(FreeLine() << "yorigin=" << h.yorigin);
  con.say(FreeLine() << "xcount=" << h.xcount);
  con.say(FreeLine() << "ycount=" << h.ycount);
  con.say(FreeLine() << "xdelta=" << h.xdelta);
  con.say(FreeLine() << "ydelta=" << h.ydelta);
}

// Needs inarray to hold at least `rows` x `cols` already; it does not check.
void read_values(Store& s, recio::ListReader& reader, std::string_view file, int rows, int cols) {
  for (int row = 1; row <= rows; ++row) {
    const recio::ReadResult r =
        reader.read_floats(std::span<float>(s.inarray.row_ptr(row), static_cast<std::size_t>(cols)));
    if (r) continue;
    // Added to both messages below, for example " (row 3 of 50, 40 values a row)".
    const std::string of_rows = " (row " + std::to_string(row) + " of " + std::to_string(rows) + ", " +
                                std::to_string(cols) + " values a row)";
    if (r.status == recio::Status::end)
      recio::stop(std::string(file) + " ends after line " + std::to_string(r.line) + " before all its rows are read" +
                  of_rows);
    recio::stop(where(file, r.line) + ": " + std::string(r.reason()) + ", found \"" + recio::shown_text(r.token) +
                "\"" + of_rows);
  }
}

}  // namespace

void read_r2s_beta(Store& s, recio::Console& con, recio::Channels& ch, int unit, std::string_view filename1) {
  // The trimmed name serves for opening as well as for the messages and the count check.
  const std::string name(recio::trim_right(filename1));
  if (!ch.open_read(unit, name)) {
    con.say("Error opening " + name);
    con.say();
    recio::stop_because(recio::open_failure(name, name + " could not be opened for reading", ch.open_error()),
                        "Program aborted in read_r2s @ 24");
  }
  con.say(FreeLine() << "opened unit =" << static_cast<std::int32_t>(unit) << " filename =" << name);

  const HeaderLines lines = read_header(s, con, ch.source(unit), name);
  check_projection(s, con, name, lines.projection);
  say_values(con, s.grid_header);
  // This must stand between the header and the allocation. The channel's line number is still that
  // of the end line, which tells the check where the rows begin, and counts of 100000 x 20000 in a
  // tiny file are stopped before memory is asked for. The other GridRows defaults fit this format:
  // one untitled block in free format.
  check_grid_counts(name, where(name, lines.counts), s.grid_header.xcount, s.grid_header.ycount,
                    {.after_line = ch.source(unit).line_no()});

  // A negative count reads as no rows or no columns; without rows no column
  // is read, so none is allocated.
  const int rows = std::max(s.grid_header.ycount, 0);
  const int cols = rows > 0 ? std::max(s.grid_header.xcount, 0) : 0;
  // An array that is large enough is used again, so its size can exceed the grid's: a 50 x 60 grid
  // read into a 100 x 80 array leaves the cells beyond it as they were. Take the bounds from
  // grid_header, not from inarray. A grid of 50 x 90 asks for a new array, as 80 columns are too
  // few.
  if (!s.inarray.allocated() || s.inarray.rows() < rows || s.inarray.cols() < cols) {
    allocate_inarray(s, rows, cols);
    con.say();
  }
  // The reader works on the same unit and goes on after the header's last line, so nothing may
  // read from the channel in between.
  read_values(s, ch.reader(unit), name, rows, cols);

  con.say("last value read in filename1(1:40)");
  con.say();
  ch.close(unit);
}

}  // namespace zal
