// zal: the basin pre-processor. One pass from start-up to the last output;
// each step is a function named after what it does.
#include <iostream>

#include "answers.hpp"
#include "drainage_order.hpp"
#include "grid_blocks.hpp"
#include "listings.hpp"
#include "map_header.hpp"
#include "outlets.hpp"
#include "run.hpp"
#include "sub_watershed.hpp"
#include "trimming.hpp"
#include "watershed_file.hpp"

namespace {

void run_sequence(zal::Run& run, std::optional<std::string_view> arg) {
  zal::start_up(run, arg);
  zal::read_answers(run);
  zal::read_map_header(run);
  zal::read_first_blocks(run);
  zal::order_drainage(run);
  zal::set_outlets(run);
  zal::extract_sub_watershed(run);
  zal::trim_and_hand_off(run);
  zal::write_listings(run);
  zal::write_watershed_file(run);
  zal::run_ending(run);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::optional<std::string_view> arg;
  if (argc > 1) arg = argv[1];
  return zal::run_program(std::cin, std::cout, std::cerr, arg, run_sequence);
}
