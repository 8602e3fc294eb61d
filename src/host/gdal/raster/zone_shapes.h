#pragma once

// The zones' polygons as the output layer holds them: a shape that needs a
// repair is measured as the repaired polygon that the dissolve writes
// (ReadPolygon), under either cell rule; by fractions, where polygons of one
// zone overlap, the zone takes their union, so that each part of a cell
// counts once (the centre rule merges them cell by cell itself).

#include <cstdint>
#include <memory>

#include "host/geometry.h"
#include "tabulation/ring_crossings.h"
#include "tabulation/zone_polygons.h"

namespace quaro::host::gdal {

class GeosContext;

// One thread's reader of shapes into zone polygons.
class ZoneShapeReader {
 public:
  // fractions: the polygons are weighed by their exact parts of cells.
  explicit ZoneShapeReader(bool fractions);
  ~ZoneShapeReader();
  ZoneShapeReader(ZoneShapeReader&&) noexcept;
  ZoneShapeReader& operator=(ZoneShapeReader&&) noexcept;

  // Appends the shape's polygons with the zone. Rings that neither cross
  // nor touch are taken as they are (by fractions, only rings without
  // holes: a polygon's rings count there by their order); any other shape
  // is checked by GEOS and, when it is invalid, replaced by its repair.
  void Append(const Geometry& shape, std::uint32_t zone, tabulation::ZonePolygons& polygons);

 private:
  GeosContext& Context();

  bool fractions_;
  tabulation::RingCrossings crossings_;
  std::unique_ptr<GeosContext> context_;  // made when a shape first needs it
};

// By fractions: each zone below `zones` whose polygons overlap (their
// interiors meet) gets their union in their place.
void MergeOverlappingPolygons(tabulation::ZonePolygons& polygons, std::size_t zones);

}  // namespace quaro::host::gdal
