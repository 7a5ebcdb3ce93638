#pragma once
// The positional reader of the sectioned parameter file: the same sections
// as the keyword reader reads, taken record by record in a fixed order
// (global, routing, hydrological, snow, interception capacity, monthly
// evapotranspiration, optimisation switches, API limits, hydrological limits,
// global snow limits, snow limits, routing limits, global limits), so it reads
// only files laid out in that order.
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Reads the parameter file named in fln(ifn) on channel `iunit` into the
// parameter store: allocates the parameter groups that are missing and sets
// the defaults, reads the three header records and the thirteen sections,
// closes the file, gives cells 1..naa the channel values of their river class,
// tests and mends the values, and derives the monthly factors, pot, potfs and
// the latitude terms. Channel 51 (the run log) is refused. Every fault stops
// the run.
//
// Needs: classcount (at least 2) and nrvr; na, naa and ibn; the per-cell
// channel tables with at least naa entries; nsdc, snocap and idump with
// classcount entries; keep_iopt, a12_check_flag, wetland_flag and trcflg as
// the caller wants them; the run log open on channel 51.
void read_par(Store& s, recio::Console& con, recio::Channels& ch, int iunit, int ifn);

}  // namespace zal
