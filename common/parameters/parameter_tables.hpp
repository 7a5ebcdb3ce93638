#pragma once
// What both parameter-file readers do before they read: make the parameter
// table groups still missing, and make sure tables made earlier (by the basin
// builder, the snow-curve reader, or a reader call with other counts) hold
// every entry a read fills.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

// Allocates every parameter table group not yet allocated; a failure stops
// the run with that group's message.
void allocate_parameter_groups(Store& s, recio::Console& con);

// Stops the run, naming `table` and the reader, when `have` entries are fewer than `want`.
void need_entries(std::size_t have, std::int32_t want, std::string_view table, std::string_view reader);

// The tables both readers fill, checked against classcount, nrvr and naa.
void check_parameter_tables(const Store& s, std::string_view reader);

// The largest channel type whose single-precision copy itype_real converts
// back to a 32-bit integer: from 2147483584 up the copy rounds to 2^31.
inline constexpr std::int32_t kLargestItype = 2147483583;
static_assert(static_cast<float>(kLargestItype) < 2147483648.0f &&
              static_cast<float>(kLargestItype + 1) == 2147483648.0f);

// Stops the run, naming the file and the line, when the itype read there
// lies above kLargestItype.
void check_itype(std::int32_t itype, std::string_view file, std::size_t line, std::string_view reader);

// The reason of a stop on one class's value read from the parameter file
// `file`, one line: "parameter file F: rec of class 3 is -1; it must be 0 or
// more" (`classes` is "class" or "river class").
std::string class_value_reason(std::string_view file, std::string_view name, std::string_view classes, int j,
                               float value, std::string_view expected);
// The reason of a stop on a count record of the parameter file `file` that
// differs from the watershed's count, one line: "parameter file F line 40:
// :RiverClasses is 3, but the watershed has 2 river classes".
std::string count_reason(std::string_view file, std::size_t line, std::string_view keyword, std::int32_t found,
                         std::int32_t have, std::string_view counted);
// What both readers expect of widep.
inline constexpr std::string_view kWidthDepthRule =
    "the width/depth ratio must be above 0 when Manning n is the roughness parameter";

}  // namespace zal
