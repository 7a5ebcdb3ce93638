#pragma once
// The reader of the watershed's keyword parameter file.
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Reads the keyword parameter file named in fln(fln_slot) into the parameter
// store: allocates the parameter groups that are missing and sets the
// defaults, loads the file into the line table, reads the thirteen sections
// in their fixed order, then tests, defaults and normalises the values and
// derives the per-cell channel parameters (ranks 1..naa, through ibn), the
// monthly evaporation factors, the infiltration potentials and the latitude
// tables (none when the caller set keep_latitude_tables false). `unit_no` is
// the channel the caller associated with the file; it is closed at the end
// unless it is the run log's. The debug level iopt is 0 afterwards. Every
// fault stops the run.
//
// Needs: classcount (at least 2) and nrvr; na, naa, yyy and ibn; the per-cell
// channel tables with at least naa entries; nsdc, snocap and idump with
// classcount entries; the run log open on channel 51.
void read_par_parser(Store& s, recio::Console& con, recio::Channels& ch, int unit_no, int fln_slot);

}  // namespace zal
