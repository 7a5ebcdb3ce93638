#pragma once
// The input status of a read as the console reports it after "ios=": 0 when
// the read worked, -1 at the end of the file, a positive code for a value that
// could not be read.
#include <cstdint>

#include "io/recio.hpp"

namespace zal {

inline constexpr std::int32_t kEndOfFile = -1;
inline constexpr std::int32_t kBadValue = 5010;

inline std::int32_t read_status(const recio::ReadResult& r) {
  switch (r.status) {
    case recio::Status::ok: return 0;
    case recio::Status::end: return kEndOfFile;
    case recio::Status::error: return kBadValue;
  }
  return kBadValue;
}

}  // namespace zal
