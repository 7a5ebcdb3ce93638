#pragma once
// The r2s grid reader: one single-attribute grid file, a keyword header and
// one block of values.
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Reads the r2s file `filename1` (whole, less trailing blanks) on channel `unit`.
// The header keywords fill the geometry fields of grid_header (projection,
// ellipsoid, zone, origin, counts, deltas; a field whose keyword is absent
// keeps its value); the values fill inarray(1..ycount, 1..xcount), row 1 the
// first row of the file (the southern row). inarray is allocated when it is
// not yet, or again when it is too small for the file's counts. The header
// lines and the values found are echoed on the console. An unopenable file,
// an unknown projection, a header that ends early, a value that is not a
// number and a file with fewer rows than its header says stop the run, naming
// the file and the line.
void read_r2s_beta(Store& s, recio::Console& con, recio::Channels& ch, int unit, std::string_view filename1);

}  // namespace zal
