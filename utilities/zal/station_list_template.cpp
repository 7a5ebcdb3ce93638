// The station-list template: the trimmed grid's projection and extent, then
// the lists of precipitation stations, snow courses, temperature stations,
// flow stations, reservoirs and damage sites. Each list declares one station;
// all but the damage sites give it as "  centerville" at the grid's centre.
#include "station_list_template.hpp"

#include <string>

namespace zal {

namespace {

constexpr const char* kFileName = "new.pdl";
constexpr const char* kStation = "  centerville";

// Origins and deltas carry five decimals on a LATLONG grid, three otherwise.
struct RealKeywords {
  recio::Layout x_origin, y_origin, x_delta, y_delta;
};

// The records of the file. Built at their first use, not before the run
// starts: memory running out there is a stop like any other.
struct PdlLayouts {
  recio::Layout file_type{"(A30)"};
  recio::Layout coord_sys{"(':CoordSys           ',A10)"};
  recio::Layout datum{"(':datum1              ',A10)"};
  recio::Layout zone{"(':Zone               ',A10)"};
  recio::Layout x_count{"(':xCount             ',I12)"};
  recio::Layout y_count{"(':yCount             ',I12)"};
  recio::Layout count{"(A23)"};
  recio::Layout flow_station{"(2F10.0,A13,A43)"};
  recio::Layout reservoir{"(2F10.0,A13,A51)"};
  RealKeywords lat_long{recio::Layout("(':xOrigin            ',F12.5)"),
                        recio::Layout("(':yOrigin            ',F12.5)"),
                        recio::Layout("(':xDelta             ',F12.5)"),
                        recio::Layout("(':yDelta             ',F12.5)")};
  RealKeywords metric{recio::Layout("(':xOrigin            ',F12.3)"),
                      recio::Layout("(':yOrigin            ',F12.3)"),
                      recio::Layout("(':xDelta             ',F12.3)"),
                      recio::Layout("(':yDelta             ',F12.3)")};
};

const PdlLayouts& layouts() {
  static const PdlLayouts built;
  return built;
}

template <class... T>
void put(std::string& text, const recio::Layout& layout, const T&... v) {
  text += layout.format(v...);
  text += '\n';
}

}  // namespace

void write_station_list_template(Run& run) {
  const Store& s = run.s;
  const RunValues& v = run.v;
  const PdlLayouts& k = layouts();

  if (!run.ch.open_write(channel::pdl, kFileName)) {
    run.con.say(recio::FreeLine() << " problems opening file new.pdl   ios=" << run.ch.open_error());
    recio::stop_because(run.ch.unopened(std::string(kFileName) + " could not be opened for writing"),
                        "program aborted in inpgrd @ 44");
  }

  // The trimmed window and its centre.
  const float x0 = s.xorigin + static_cast<float>(v.cols_removed_west) * s.xdelta;
  const float y0 = s.yorigin + static_cast<float>(v.rows_removed_south) * s.ydelta;
  const std::int32_t nx = s.xcount - v.cols_removed_west - v.cols_removed_east;
  const std::int32_t ny = s.ycount - v.rows_removed_south - v.rows_removed_north;
  const float xc = x0 + 0.5f * static_cast<float>(nx) * s.xdelta;
  const float yc = y0 + 0.5f * static_cast<float>(ny) * s.ydelta;
  const RealKeywords& real = s.coordsys.view() == "LATLONG   " ? k.lat_long : k.metric;

  std::string text = "#\n";
  put(text, k.file_type, ":FileType             zalm.pdl");
  put(text, k.coord_sys, s.coordsys);
  put(text, k.datum, s.datum);
  put(text, k.zone, s.zone);
  text += "#\n";
  put(text, real.x_origin, x0);
  put(text, real.y_origin, y0);
  text += "#\n";
  put(text, k.x_count, nx);
  put(text, k.y_count, ny);
  put(text, real.x_delta, s.xdelta);
  put(text, real.y_delta, s.ydelta);
  text += "#\n";

  const std::string centre = (recio::FreeLine() << xc << yc << kStation).str();
  for (const char* list : {":NoPrecipStations     1", ":NoSnowCourses        1", ":NoTempStations       1"}) {
    put(text, k.count, list);
    text += "#\n";
    text += centre;
    text += "\n#\n";
  }
  put(text, k.count, ":NoFlowStations       1");
  text += "#\n";
  put(text, k.flow_station, xc, yc, kStation, " 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0");
  text += "#\n";
  put(text, k.count, ":NoReservoirs         1");
  text += "#\n";
  put(text, k.reservoir, xc, yc, kStation, " 0.000E+00 0.000E+00 0.000E+00 0.000E+00  0.000E+00");
  text += "#\n";
  put(text, k.count, ":NoDamageSites        1");
  text += "#\n";

  run.ch.write_raw(channel::pdl, text);
  run.ch.close(channel::pdl);
  run.con.say("new.pdl  written");
  run.con.say();
}

}  // namespace zal
