// zal: the basin pre-processor. One pass from start-up to the last output;
// each step is a function named after what it does.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "io/console_output.hpp"
#include "io/memory_reserve.hpp"
#include "run.hpp"

int main(int argc, char** argv) {
  // Before anything is opened: no input, output or lock may take 0, 1 or 2.
  const recio::HeldDescriptors held = recio::hold_standard_descriptors();
  // Before anything allocates, so that a run that runs out of memory later
  // still has enough to stop cleanly.
  if (!recio::keep_memory_reserve()) return zal::stop_before_start_for_memory();
  try {
    std::ios::sync_with_stdio(false);
  } catch (const std::bad_alloc&) {
    return zal::stop_before_start_for_memory();
  }
  if (held.open_error != 0) {
    std::cerr << "cannot open /dev/null for a closed standard descriptor: " << std::strerror(held.open_error) << '\n';
    return 1;
  }

  recio::ConsoleOutput console(STDOUT_FILENO, held.output ? EBADF : 0);
  std::ostream out(&console);
  std::cin.tie(&out);
  std::optional<std::string_view> arg;
  if (argc > 1) arg = argv[1];
  int status = zal::run_program(std::cin, out, std::cerr, arg, zal::run_sequence);

  // The outputs are in place by now; a console that lost lines fails the run.
  out.flush();
  if (console.error() != 0) {
    std::cerr << "error writing standard output: " << std::strerror(console.error()) << '\n' << std::flush;
    status = 1;
  }
  std::cin.tie(nullptr);
  return status;
}
