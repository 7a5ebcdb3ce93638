// The river-class, contour, channel and reach blocks: river classes per rank
// and their warnings, the echoes, the fetch over the lake, bad rows.
#include <gtest/gtest.h>

#include "support/small_basin.hpp"
#include "zal/more_grids.hpp"

namespace zal {
namespace {

using testing_zal::SmallBasin;
using testing_zal::small_header;
using testing_zal::stop_text;
using testing_zal::kSmallFirstBlocks;
using testing_zal::kSmallOtherGrids;
using testing_zal::kSmallRiverClasses;

TEST(MoreGrids, RiverClassesPerRankAndFetchOverTheLake) {
  SmallBasin b(small_header(3) + kSmallFirstBlocks + kSmallRiverClasses + kSmallOtherGrids);
  b.up_to_outlets();
  read_more_grids(b.h.run);
  const Store& s = b.h.s;
  EXPECT_EQ(s.na, 10);
  EXPECT_EQ(s.naa, 9);
  EXPECT_EQ(s.nrvr, 3);  // class 3 lies outside the basin
  const std::int32_t ibn[] = {1, 1, 2, 1, 1, 2, 1, 1, 2, 0};  // ranks 1..10
  for (std::size_t n = 1; n <= 10; ++n) EXPECT_EQ(s.ibn(n), ibn[n - 1]) << n;
  EXPECT_EQ(s.mndr.size(), 10u);  // channel parameters, one per rank
  EXPECT_EQ(s.irough_2d(3, 2), 2);
  EXPECT_EQ(s.ichnl_2d(2, 4), 1);
  EXPECT_EQ(s.ireach_2d(3, 4), 1);

  // Lake 1 fills the middle row; the outer columns are never stepped onto.
  EXPECT_FLOAT_EQ(s.fetch_2d(3, 3, 2), 1.5f);  // east: one lake cell, then the edge
  EXPECT_FLOAT_EQ(s.fetch_2d(3, 3, 6), 1.5f);  // west
  EXPECT_FLOAT_EQ(s.fetch_2d(3, 3, 4), 0.5f);  // south: land at once
  EXPECT_FLOAT_EQ(s.fetch_2d(3, 3, 1), 0.7f);  // north-east: land at once
  EXPECT_FLOAT_EQ(s.fetch_2d(2, 3, 8), 0.0f);  // not a lake cell

  const auto lines = b.h.lines();
  const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("           5           5"), at(" No of river classes found in the map file =           3"));
  EXPECT_TRUE(b.h.said(" This should match the number specified in the par file"));
  EXPECT_FALSE(b.h.said(" nrvr=           3"));  // debug level 0
  EXPECT_LT(at(" ntype=           2"), at(" Gone to fetch"));
  EXPECT_LT(at(" Gone to fetch"), at(" reachcount=           1  in ftch"));
  EXPECT_LT(at(" reachcount=           1  in ftch"), at(" Back from fetch"));
  EXPECT_EQ(b.count(" iak value not defined rank="), 0);

  // Each echo is headed by the block's own title line in 80 columns.
  const std::string log = b.file("zal_info.txt");
  const std::string contour_echo = std::string("contour counts") + std::string(66, ' ') +
                                   "\n   6   6   1   2   3   4   5\n   6   6   0   1   2   3   4\n"
                                   "   4   5   0   0   0   0   0\n   3   4   0   1   2   1   0\n";
  EXPECT_NE(log.find(contour_echo), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("river classes") + std::string(67, ' ') + "\n"), std::string::npos);
  EXPECT_NE(log.find(std::string("reach numbers") + std::string(67, ' ') + "\n"), std::string::npos);
}

TEST(MoreGrids, RiverClassOfZeroInTheBasinWarnsAndPauses) {
  std::string rivers = kSmallRiverClasses;
  rivers.replace(rivers.find("0 1 2 1 0"), 9, "0 0 2 0 0");    // ranks 1 (4,2) and 2 (4,4)
  rivers.replace(rivers.rfind("0 1 2 1 0"), 9, "0 10 2 1 0");  // rank 7 (2,2): 10 = na passes
  SmallBasin b(small_header(3) + kSmallFirstBlocks + rivers + kSmallOtherGrids, "\n\n");
  b.up_to_outlets();
  b.h.s.iopt = 2;
  read_more_grids(b.h.run);
  const auto lines = b.h.lines();
  const auto first = std::find(lines.begin(), lines.end(), " iak value not defined rank=           1           0");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(first[1], " please correct the map file");
  EXPECT_EQ(first[2], " ");  // the pause, with an empty prompt
  EXPECT_EQ(first[3], " iak value not defined rank=           2           0");
  EXPECT_EQ(first[4], " please correct the map file");
  EXPECT_EQ(first[5], " ");
  EXPECT_EQ(b.count(" please correct the map file"), 2);
  EXPECT_EQ(b.h.s.ibn(1), 0);  // the value stays
  EXPECT_EQ(b.h.s.ibn(7), 10);
  EXPECT_EQ(b.h.s.nrvr, 10);
  EXPECT_TRUE(b.h.said(" nrvr=          10"));
}

// A river class above na (10 here), in the basin or outside it, could never
// be held by the tables nrvr sizes: it stops before any of them is allocated.
TEST(MoreGrids, RiverClassAboveNaStopsBeforeAnythingIsSized) {
  struct Case {
    std::string from, to, stop;
  };
  const Case cases[] = {
      {"3 0 0 0 0", "1000000 0 0 0 0",
       "map file small.map: the river class 1000000 in row 5, column 1 is above 10, the number of ranked cells, "
       "which no river class may exceed"},
      {"0 1 2 1 0", "0 1 2 11 0",
       "map file small.map: the river class 11 in row 4, column 4 is above 10, the number of ranked cells, "
       "which no river class may exceed"},
  };
  for (const Case& c : cases) {
    std::string rivers = kSmallRiverClasses;
    rivers.replace(rivers.find(c.from), c.from.size(), c.to);
    SmallBasin b(small_header(3) + kSmallFirstBlocks + rivers + kSmallOtherGrids);
    b.up_to_outlets();
    EXPECT_EQ(stop_text([&] { read_more_grids(b.h.run); }), c.stop) << c.to;
    EXPECT_LE(b.h.s.nrvr, 10) << c.to;
    EXPECT_FALSE(b.h.s.rivtype.allocated()) << c.to;
  }
}

TEST(MoreGrids, BadRowsStopNamingTheRow) {
  struct Case {
    std::string from, to, record;
  };
  const Case cases[] = {
      {"0 1 2 1 0", "0 1 x 1 0", "  Problems reading the river class on line           4"},
      {"0 2 1 2 0", "0 2 1.5 2 0", "  Problems reading the no countours on line           3"},
      {"channel counts\n0 0 0 0 0\n0 1 1 1 0", "channel counts\n0 0 0 0 0\n0 1 a 1 0",
       "  Problems reading the no channels on line           4"},
      {"0 1 1 1 0\n0 0 0 0 0\n0 0 0 0 0\n", "0 1 1 1 0\n0 0 0 0 0\n", "  Problems reading the reach no on line           1"},
  };
  for (const Case& c : cases) {
    std::string map = small_header(3) + kSmallFirstBlocks + kSmallRiverClasses + kSmallOtherGrids;
    map.replace(map.find(c.from), c.from.size(), c.to);
    SmallBasin b(map);
    b.up_to_outlets();
    EXPECT_EQ(stop_text([&] { read_more_grids(b.h.run); }), " Program aborted") << c.to;
    EXPECT_TRUE(b.h.said(c.record)) << c.to;
  }
}

}  // namespace
}  // namespace zal
