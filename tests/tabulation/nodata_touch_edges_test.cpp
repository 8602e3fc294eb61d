// The exact edge tests of the no-data touch search: the side of a point
// from a line beyond plain rounding, segments against closed cell squares
// (borders and corners meet), and the cells a segment may meet.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tabulation/grid.h"
#include "tabulation/nodata_touch_edges.h"

namespace quaro::test {
namespace {

using tabulation::PixelPoint;

// Nearly collinear points, where the rounded determinant has the wrong
// sign or none: the side must still be exact. Coordinates in [1/8, 1) are
// whole multiples of 2^-56, so the truth is computed in 128-bit integers.
TEST(NoDataTouchEdges, OrientationIsExactForNearlyCollinearPoints) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(0.125, 0.5);
  auto scaled = [](double v) { return static_cast<__int128>(std::ldexp(v, 56)); };
  auto sign = [](__int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  int plainWrong = 0;
  for (int i = 0; i < 20000; ++i) {
    const tabulation::PixelPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    const double t = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    const tabulation::PixelPoint c{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    const int exact = sign((scaled(b.x) - scaled(a.x)) * (scaled(c.y) - scaled(a.y)) -
                           (scaled(b.y) - scaled(a.y)) * (scaled(c.x) - scaled(a.x)));
    const double plain = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    plainWrong += (plain > 0 ? 1 : (plain < 0 ? -1 : 0)) != exact;
    ASSERT_EQ(tabulation::OrientationSign(a, b, c), exact) << i;
  }
  EXPECT_GT(plainWrong, 0);  // the cases do reach past plain rounding
}

// Cell (2, 3) of a grid of unit cells from (0, 10): the square
// [2, 3] x [6, 7] in world coordinates.
TEST(NoDataTouchEdges, SegmentsMeetTheClosedSquareAtItsBordersAndCornersOnly) {
  const tabulation::Grid grid{0, 10, 1, 1, 10, 10};
  struct Segment {
    const char* name;
    PixelPoint a, b;
    bool meets;
  };
  const Segment segments[] = {
      {"AlongTheWestEdge", {2, 6.2}, {2, 6.8}, true},
      {"EndingOnTheSouthEdge", {2.5, 5}, {2.5, 6}, true},
      {"Inside", {2.2, 6.2}, {2.4, 6.4}, true},
      {"Crossing", {1, 6.5}, {4, 6.5}, true},
      {"ThroughTheNorthEastCornerOnly", {2.5, 7.5}, {3.5, 6.5}, true},
      {"JustPastTheNorthEastCorner", {2.500000001, 7.5}, {3.500000001, 6.5}, false},
      {"PastTheNorthWestCornerWithinTheBox", {1.5, 6.4}, {2.4, 7.5}, false},
      {"JustShortOfTheEastEdge", {3.000001, 6}, {4, 7}, false},
      {"FarAway", {5, 5}, {6, 6}, false},
  };
  for (const Segment& s : segments) {
    EXPECT_EQ(tabulation::SegmentMeetsCell(s.a, s.b, grid, 2, 3), s.meets) << s.name;
    EXPECT_EQ(tabulation::SegmentMeetsCell(s.b, s.a, grid, 2, 3), s.meets) << s.name << " reversed";
  }
}

// Pixel coordinates: a segment on a cell border has cells on both sides;
// a diagonal through cell corners meets the cells that share them.
TEST(NoDataTouchEdges, CellsNearASegmentIncludeThoseItsBordersAndCornersTouch) {
  using Cells = std::set<std::pair<int, int>>;  // (row, column)
  auto visited = [](PixelPoint a, PixelPoint b, int row0, int rowEnd, int column0, int columnEnd) {
    Cells cells;
    tabulation::VisitCellsNearSegment(a, b, row0, rowEnd, column0, columnEnd, [&](int row, int column) {
      cells.insert({row, column});
      return false;
    });
    return cells;
  };
  EXPECT_EQ(visited({1.5, 3}, {2.5, 3}, 0, 10, 0, 10), (Cells{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
  EXPECT_EQ(visited({4, 1.5}, {4, 0.5}, 0, 10, 0, 10), (Cells{{0, 3}, {0, 4}, {1, 3}, {1, 4}}));
  EXPECT_EQ(visited({0.5, 0.5}, {2.5, 2.5}, 0, 10, 0, 10),
            (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  // Only the window's cells, and none once the visitor is answered.
  EXPECT_EQ(visited({0.5, 0.5}, {2.5, 2.5}, 1, 2, 1, 10), (Cells{{1, 1}, {1, 2}}));
  int calls = 0;
  EXPECT_TRUE(tabulation::VisitCellsNearSegment({0.5, 0.5}, {2.5, 2.5}, 0, 10, 0, 10, [&](int, int) {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quaro::test
