#pragma once
// Non-contributing areas: the share of every basin cell that does not drain
// to the channel, from the raster nca.r2s.
//
// Expects: the basin grid geometry, fln allocated, the run log open on
// channel 51, channel 200 free, nca not allocated.
//
// Leaves: fln(200) = "nca.r2s". Without that file, nca_use_frac false and
// nothing else (only the banner is printed). With it: nca(row, column) the
// share, 0 to 1, of the raster pixels whose centre lies in the cell that are
// not 1 (0 for a cell no pixel reaches), and nca.xyz written and closed, with
// one record per cell of the grid: x and y of the cell centre and its share.
// nca.r2s is read by line positions: twelve lines skipped, the projection on
// line 13, then the geometry lines of that projection's header layout; its
// values, whole numbers, start after the line whose first word is
// ":EndHeader" (any letter case). An unknown projection or an unreadable or
// truncated raster stops the run, naming the file and the line.
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

void non_ca(Store& s, recio::Console& con, recio::Channels& ch);

}  // namespace zal
