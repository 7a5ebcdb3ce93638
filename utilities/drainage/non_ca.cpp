#include "drainage/non_ca.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gridfiles/grid_counts.hpp"
#include "gridfiles/raster_points.hpp"
#include "io/shown_text.hpp"

namespace zal {

namespace {

using recio::FreeLine;

constexpr int kNcaChannel = 200;
constexpr int kRunLog = 51;

// The raster's projection decides the line positions of its geometry.
enum class Projection { utm, cartesian, latlong };

struct RasterGeometry {
  float xorigin = 0.0f, yorigin = 0.0f, xdelta = 0.0f, ydelta = 0.0f;
  std::int32_t xcount = 0, ycount = 0;
  std::size_t counts_line = 0;  // the header line of the row count
};

// Reads the header lines of nca.r2s one after the other; every failed read
// stops the run with the file, the line and what was expected there.
class HeaderLines {
 public:
  HeaderLines(recio::Console& con, recio::ListReader& reader, std::string file)
      : con_(con), reader_(reader), file_(std::move(file)) {}

  void skip(int lines, std::string_view what) {
    for (int i = 0; i < lines; ++i) check(reader_.skip_record(), what);
  }
  // The first word of a line, echoed alone.
  void first_word(std::string_view what) {
    check(reader_.read({recio::Text{&junk_, 30}}), what);
    con_.say(FreeLine() << label());
  }
  // A label and a word, echoed; the word cut to 10 characters.
  Text10 word(std::string_view what) {
    std::string w;
    check(reader_.read({recio::Text{&junk_, 30}, recio::Text{&w, 10}}), what);
    const Text10 t(w);
    con_.say(FreeLine() << label() << t);
    return t;
  }
  template <class T>
  T value(std::string_view what) {
    T v{};
    check(reader_.read({recio::Text{&junk_, 30}, &v}), what);
    con_.say(FreeLine() << label() << v);
    return v;
  }
  // A cell size: the pixels are placed by it, so it must be above 0 (the
  // read itself refuses a number that is not finite).
  float cell_size(std::string_view what) {
    const auto v = value<float>(what);
    if (!(v > 0.0f))
      recio::stop(file_ + ", line " + std::to_string(line_no()) + ": " + std::string(what) +
                  " must be above 0; found " + recio::real_text(v));
    return v;
  }
  std::size_t line_no() { return reader_.source().line_no(); }

 private:
  recio::FixedText<30> label() const { return recio::FixedText<30>(junk_); }
  void check(const recio::ReadResult& r, std::string_view what) {
    if (r) return;
    if (r.status == recio::Status::end)
      recio::stop(file_ + " ends after line " + std::to_string(r.line) + ": expected " + std::string(what));
    recio::stop(file_ + ", line " + std::to_string(r.line) + ": " + std::string(r.reason()) + " for " +
                std::string(what) + ", found \"" + recio::shown_text(r.token) + "\"");
  }

  recio::Console& con_;
  recio::ListReader& reader_;
  std::string file_;
  std::string junk_;
};

void say_banner(recio::Console& con) {
  con.say("********************************************************");
  con.say("*                                                      *");
  con.say();
  con.say("*                                                      *");
  con.say("*           Subroutine non_ca   June 9, 2011           *");
  con.say("*               Revised  Jan. 21, 2015                 *");
  con.say("*                                                      *");
  con.say("*                                                      *");
  con.say("********************************************************");
  con.say();
}

Projection projection_of(recio::Console& con, const Text10& word, const std::string& file, std::size_t line) {
  const std::string_view w = word.view();
  if (w.substr(0, 3) == "UTM") return Projection::utm;
  if (w.substr(0, 9) == "CARTESIAN") return Projection::cartesian;
  if (w.substr(0, 7) == "LATLONG") return Projection::latlong;
  con.say(" Valid format (UTM, CARTESIAN, or LATLONG) not found");
  con.say(FreeLine() << "coordsys found=" << word);
  con.say("in " + file + ", line " + std::to_string(line));
  recio::stop_because(file + ", line " + std::to_string(line) + ": the projection is \"" +
                          recio::shown_text(word.trimmed()) + "\"; expected UTM, CARTESIAN or LATLONG",
                      "Program aborted in non_da@ 89");
}

// The header by line positions: the projection on line 13; UTM has a datum
// and a zone line after it, LATLONG a datum line, CARTESIAN neither. Then a
// line read for its first word, the origin, a skipped line, the counts and
// the deltas.
RasterGeometry read_header(recio::Console& con, recio::ListReader& reader, const std::string& file) {
  HeaderLines h(con, reader, file);
  h.skip(12, "the first 12 header lines");
  const Text10 coordsys2 = h.word("the projection on line 13");
  const Projection p = projection_of(con, coordsys2, file, h.line_no());
  if (p != Projection::cartesian) h.word("the datum");
  if (p == Projection::utm) h.value<std::int32_t>("the zone");
  h.first_word("a header line");
  RasterGeometry g;
  g.xorigin = h.value<float>("the x origin");
  g.yorigin = h.value<float>("the y origin");
  h.skip(1, "a header line");
  g.xcount = h.value<std::int32_t>("the column count");
  g.ycount = h.value<std::int32_t>("the row count");
  g.counts_line = h.line_no();
  g.xdelta = h.cell_size("the x cell size");
  g.ydelta = h.cell_size("the y cell size");
  return g;
}

// Passes the header again from the start, up to the line whose first word
// begins with ":EndHeader" in any letter case. A line whose first word cannot
// be read is passed over, unless it opens a quote that it does not close.
void skip_to_values(recio::ListReader& reader, const std::string& file) {
  reader.source().rewind();
  std::string junk;
  for (;;) {
    const recio::ReadResult r = reader.read({recio::Text{&junk, 30}});
    if (r.status == recio::Status::end)
      recio::stop(file + " ends after line " + std::to_string(r.line) +
                  " without the line :EndHeader that starts its values");
    if (r.fault == recio::Fault::unclosed_quote)
      recio::stop(file + ", line " + std::to_string(r.line) + ": " + std::string(r.reason()) + ", found \"" +
                  recio::shown_text(r.token) + "\"");
    if (!r) continue;
    std::string first = junk.substr(0, 10);
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (first == ":endheader") return;
  }
}

// Reads the raster row by row and counts each pixel in the basin cell that
// holds its centre: hit_count for the value 1, nul_count for any other.
void count_pixels(Store& s, recio::ListReader& reader, const std::string& file, const RasterGeometry& g,
                  Grid<std::int32_t>& nul_count, Grid<std::int32_t>& hit_count) {
  // Without rows no column is read.
  const int rows = std::max(g.ycount, 0), cols = rows > 0 ? std::max(g.xcount, 0) : 0;
  std::vector<std::int32_t> row_values;
  std::vector<int> column_of;
  allocate_group("**Allocation failed for nca in non_da.f @ 57**", [&] {
    row_values.assign(static_cast<std::size_t>(cols), 0);
    column_of.assign(static_cast<std::size_t>(cols), 0);
  });
  // A pixel's basin column depends only on its raster column.
  const RasterAxis raster_x{g.xorigin, g.xdelta}, raster_y{g.yorigin, g.ydelta};
  const GridAxis grid_x{s.xorigin, s.xdelta, s.xcount}, grid_y{s.yorigin, s.ydelta, s.ycount};
  for (int k = 1; k <= cols; ++k) column_of[static_cast<std::size_t>(k - 1)] = cell_of_point(k, raster_x, grid_x);
  for (int l = 1; l <= rows; ++l) {
    const recio::ReadResult r = reader.read_ints(row_values);
    if (!r) {
      const std::string of_rows = " (row " + std::to_string(l) + " of " + std::to_string(rows) + ", " +
                                  std::to_string(cols) + " values a row)";
      if (r.status == recio::Status::end)
        recio::stop(file + " ends after line " + std::to_string(r.line) + " before all its rows are read" + of_rows);
      recio::stop(file + ", line " + std::to_string(r.line) + ": " + std::string(r.reason()) + ", found \"" +
                  recio::shown_text(r.token) + "\"" + of_rows);
    }
    const int row = cell_of_point(l, raster_y, grid_y);
    if (row == 0) continue;
    std::int32_t* nul = nul_count.row_ptr(row) - 1;  // 1-based columns
    std::int32_t* hit = hit_count.row_ptr(row) - 1;
    for (std::size_t k = 0; k < row_values.size(); ++k) {
      const int col = column_of[k];
      if (col == 0) continue;
      if (row_values[k] == 1)
        ++hit[col];
      else
        ++nul[col];
    }
  }
}

void write_points(Store& s, recio::Channels& ch) {
  if (!ch.open_write(kNcaChannel, "nca.xyz"))
    recio::stop_because(ch.unopened("nca.xyz could not be opened for writing"),
                        "nca.xyz cannot be created in the working folder");
  std::string out;
  for (int i = 1; i <= s.ycount; ++i) {
    const float y = s.yorigin + static_cast<float>(i) * s.ydelta - s.ydelta * 0.5f;
    for (int j = 1; j <= s.xcount; ++j) {
      const float x = s.xorigin + static_cast<float>(j) * s.xdelta - s.xdelta * 0.5f;
      FreeLine rec(std::move(out));
      rec << x << y << s.nca(i, j);
      out = rec.take();
      out += '\n';
    }
    ch.write_when_full(kNcaChannel, out);
  }
  ch.write_raw(kNcaChannel, out);
  // The file is complete: closing it puts it in place, so a stop later in the
  // run keeps it. Nothing else is written on its channel.
  ch.close(kNcaChannel);
}

}  // namespace

void non_ca(Store& s, recio::Console& con, recio::Channels& ch) {
  say_banner(con);
  s.fln_at(200) = "nca.r2s";
  const std::string file = s.fln_at(200).str();
  // A name that leads nowhere (a link to nothing, links in a loop) is no file.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    s.nca_use_frac = false;
    return;
  }
  con.say();
  con.say("nca.r2s file found");
  con.say("non-contributing areas will be subtracted from frac for");
  con.say("for each cell");
  con.say("You can not subtract nca from frac if you want to split");
  con.say("land cover classes into contributing & non-contributing");
  con.say();

  const std::string_view name40 = s.fln_at(200).view().substr(0, 40);
  if (!ch.open_read(kNcaChannel, file)) {
    con.say(std::string("problems opening file= ") + std::string(name40));
    con.say();
    recio::stop_because(recio::open_failure(file, file + " could not be opened for reading", ch.open_error()),
                        "Program aborted in non_da @ 49");
  }
  con.say(std::string("opened input file:") + std::string(name40));
  con.say();

  Grid<std::int32_t> nul_count, hit_count;
  allocate_group("**Allocation failed for nca in non_da.f @ 57**", [&] {
    s.nca.allocate(s.ycount, s.xcount);
    nul_count.allocate(s.ycount, s.xcount);
    hit_count.allocate(s.ycount, s.xcount);
  });

  recio::ListReader& reader = ch.reader(kNcaChannel);
  const RasterGeometry g = read_header(con, reader, file);
  skip_to_values(reader, file);
  check_grid_counts(file, file + ", line " + std::to_string(g.counts_line), g.xcount, g.ycount,
                    {.after_line = reader.source().line_no()});
  con.say(" reading the nca file ");
  count_pixels(s, reader, file, g, nul_count, hit_count);
  ch.close(kNcaChannel);

  const float eastlimit = g.xorigin + static_cast<float>(g.xcount) * g.xdelta;
  const float northlimit = g.yorigin + static_cast<float>(g.ycount) * g.ydelta;
  con.say("Grid extents of non-contributing areas:");
  con.say(FreeLine() << "xorigin_nca" << g.xorigin);
  con.say(FreeLine() << "eastlimit" << eastlimit);
  con.say(FreeLine() << "yorigin_nca" << g.yorigin);
  con.say(FreeLine() << "northlimit" << northlimit);
  con.say();
  con.say(" counting pixels ");
  ch.write(kRunLog, "   class   col  row   total   # in class");

  con.say(" calculating the nca on each cell ");
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) {
      const auto nul = static_cast<float>(nul_count(i, j));
      const auto hit = static_cast<float>(hit_count(i, j));
      s.nca(i, j) = nul + hit > 0.0f ? nul / (nul + hit) : 0.0f;
    }

  con.say(" writing the nca.xyz file ");
  write_points(s, ch);
  con.say("nca.xyx written");
  con.say();
  con.say(" done computing non contributing areas");
}

}  // namespace zal
