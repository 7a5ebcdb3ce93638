/*
 * Works out further model values from parameters already in the store and writes them back to the
 * same store, in lists counted from 1. Capacities pass through two steps:
 * monthly_interception_factors() calls monthly_factors() for each class, which raises h in place
 * and scales the factors from it, and interception_floor() may raise h again afterwards without
 * touching those factors. The other functions do not depend on one another. Bad input is handled
 * in three ways: a rank without a valid river class is reported and zeroed, an unreadable override
 * is ignored with a message, and a missing latitude ends the run.
 */
#include "parameters/derived_values.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace zal {

namespace {

using recio::FreeLine;

constexpr int kRunLog = 51;

}  // namespace

float monthly_factors(ParamStore& p, int j) {
  float hmax = 0.0f;
  // The factors need a second loop because hmax is final only after all twelve months have been
  // raised to a11.
  for (int m = 1; m <= 12; ++m) {
    p.h(m, j) = std::max(p.a11, p.h(m, j));
    hmax = std::max(hmax, p.h(m, j));
  }
  const float ftall = p.ftall(static_cast<std::size_t>(j));
  // With ftall 0.8, h 1 and hmax 2 the factor is 0.4; the peak month gets ftall itself. The test
  // on hmax avoids a division by zero.
  for (int m = 1; m <= 12; ++m) p.fpetmo(m, j) = hmax > 0.0f ? ftall * p.h(m, j) / hmax : ftall;
  return hmax;
}

void spread_channel_parameters(Store& s, recio::Console& con) {
  ParamStore& p = s.par;
  // Ties a list by rank to the list by river class that feeds it, so one more row in the table is
  // enough to spread another parameter.
  struct Pair {
    CellList<float>* cell;
    const CellList<float>* river;
  };
  const Pair pairs[] = {{&s.flz, &p.flz_o},     {&s.pwr, &p.pwr_o},     {&s.r1n, &p.r1n_o},
                        {&s.r2n, &p.r2n_o},     {&s.mndr, &p.mndr_o},   {&s.aa2, &p.aa2_o},
                        {&s.aa3, &p.aa3_o},     {&s.aa4, &p.aa4_o},     {&s.theta, &p.theta_o},
                        {&s.widep, &p.widep_o}, {&s.kcond, &p.kcond_o}, {&s.pool, &p.pool_o},
                        {&s.rlake, &p.rlake_o}};
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const auto rank = static_cast<std::size_t>(n);
    const std::int32_t k = s.ibn(rank);
    const bool known = k >= 1 && k <= s.nrvr;
    if (!known)
      con.say(FreeLine() << "rank" << n << "has river class" << k << "outside 1 -" << s.nrvr
                         << "- its channel parameters are left 0");
    // The river list is indexed only when the class is known, so a bad k never reaches it.
    for (const Pair& pr : pairs) (*pr.cell)(rank) = known ? (*pr.river)(static_cast<std::size_t>(k)) : 0.0f;
  }
}

void monthly_interception_factors(Store& s, recio::Channels& ch) {
  ParamStore& p = s.par;
  static const recio::Layout row("(A5,999F5.2)");
  // Gathers the rows of all classes, so that the log is written once, after the loop.
  std::string out;
  for (int j = 1; j <= s.classcount; ++j) {
    const float hmax = monthly_factors(p, j);
    const recio::Value hmax_label[] = {std::string_view("hmax ")};
    row.write_row(out, hmax_label, std::span<const float>(&hmax, 1));
    const recio::Value h_label[] = {std::string_view("h(  )")};
    // Passes twelve values from the address of month 1, which relies on a class's months lying
    // next to each other in memory. The same holds for fpetmo below.
    row.write_row(out, h_label, std::span<const float>(&p.h(1, j), 12));
    const recio::Value f_label[] = {std::string_view("fpetm")};
    row.write_row(out, f_label, std::span<const float>(&p.fpetmo(1, j), 12));
  }
  ch.write_raw(kRunLog, out);
}

void interception_floor(Store& s) {
  ParamStore& p = s.par;
  for (int j = 1; j <= s.classcount; ++j)
    for (int m = 1; m <= 12; ++m) p.h(m, j) = std::max(p.h(m, j), 0.01f);
}

void infiltration_potentials(Store& s) {
  ParamStore& p = s.par;
  for (int j = 1; j <= s.classcount; ++j) {
    const auto c = static_cast<std::size_t>(j);
    // An ak of 3.6 gives 3.6 / 3600 = 0.001, minus its logarithm is 3, so pot is 850. At 0 or
    // below the logarithm has no usable value, and pot is left as it was.
    if (p.ak(c) > 0.0f) p.pot(c) = 250.0f * (-std::log10(p.ak(c) / 3600.0f)) + 100.0f;
    if (p.akfs(c) > 0.0f) p.potfs(c) = 250.0f * (-std::log10(p.akfs(c) / 3600.0f)) + 100.0f;
  }
}

void ddsflg_override(Store& s, recio::Console& con, recio::Channels& ch) {
  ParamStore& p = s.par;
  if (p.ddsflg < 1) return;
  const char* name = "ddsflg_override.txt";
  std::error_code ec;
  // The form with an error code does not throw; a failed lookup counts as no file.
  if (!std::filesystem::exists(name, ec)) return;
  ch.note_input(name);
  std::optional<recio::LineSource> src = recio::LineSource::open(name);
  std::int32_t value = p.ddsflg;
  recio::ReadResult r;
  if (src) {
    recio::ListReader reader(*src);
    r = reader.read({&value});
  } else {
    // Taken before anything else is called, because building the message could change errno.
    const int error = errno;
    ch.tell(recio::open_failure(name, std::string(name) + " could not be opened for reading", error));
  }
  if (!src || !r) {
    con.say(std::string(name) + ": no whole number could be read from it; ddsflg stays " +
            std::to_string(p.ddsflg));
    return;
  }
  p.ddsflg = value;
  con.say("---------------------------------------------");
  con.say("DDS_flag set to `0` for normal production run");
  con.say();
}

namespace {

struct Trig {
  float sin, cos, tan;
};
Trig trig_of_degrees(float degrees) {
  const float phi = degrees * 3.1416f / 180.0f;
  return {std::sin(phi), std::cos(phi), std::tan(phi)};
}

}  // namespace

void latitude_tables(Store& s, recio::Console& con, std::string_view file) {
  ParamStore& p = s.par;
  // A negative na would turn into a huge unsigned count.
  const auto n_cells = static_cast<std::size_t>(s.na > 0 ? s.na : 0);
  const bool keep = p.keep_latitude_tables;
  if (keep && !p.sinlat.allocated()) {
    allocate_group("Error with allocation of rivtype in rdpar", [&] {
      p.sinlat.allocate(n_cells);
      p.coslat.allocate(n_cells);
      p.tanlat.allocate(n_cells);
    });
  }
  // The cells worked out: every cell, or as many as tables made before hold.
  const std::size_t n_set = keep ? std::min(n_cells, p.sinlat.size()) : n_cells;
  const auto set = [&p](std::size_t n, const Trig& t) {
    p.sinlat(n) = t.sin;
    p.coslat(n) = t.cos;
    p.tanlat(n) = t.tan;
  };
  // For any other method nothing is filled or said, though the tables may have been allocated
  // above.
  if (p.flgevp2 == 2.0f) {
    if (p.lat == 0.0f) {
      con.say();
      con.say("You have lat = 0.0  and flgevp2 = 2.0");
      con.say("in the par file");
      con.say("flgevp2 = 2.0 requires a value for the lat");
      con.say("to use original monthly_climate_normals file");
      con.say("the value of lat in the par file must be set as");
      con.say("the mid north-south latitude of the watershed");
      con.say();
      recio::stop_because("parameter file " + recio::shown_text(file) +
                              ": lat is 0, but flgevp2 = 2 needs lat, the mid north-south latitude of the watershed",
                          "Program aborted in read_par_parser @ L1713");
    }
    if (keep) {
      // One latitude serves the whole basin, so its sines are worked out once and copied to each
      // cell.
      const Trig t = trig_of_degrees(p.lat);
      for (std::size_t n = 1; n <= n_set; ++n) set(n, t);
    }
  } else if (p.flgevp2 == 4.0f) {
    con.say();
    con.say();
    con.say("NEW:   flgevp2 = 4 option");
    con.say("the general mid-basin lat parameter in the par file");
    con.say("will be replaced by the lat for each grid.");
    con.say();
    con.say();
    con.say("NEW <<<<");
    con.say("variable lat is calculated based on the latitude");
    con.say(FreeLine() << "of the origin given in the par file as" << p.lat);
    const float origin = p.lat;
    const float step = s.ydelta / 111120.0f;
    // Stays -90 when there are no cells.
    float north_most = -90.0f;
    for (std::size_t n = 1; n <= n_set; ++n) {
      // Half a row is taken off to reach the cell's middle: with ydelta 1111.2 a step is 0.01
      // degrees, and row 3 lies 0.025 above the origin. p.lat serves as the working variable here
      // and is put back after the loop.
      p.lat = origin + (static_cast<float>(s.yyy(n)) - 0.5f) * step;
      north_most = std::max(north_most, p.lat);
      if (keep) set(n, trig_of_degrees(p.lat));
    }
    p.lat = origin;
    con.say(FreeLine() << "north-most latitude:" << north_most);
    con.say("Please check");
    con.say();
  }
}

}  // namespace zal
