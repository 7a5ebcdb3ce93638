#pragma once
// Writers build the text of an output file in memory and hand it to the file's
// channel each time it holds this many bytes, then once more at the end.
// A test build may set it far smaller (the build option ZAL_FLUSH_BYTES), so
// that small fixtures hand their text over many times: a hand-over that
// repeats or loses bytes then shows in every output those tests check.
#include <cstddef>

namespace recio {

#ifdef ZAL_FLUSH_BYTES
inline constexpr std::size_t kFlushBytes = ZAL_FLUSH_BYTES;
#else
inline constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
#endif

}  // namespace recio
