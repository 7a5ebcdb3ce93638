#pragma once
// The r2c grid writer: a keyword header, then one block of values per class
// or per time frame. Called once for the header and once for each block; the
// file stays open on its channel between calls and the last block closes it.
#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Before the header call (frame_no = class_no = 0) the caller sets the
// grid_header fields, its comment_count (with hdrcomment/hdrcomment_value)
// and the name in fln(file_slot); the header call opens that file on `unit`
// and writes the header. Before each data call it fills outarray(1..ycount,
// 1..xcount) of grid_header's counts and, for frames, the frame date fields.
// A data call writes frame frame_no (class_no = 0) or the block of class
// class_no, in the number layout chosen by no_signif_digits, and the call
// with frame_no >= no_frames and class_no >= no_classes closes the file and
// reports it to the run log and the console. At most one of no_frames and
// no_classes may exceed 1.
void write_r2c(Store& s, recio::Console& con, recio::Channels& ch, int unit, int file_slot, int no_frames,
               int no_classes, int frame_no, int class_no, int no_signif_digits);

}  // namespace zal
