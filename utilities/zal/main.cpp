// zal: the basin pre-processor. One pass from start-up to the last output;
// each step is a function named after what it does.
#include <iostream>

#include "answers.hpp"
#include "drainage_order.hpp"
#include "elevation_grids.hpp"
#include "grid_blocks.hpp"
#include "map_header.hpp"
#include "outlets.hpp"
#include "output_selection_template.hpp"
#include "reach_locations.hpp"
#include "river_profiles.hpp"
#include "run.hpp"
#include "station_list_template.hpp"

namespace {

void run_sequence(zal::Run& run, std::optional<std::string_view> arg) {
  zal::start_up(run, arg);
  zal::read_answers(run);
  zal::read_map_header(run);
  zal::read_first_blocks(run);
  zal::order_drainage(run);
  zal::set_outlets(run);
  zal::write_elevation_grids(run);
  zal::write_output_selection_template(run);
  zal::write_station_list_template(run);
  zal::run_closing_checks(run);
  zal::write_reach_locations(run);
  zal::write_river_profiles(run);
  zal::run_ending(run);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::optional<std::string_view> arg;
  if (argc > 1) arg = argv[1];
  return zal::run_program(std::cin, std::cout, std::cerr, arg, run_sequence);
}
