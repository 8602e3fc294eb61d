// The quick test of whether a polygon's rings may meet: shapes whose answer
// is plain to see, few edges (every pair looked at) and many (edges on a grid).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tabulation/ring_crossings.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::PixelPoint;

Ring Closed(std::vector<PixelPoint> points) {
  points.push_back(points.front());
  return points;
}

// A ring around (0, 0) whose radius wobbles: simple, many edges.
Ring Star(int points, double wobble) {
  Ring ring;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * M_PI * i / points;
    const double radius = 100 * (1 + wobble * ((i * 7919) % 13) / 13.0);
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return Closed(ring);
}

struct Case {
  const char* name;
  std::vector<Ring> rings;
  bool mayMeet;
};

std::vector<Case> Cases() {
  Ring twisted = Star(300, 0.4);
  std::swap(twisted[100], twisted[200]);  // two far apart points change places: edges cross
  Ring comb;  // long teeth: edges span most of the box
  for (int i = 0; i < 40; ++i) {
    comb.push_back({i * 2.0, 0});
    comb.push_back({i * 2.0 + 1, 0});
    comb.push_back({i * 2.0 + 1, 50});
    comb.push_back({i * 2.0 + 1.5, 50});
  }
  comb.push_back({80, 60});
  comb.push_back({0, 60});
  return {
      {"Square", {Box(0, 0, 3, 3)}, false},
      {"BowTie", {Closed({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}, true},
      {"SpikeOffAnEdge", {Closed({{0, 0}, {4, 0}, {4, 2}, {6, 2}, {4, 2}, {4, 4}, {0, 4}})}, true},
      {"PointsOnAStraightEdge", {Closed({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}})}, false},
      {"RepeatedPoints", {Closed({{0, 0}, {0, 0}, {3, 0}, {3, 3}, {3, 3}, {0, 3}, {0, 3}})}, false},
      {"TwoDistinctPoints", {Closed({{0, 0}, {1, 1}, {1, 1}})}, true},
      {"ATriangle", {Closed({{0, 0}, {5, 1}, {2, 4}})}, false},
      {"ThreePointsOnALine", {Closed({{0, 0}, {1, 1}, {2, 2}})}, true},
      {"HoleInside", {Box(0, 0, 10, 10), Box(3, 3, 6, 6)}, false},
      {"HoleTouchingTheShell", {Box(0, 0, 10, 10), Closed({{0, 5}, {4, 3}, {4, 7}})}, true},
      {"HoleCrossingTheShell", {Box(0, 0, 10, 10), Box(8, 3, 12, 6)}, true},
      {"RingTouchingItself", {Closed({{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}})}, true},
      {"ManyEdgesSimple", {Star(300, 0.4)}, false},
      {"ManyEdgesTwisted", {twisted}, true},
      {"ManyEdgesWithAHoleInside", {Star(300, 0.4), Box(-20, -20, 20, 20)}, false},
      {"ManyEdgesWithAHoleAcrossTheirRing", {Star(300, 0.4), Box(-20, -20, 160, 20)}, true},
      {"LongEdgesEverywhere", {Closed(comb)}, false},
  };
}

TEST(RingCrossings, TellsTheRingsThatMayMeet) {
  for (const Case& c : Cases()) {
    tabulation::ZonePolygons zones;
    zones.grid = {-1000, 1000, 1, 1, 2000, 2000};
    AddWorldPolygon(zones, 0, c.rings);
    tabulation::RingCrossings crossings;
    EXPECT_EQ(crossings.MayMeet(zones, 0), c.mayMeet) << c.name;
    EXPECT_EQ(crossings.MayMeet(zones, 0), c.mayMeet) << c.name << ", again";  // the scratch is left clean
  }
}

}  // namespace
}  // namespace quaro::test
