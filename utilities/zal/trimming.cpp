// Trimming report, class count, parameter hand-off and the clearing of the
// cells outside the basin.
#include "trimming.hpp"

#include <string>

#include "gridfiles/filetype.hpp"
#include "io/clock.hpp"
#include "io/shown_text.hpp"
#include "parameters/read_par_parser.hpp"

namespace zal {

namespace {

using recio::FreeLine;

void report_trimming(Run& run, const Window& w) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  Console& con = run.con;
  if (v.rows_removed_north <= 0 && v.rows_removed_south <= 0 && v.cols_removed_west <= 0 &&
      v.cols_removed_east <= 0)
    return;
  con.say();
  con.say();
  con.say("Grid size for the .shd file has been reduced by");
  con.say();
  con.say(FreeLine() << "No. of rows removed north side = " << v.rows_removed_north);
  con.say(FreeLine() << "No. of rows removed south side = " << v.rows_removed_south);
  con.say(FreeLine() << "No. of columns removed west side = " << v.cols_removed_west);
  con.say(FreeLine() << "No. of columns removed east side = " << v.cols_removed_east);
  con.say();
  con.say(FreeLine() << "xcount=" << s.xcount);
  con.say(FreeLine() << "ycount=" << s.ycount);
  con.say();
  con.say(FreeLine() << "There will now be " << static_cast<std::int32_t>(w.cols()) << " columns");
  con.say(FreeLine() << "                  " << static_cast<std::int32_t>(w.rows()) << " rows and");
  con.say("This is done to reduce the size of the output files");
  con.say();
}

// The parameter file must be of the keyword ("csv") kind.
void hand_off_parameters(Run& run) {
  Store& s = run.s;
  Console& con = run.con;
  if (s.par_wanted != 'y') return;
  find_filetype(s, 2);
  if (s.filetype.view() == "csv") {  // exact: "CSV" is not accepted
    // No step of this run reads the latitude terms.
    s.par.keep_latitude_tables = false;
    read_par_parser(s, con, run.ch, channel::par_file, 2);
    con.say("parameter file read");
    return;
  }
  con.say();
  con.say("Old format .par file no longer accepted");
  con.say();
  recio::stop_because("parameter file " + recio::shown_text(s.fln_at(2).trimmed()) + ": its type is \"" +
                          recio::shown_text(s.filetype.trimmed()) +
                          "\", but only a keyword parameter file of type csv is read",
                      "Program aborted in ZAL @ 1975");
}

// Every attribute of a window cell outside the basin reads 0 from here on.
void clear_outside_basin(Run& run, const Window& w) {
  Store& s = run.s;
  const int classes = s.ntype + 1;
  for (int i = w.row_first; i <= w.row_last; ++i) {
    for (int j = w.col_first; j <= w.col_last; ++j) {
      if (s.rank_2d(i, j) != 0) continue;
      s.next_2d(i, j) = 0;
      s.da_2d(i, j) = 0.0f;
      s.bnkfll_2d(i, j) = 0.0f;
      s.slope_2d(i, j) = 0.0f;
      s.elv_2d(i, j) = 0.0f;
      s.ch_length_2d(i, j) = 0.0f;
      s.iak(i, j) = 0;
      s.ichnl_2d(i, j) = 0;
      s.ireach_2d(i, j) = 0;
      s.frac_2d(i, j) = 0.0f;
      for (int k = 1; k <= classes; ++k) s.aclass_3d(i, j, k) = 0.0f;
    }
  }
}

}  // namespace

Window trimmed_window(const Store& s, const RunValues& v) {
  Window w;
  w.row_first = v.rows_removed_south + 1;
  w.row_last = s.ycount - v.rows_removed_north;
  w.col_first = v.cols_removed_west + 1;
  w.col_last = s.xcount - v.cols_removed_east;
  w.xorigin = s.xorigin + static_cast<float>(v.cols_removed_west) * s.xdelta;
  w.yorigin = s.yorigin + static_cast<float>(v.rows_removed_south) * s.ydelta;
  return w;
}

void trim_and_hand_off(Run& run) {
  Store& s = run.s;
  const Window w = trimmed_window(s, run.v);
  report_trimming(run, w);
  s.classcount = s.ntype + 1;
  allocate_areamelta(s);
  hand_off_parameters(run);
  // The river class of each rank has given it its channel parameters; pool
  // and rlake, like the latitude terms, no step of this run reads.
  release_all(s.ibn, s.pool, s.rlake);
  clear_outside_basin(run, w);
}

void put_r2c_opening(std::string& text, const Store& s, std::string_view application, std::string_view version,
                     const FileName& source) {
  // A literal through A40 is held at 40 characters: padded with trailing
  // blanks, so every keyword starts in column 1.
  static const recio::Layout a40("(A40)"), keyword_a40("(A20,A40)"), keyword_a("(A20,A)");
  const auto put = [&text](const std::string& record) {
    text += record;
    text += '\n';
  };
  for (const std::string_view line :
       {std::string_view("########################################"), std::string_view(":FileType r2c  ASCII  EnSim 1.0"),
        std::string_view("#"), std::string_view("# DataType               2D Rect Cell"), std::string_view("#"),
        application, version})
    put(a40.format(Text40(line)));
  put(keyword_a40.format(":WrittenBy          ", s.grid_header.written_by));
  put(recio::creation_date_record());
  put(a40.format(Text40("#")));
  put(a40.format(Text40("#---------------------------------------")));
  put(keyword_a.format(":SourceFileName     ", source.field(40)));
}

}  // namespace zal
