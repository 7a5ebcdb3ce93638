#pragma once
// The map of the fixture nca_dem in fixed columns (the older layout).
#include <string>

namespace testing_zal {

// The first line is no comment, the blocks stand in fields of 4 columns
// (directions 2). Line 16 holds the title of the elevation block, line 26
// that of the direction block.
inline const std::string kFixedMap =
    "Fixed-column map of the nca_dem basin\n"
    ":Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n:xOrigin 500000.0\n:yOrigin 4000000.0\n"
    ":xCount 5\n:yCount 4\n:xDelta 1000.0\n:yDelta 1000.0\n"
    ":contourInterval 10.0\n:imperviousArea 0.0\n:classCount 4\n:elevConversion 1.0\n:endHeader\n"
    "elevations\n"
    "   0   0   0   0   0\n   0 130 120 110   0\n   0 125 100 105   0\n   0   0  50   0   0\n"
    "fractions\n"
    "   0   0   0   0   0\n   0 100 100 100   0\n   0 100 100 100   0\n   0   0   0   0   0\n"
    "directions\n"
    " 0 0 0 0 0\n 0 3 4 5 0\n 0 2 4 6 0\n 0 0 4 0 0\n"
    "river classes\n"
    " 0 0 0 0 0\n 0 1 1 1 0\n 0 1 1 1 0\n 0 0 1 0 0\n"
    "contour counts\n"
    " 0 0 0 0 0\n 0 2 2 2 0\n 0 2 2 2 0\n 0 0 0 0 0\n"
    "channel counts\n"
    " 0 0 0 0 0\n 0 1 1 1 0\n 0 1 1 1 0\n 0 0 0 0 0\n"
    "reach numbers\n"
    " 0 0 0 0 0\n 0 0 0 0 0\n 0 0 0 0 0\n 0 0 0 0 0\n"
    "forest\n"
    "   0   0   0   0   0\n   0  60  60  60   0\n   0  60  60  60   0\n   0   0   0   0   0\n"
    "crops\n"
    "   0   0   0   0   0\n   0  40  40  40   0\n   0  40  40  40   0\n   0   0   0   0   0\n"
    "water\n"
    "   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   0   0\n"
    "impervious\n"
    "   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   0   0\n";

}  // namespace testing_zal
