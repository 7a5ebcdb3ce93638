// The run sequence of the basin builder: start-up, the steps in the order of
// the run, and the run ending.
#include "answers.hpp"
#include "bankfull.hpp"
#include "cell_checks.hpp"
#include "channel_parameter_grid.hpp"
#include "class_combination.hpp"
#include "class_shares.hpp"
#include "drainage_order.hpp"
#include "elevation_grids.hpp"
#include "grid_blocks.hpp"
#include "land_cover.hpp"
#include "listings.hpp"
#include "map_header.hpp"
#include "more_grids.hpp"
#include "outlets.hpp"
#include "output_selection_template.hpp"
#include "reach_locations.hpp"
#include "river_profiles.hpp"
#include "run.hpp"
#include "station_list_template.hpp"
#include "sub_watershed.hpp"
#include "trimming.hpp"
#include "watershed_file.hpp"

namespace zal {

// Drives a run from a fixed table of steps, called one after another on the same Run, so each step
// finds what earlier ones left in the store and run values. Table order is therefore a data
// dependency: extract_sub_watershed counts the empty margins that write_station_list_template
// later subtracts from the grid size. A stop raised in a step is an exception that skips the
// remaining steps and is caught in run_in_frame.
std::span<const RunStep> run_steps() {
  // Static storage keeps the returned span valid after the call, since a span does not own its
  // elements.
  static constexpr RunStep steps[] = {
      {"read_answers", read_answers},
      {"read_map_header", read_map_header},
      {"read_first_blocks", read_first_blocks},
      {"order_drainage", order_drainage},
      {"set_outlets", set_outlets},
      {"read_more_grids", read_more_grids},
      {"read_land_cover", read_land_cover},
      {"combine_classes", combine_classes},
      {"adjust_class_shares", adjust_class_shares},
      {"read_bankfull", read_bankfull},
      {"check_cells", check_cells},
      {"extract_sub_watershed", extract_sub_watershed},
      {"trim_and_hand_off", trim_and_hand_off},
      {"write_listings", write_listings},
      {"write_watershed_file", write_watershed_file},
      {"write_elevation_grids", write_elevation_grids},
      {"write_channel_parameter_grid", write_channel_parameter_grid},
      {"write_output_selection_template", write_output_selection_template},
      {"write_station_list_template", write_station_list_template},
      {"run_closing_checks", run_closing_checks},
      {"write_reach_locations", write_reach_locations},
      {"write_river_profiles", write_river_profiles},
  };
  return steps;
}

void run_sequence(Run& run, std::optional<std::string_view> arg) {
  // Must come first: it registers late-read inputs and allocates lastgrid before a step can use
  // them.
  start_up(run, arg);
  for (const RunStep& step : run_steps()) step.run(run);
  // Ends by raising the stop with status 0; a plain return from here would be reported as a failed
  // run.
  run_ending(run);
}

}  // namespace zal
