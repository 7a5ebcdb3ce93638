#pragma once
// The parameter file writers of the suite: the keyword file (version 10.1)
// and the older column-layout file (version 9.5). Each writes the parameter
// store as a parameter-file reader or its caller has left it, one complete
// file in one pass, or echoes the same text into the run log (channel 51).
// No step of the basin builder calls them.
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Writes the keyword parameter file, version 10.1, to channel `unit`: the
// header with the kept comment lines, then the thirteen sections in the
// order the keyword reader takes them.
//
//  - unit 51 (the run log): an echo heading, then the file's text; nothing is
//    opened or closed and par_version is left as it stands.
//  - any other unit: par_version becomes 10.1; with fnum other than 0 the file
//    filename[fnum] (entries from 1) is opened on `unit`, else the lines go to
//    whatever `unit` holds; `unit` is closed at the end.
//  - fnum 26 folds each class's fratio into the interception capacities and
//    writes the fratio line as 1.0.
//
// On entry itype becomes itype_real truncated; before the evapotranspiration
// table is written evap is set to 0 for every class and month. A class or
// river-class name that the keyword reader could not take back bare is
// written quoted. Needs every per-class table with classcount entries and
// every river-class table with nrvr entries; a smaller table, an fnum outside
// filename, an itype_real outside the 32-bit range, a file that cannot be
// opened, or one that cannot be written in full stops the run (before the
// "written" line).
void write_par_10(Store& s, recio::Console& con, recio::Channels& ch, int unit, int fnum);

// Writes the column-layout parameter file, version 9.5, to channel `unit`:
// the version, switch and coefficient lines, the river-class rows, the
// land-class and seasonal rows, the interception table and the limit lines.
//
//  - unit 51 (the run log): an echo heading, the file's text, two empty
//    lines; nothing is opened or closed and par_version is left as it stands.
//  - any other unit: par_version becomes 9.5; "new.par" is opened on `unit`
//    when program_name begins with "zal", else "basin/new.par" when flag is
//    1, else the lines go to whatever `unit` holds; `unit` is closed at the end.
//
// On entry itype becomes itype_real truncated, and the labels and comments of
// title and par_comment_table entries 67 to 99 are set. Rows of more than 99
// values are written on one line; labels never set are written as blanks;
// names are quoted as in the keyword file. Needs every per-class table with
// classcount entries, every river-class table with nrvr entries (and
// nrvr_par for the limit lines); a smaller table, an itype_real outside the
// 32-bit range, a file that cannot be opened, or one that cannot be written
// in full stops the run (before the "written" line).
void write_par(Store& s, recio::Console& con, recio::Channels& ch, int unit, int flag);

}  // namespace zal
