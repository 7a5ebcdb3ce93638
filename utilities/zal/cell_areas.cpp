// Elevations and fractions in the units the run works with, and the area and
// side of every cell. All in single precision, in the order written.
#include "cell_areas.hpp"

#include <cmath>
#include <string>

#include "map_file.hpp"

namespace zal {

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

float km_per_degree_latitude(float phi) {
  return 111.136f - 0.5623f * std::cos(2.0f * phi) + 0.0011f * std::cos(4.0f * phi);
}
float km_per_degree_longitude(float phi) {
  return 111.4172f * std::cos(phi) - 0.094f * std::cos(3.0f * phi) + 0.0002f * std::cos(5.0f * phi);
}

// A cell area is a positive finite number of square metres; `which` names the
// cells in the message.
void check_area(const Run& run, float area, const std::string& which) {
  if (area > 0.0f && std::isfinite(area)) return;
  recio::stop(map_file_label(run) + ": " + which + " come out with an area of " + recio::real_text(area) +
              " square metres; a cell area must be above 0 and finite");
}

// Every row edge of a LATLONG grid lies between the poles. Beyond a pole the
// area formula turns positive again past 270 degrees, so the sign of an area
// does not show it; the edges are tested themselves. `edge` is "southern" or
// "northern".
void check_latitude(const Run& run, int row, std::string_view edge, float latitude) {
  if (latitude >= -90.0f && latitude <= 90.0f) return;
  recio::stop(map_file_label(run) + ": row " + std::to_string(row) + " has its " + std::string(edge) +
              " edge at latitude " + recio::real_text(latitude) +
              ", past a pole; every row edge of a LATLONG grid (:yOrigin + i x :yDelta) must lie between latitudes "
              "-90 and 90");
}

}  // namespace

void convert_elevations(Run& run) {
  Store& s = run.s;
  const float factor = run.v.elvconv;
  for (int i = 1; i <= s.ycount; ++i) {
    float* row = s.elv_2d.row_ptr(i);
    for (int j = 0; j < s.xcount; ++j) row[j] = row[j] * factor;
  }
  run.v.elvconv = 1.0f;
}

void convert_fractions(Run& run) {
  Store& s = run.s;
  if (s.ycount < 1 || s.xcount < 1) return;
  // A negative first value would mean km² per cell, which needs the cell side
  // before it is known.
  if (s.frac_2d(s.ycount, 1) < 0.0f)
    recio::stop(map_file_label(run) +
                ": the fraction block starts with a negative value; give each cell's share of the basin in percent "
                "(0 to 100)");
  for (int i = 1; i <= s.ycount; ++i) {
    float* row = s.frac_2d.row_ptr(i);
    for (int j = 0; j < s.xcount; ++j) row[j] = row[j] / 100.0f;
  }
}

void compute_cell_areas(Run& run) {
  Store& s = run.s;
  RunValues& v = run.v;

  if (!(v.slopemin >= 1.0e-7f)) v.slopemin = 1.0e-7f;  // also a slope that is not a number
  if (v.slopemin > 1.0f) v.slopemin = 1.0f;

  // The same prefix test as the header's projection check: "UTM83" is UTM.
  const std::string_view c = s.coordsys.view();
  if (c.substr(0, 3) == "UTM" || c.substr(0, 9) == "CARTESIAN") {
    const float area = s.ydelta * s.xdelta;
    check_area(run, area, "cells of :xDelta " + recio::real_text(s.xdelta) + " by :yDelta " + recio::real_text(s.ydelta));
    const float side = std::sqrt(area);
    s.al = side;
    for (int i = 1; i <= s.ycount; ++i) {
      for (int j = 1; j <= s.xcount; ++j) {
        s.areamet(i, j) = area;
        s.frac_2d(i, j) = s.frac_2d(i, j) * area;
        s.ch_length_2d(i, j) = side;
      }
    }
    return;
  }

  check_latitude(run, 1, "southern", s.yorigin);
  for (int i = 1; i <= s.ycount; ++i) {
    // The area is taken at the latitude of the row's northern edge.
    const float north = s.yorigin + static_cast<float>(i) * s.ydelta;
    check_latitude(run, i, "northern", north);
    const float phi = north * kDegree;
    const float area =
        s.ydelta * km_per_degree_latitude(phi) * s.xdelta * km_per_degree_longitude(phi) * 1000.0f * 1000.0f;
    // At a pole a degree of longitude has no length.
    const std::string where = std::abs(north) == 90.0f ? ": the grid reaches the pole, where its cells" : "; its cells";
    check_area(run, area, "row " + std::to_string(i) + " has its northern edge at latitude " + recio::real_text(north) +
                              where);
    const float side = std::sqrt(area);
    for (int j = 1; j <= s.xcount; ++j) {
      s.areamet(i, j) = area;
      s.frac_2d(i, j) = s.frac_2d(i, j) * area;
      s.ch_length_2d(i, j) = side;
    }
  }
  // The nominal side is that of the centre cell; a grid of one row or column
  // takes its first row or column.
  if (s.ycount >= 1 && s.xcount >= 1)
    s.al = std::sqrt(s.areamet(std::max(1, s.ycount / 2), std::max(1, s.xcount / 2)));
  const float a = (s.yorigin + s.ydelta * static_cast<float>(s.ycount) * 0.5f) * kDegree;
  v.centre_width_km = s.xdelta * km_per_degree_longitude(a);
  v.centre_height_km = s.ydelta * km_per_degree_latitude(a);
}

}  // namespace zal
