#pragma once
// Values the parameter readers derive from what they have read.
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Class j's monthly interception capacities raised to at least a11, and its
// monthly evaporation factors: fpetmo(m, j) = ftall(j) * h(m, j) / hmax, hmax
// being the class's largest capacity. A class without any capacity (hmax 0)
// gets ftall(j) in every month. Returns hmax.
float monthly_factors(ParamStore& p, int j);

// Ranks 1..naa take the channel parameters of their river class ibn(n). A
// rank whose class lies outside 1..nrvr keeps 0 and is reported.
void spread_channel_parameters(Store& s, recio::Console& con);

// Monthly capacities and evaporation factors of every class, with three
// lines per class in the run log (channel 51).
void monthly_interception_factors(Store& s, recio::Channels& ch);
// Interception capacities raised to at least 0.01.
void interception_floor(Store& s);
// Infiltration potentials pot and potfs of the classes with ak, akfs above 0.
void infiltration_potentials(Store& s);
// In an optimisation run, "ddsflg_override.txt" may replace ddsflg. It is
// noted as an input of the run on `ch` first, so that it is never read from a
// file the run has written.
void ddsflg_override(Store& s, recio::Console& con, recio::Channels& ch);
// sinlat, coslat, tanlat of every cell for the evaporation methods 2 and 4;
// `file` names the parameter file in the reason of a stop. With
// keep_latitude_tables false no table is made or filled; the lines and the
// stop are the same.
void latitude_tables(Store& s, recio::Console& con, std::string_view file);

}  // namespace zal
