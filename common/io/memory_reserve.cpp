#include "io/memory_reserve.hpp"

#include <cstdlib>
#include <new>
#include <string>

#include "io/input_file.hpp"

namespace recio {

namespace {

// Enough for the exception, the stop text and its reason, and the closing of
// every file, however many channels are open.
constexpr std::size_t kReserveBytes = std::size_t{64} << 10;

void* reserve = nullptr;

std::string& place() {
  static std::string where;
  return where;
}

// Noting the place allocates too: when that fails, this handler is called
// again from within, and then only throws.
void give_back_reserve_and_throw() {
  static bool noting = false;
  std::free(reserve);
  reserve = nullptr;
  if (!noting) {
    noting = true;
    try {
      place() = file_being_read();
    } catch (const std::bad_alloc&) {
      place().clear();  // not even the reserve was enough to say where
    }
    noting = false;
  }
  throw std::bad_alloc();
}

}  // namespace

bool keep_memory_reserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveBytes);
  if (reserve == nullptr) return false;
  std::set_new_handler(give_back_reserve_and_throw);
  return true;
}

std::string_view where_memory_ran_out() { return place(); }

std::string said_where_memory_ran_out(std::string_view text) {
  std::string said(text);
  if (!place().empty()) {
    said += " while reading ";
    said += place();
  }
  return said;
}

}  // namespace recio
