#pragma once
#include "run.hpp"

namespace zal {

// river01.xyz ... river10.xyz: up to ten channels traced through the basin,
// each cell with its distance from the outlet (chainage) and its elevation,
// every record copied to the run log. Channel 1 is the longest flow path;
// each further channel is the path that runs longest before it meets a
// channel already traced. Runs only when lastgrid(1) is the last basin rank.
void write_river_profiles(Run& run);

}  // namespace zal
