#pragma once

// The zones' polygons as the output layer holds them: a feature whose shape
// needs a repair is measured as the repaired polygon that the dissolve
// writes (ReadPolygon), under either cell rule; by fractions, where polygons
// of one zone overlap, the zone takes their union, so that each part of a
// cell counts once (the centre rule merges them cell by cell itself).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tabulation/ring_crossings.h"
#include "tabulation/zone_polygons.h"

namespace quaro::host::gdal {

// Polygons that follow each other with one zone are one feature's, the
// zone its number. A feature with a polygon whose rings may meet (by
// fractions also one with holes: there its rings count by their order) is
// checked by GEOS and, when invalid, takes the polygons of its repair in
// their place. The quick test runs on `threads` (0: every CPU).
void RepairFeatures(tabulation::ZonePolygons& polygons, bool fractions, int threads);

// By fractions: each zone below `zones` whose polygons overlap (their
// interiors meet) gets their union in their place.
void MergeOverlappingPolygons(tabulation::ZonePolygons& polygons, std::size_t zones);

// Tells a polygon that GEOS finds valid without asking it: the well-known
// binary of a 2D polygon of one closed ring whose edges neither cross nor
// touch. A "no" says nothing; GEOS decides then.
class PlainRingTest {
 public:
  bool Holds(const std::vector<std::uint8_t>& wkb);

 private:
  tabulation::RingCrossings crossings_;
  tabulation::ZonePolygons ring_;
  std::vector<double> xs_, ys_;
};

}  // namespace quaro::host::gdal
