// zal: the basin pre-processor. One pass from start-up to the last output;
// each step is a function named after what it does.
#include <iostream>
#include <new>

#include "io/memory_reserve.hpp"
#include "run.hpp"

int main(int argc, char** argv) {
  // Before anything allocates, so that a run that runs out of memory later
  // still has enough to stop cleanly.
  if (!recio::keep_memory_reserve()) return zal::stop_before_start_for_memory();
  try {
    std::ios::sync_with_stdio(false);
  } catch (const std::bad_alloc&) {
    return zal::stop_before_start_for_memory();
  }
  std::optional<std::string_view> arg;
  if (argc > 1) arg = argv[1];
  return zal::run_program(std::cin, std::cout, std::cerr, arg, zal::run_sequence);
}
