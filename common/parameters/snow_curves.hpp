#pragma once
// The reader of the snow depletion curve file named in fln(13): per
// land-cover class the number of curve points, the receiving class for snow
// redistribution and the largest snow water equivalent before redistribution
// (columns (2I5,F10.0)), then the class's points, snow-covered area fraction
// and snow water equivalent (columns (2F10.3), three implied decimals).
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Reads the file on channel 43 in two passes: the first takes the class
// records and steps over the points, so that the curve tables sdcsca and sdcd
// can be sized (points by classes) before any point is stored; the second
// reads the points. The first call makes the curve tables and stops when a
// parameter reader has made them already; a later call whose file has more
// points or classes makes them larger, keeping what they hold. snocap is held
// at most 8850. The checks only report, on the console and in the run log
// (channel 51). A record that cannot be read (or a number that is not finite)
// stops the run with the record's number on the console; the stop's reason
// names the file, the line and the text.
//
// Needs: classcount at least 1; nsdc, idump and snocap with classcount
// entries; fln(13) the file's name.
void rdsdc(Store& s, recio::Console& con, recio::Channels& ch);

}  // namespace zal
