#pragma once
// File-type helpers over the file-name table.
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Tells the type of the file named in fln(file_slot): the (up to) three
// characters after the last "." of the name's last path component, padded with
// blanks; blank when that component has no ".". Sets filetype, chars (the name
// up to and including that ".") and filename_length (the dot's position + 3).
void find_filetype(Store& s, int file_slot);

// Puts into fln(new_slot) the newer style of the name in fln(file_slot): the
// name before its type's ".", "_", the old type, "." and `ext`, whole however
// long; reports the type on channel 98 and the new name on the console.
void create_filename(Store& s, recio::Console& con, recio::Channels& ch, int file_slot, int new_slot,
                     std::string_view ext);

}  // namespace zal
