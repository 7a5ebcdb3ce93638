#pragma once
// What the positional reader does after the parameter file is closed, in
// this order: the river-class values spread onto the cells, the checks of the
// global coefficients and river-class values, the class names and roles, the
// checks of the per-class values, then the derived tables and latitude terms.
// Each check either replaces a value by its default with a notice, warns,
// pauses, or stops the run; notices for the run log go to channel 51. `file`
// names the parameter file in the reason of a stop.
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal::positional {

// Cells 1..naa take the channel values of their river class; with ddsflg 1
// the debug level is set to 0.
void spread_river_classes(Store& s, recio::Console& con);
// a7, a3, a4, a12, a9, a10 and the per-river-class flz_o, pwr_o, widep_o,
// theta_o and kcond_o.
void check_coefficients_and_river_classes(Store& s, recio::Console& con, recio::Channels& ch, std::string_view file);
// Glacier, wetland and water names in one spelling, the glacier class, the
// tracer switch and, on request, the place of the wetland class.
void set_class_roles(Store& s, recio::Console& con, std::string_view file);
// rec, the water class's ak, akfs and fpet, fmadjust, ffcap, spore and the
// sublimation factors.
void check_class_parameters(Store& s, recio::Console& con, std::string_view file);
// tempa3's floor, the monthly capacities and factors (logged), the recharge
// coefficients, the lower-zone report, pot and potfs, and the latitude terms.
void derive_tables(Store& s, recio::Console& con, recio::Channels& ch, std::string_view file);

}  // namespace zal::positional
