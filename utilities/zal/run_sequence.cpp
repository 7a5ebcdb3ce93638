// The run sequence of the basin builder: one call per step, in the order of
// the run.
#include "answers.hpp"
#include "bankfull.hpp"
#include "cell_checks.hpp"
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

void run_sequence(Run& run, std::optional<std::string_view> arg) {
  start_up(run, arg);
  read_answers(run);
  read_map_header(run);
  read_first_blocks(run);
  order_drainage(run);
  set_outlets(run);
  read_more_grids(run);
  read_land_cover(run);
  combine_classes(run);
  adjust_class_shares(run);
  read_bankfull(run);
  check_cells(run);
  extract_sub_watershed(run);
  trim_and_hand_off(run);
  write_listings(run);
  write_watershed_file(run);
  write_elevation_grids(run);
  write_output_selection_template(run);
  write_station_list_template(run);
  run_closing_checks(run);
  write_reach_locations(run);
  write_river_profiles(run);
  run_ending(run);
}

}  // namespace zal
