// Whether a polygon's rings may cross or touch, a quick test that spares most polygons a full validity check.
//
// Rings that neither cross nor touch (each one simple, no two meeting) are
// filled alike by the even-odd rule before and after a repair of the
// polygon: a repair only regroups them. The rings are cut into chains whose
// edges all head into one quadrant, which cannot meet themselves; only the
// edges of two chains inside both chains' boxes are looked at, with
// orientation tests whose rounding is bounded: where they cannot tell, the
// rings may meet, so that a "no" is always right.

#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

class RingCrossings {
 public:
  // True when the rings of the polygon (an index into zones) may meet: two
  // edges that don't follow each other on a ring share a point, two that
  // do fold back onto each other, or a ring has fewer than three distinct
  // points.
  bool MayMeet(const ZonePolygons& zones, std::size_t polygon);

 private:
  struct Box {
    double minX, maxX, minY, maxY;
  };
  // Edges [first, end) of one ring that all head into one quadrant (x and
  // y each only grow or only fall along them), and their box.
  struct Chain {
    std::uint32_t first, end;
    Box box;
  };
  bool GatherEdges(const ZonePolygons& zones, std::size_t polygon);
  Box BoxOf(std::uint32_t edge) const;
  bool PairMayMeet(std::uint32_t i, std::uint32_t j) const;
  bool AnyPairMayMeet();
  std::pair<std::uint32_t, std::uint32_t> EdgesWithin(const Chain& chain, const Box& box) const;

  // Edge i runs from points_[i] to points_[next_[i]] (world coordinates).
  std::vector<PixelPoint> points_;
  std::vector<std::uint32_t> next_;
  std::vector<Chain> chains_;
  std::vector<std::uint32_t> order_;  // chains by their western ends
};

}  // namespace quaro::tabulation
