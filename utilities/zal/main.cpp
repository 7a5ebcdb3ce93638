// zal: the basin pre-processor. One pass from start-up to the last output;
// each step is a function named after what it does.
#include <iostream>

#include "run.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::optional<std::string_view> arg;
  if (argc > 1) arg = argv[1];
  return zal::run_program(std::cin, std::cout, std::cerr, arg, zal::run_sequence);
}
