// Whether a polygon's rings may cross or touch, a quick test that spares most polygons a full validity check.
//
// Rings that neither cross nor touch (each one simple, no two meeting) are
// filled alike by the even-odd rule before and after a repair of the
// polygon: a repair only regroups them. The test looks at every two edges
// whose boxes meet (edges binned on a coarse grid over the polygon), with
// orientation tests whose rounding is bounded: where it cannot tell, it
// says the rings may meet, so that a "no" is always right.

#pragma once

#include <cstddef>
#include <cstdint>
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
  struct Edge {
    PixelPoint a, b;      // world coordinates; b is the next edge's a on its ring
    std::uint32_t ring;   // its ring's number in the polygon
    std::uint32_t index;  // its place on the ring
  };
  bool GatherEdges(const ZonePolygons& zones, std::size_t polygon);
  bool PairMayMeet(const Edge& e, const Edge& f) const;
  bool AnyPairMayMeet();

  std::vector<Edge> edges_;
  std::vector<std::uint32_t> ringSizes_;
  std::vector<PixelPoint> ring_;
  std::vector<std::uint32_t> binStarts_;  // [bin]: where its edges start in binned_
  std::vector<std::uint32_t> binned_;     // edge numbers, bin by bin
  std::vector<std::uint32_t> cursor_;     // [bin]: the next place to fill
  std::vector<std::uint32_t> firstBin_;   // per edge: the bins of its box, from the first
  std::vector<std::uint32_t> lastBin_;    // to the last (row * side + column)
};

}  // namespace quaro::tabulation
