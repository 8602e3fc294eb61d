/*
 * Finds what lies under a map point in two passes: a square around it picks candidates from the
 * index, then the distance to each candidate's real shape decides.
 */
#include "feature_hits.h"

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"

namespace quaro::desktop {

std::vector<std::int64_t> FeaturesAt(host::IFeatureClass& featureClass, const FeatureIndex& index, QPointF point,
                                     double tolerance) {
  host::gdal::OgrGeometryPtr clicked(OGR_G_CreateGeometry(wkbPoint));
  OGR_G_SetPoint_2D(clicked.get(), 0, point.x(), point.y());
  std::vector<std::int64_t> holding;
  std::vector<std::int64_t> near;
  const host::Envelope around{point.x() - tolerance, point.y() - tolerance, point.x() + tolerance, point.y() + tolerance};
  // The square reaches past the tolerance at its corners: with 5, a point feature 4 right and 4 up
  // is visited, but its distance of 5.66 drops it.
  index.ForEachIn(around, [&](std::size_t i) {
    const std::int64_t oid = index.Oid(i);
    const std::vector<std::uint8_t> wkb = featureClass.GetRow(oid).Shape().Wkb();
    OGRGeometryH raw = nullptr;
    if (wkb.empty() || OGR_G_CreateFromWkbEx(wkb.data(), nullptr, &raw, wkb.size()) != OGRERR_NONE) return;
    const host::gdal::OgrGeometryPtr shape(raw);
    const double distance = OGR_G_Distance(shape.get(), clicked.get());
    // OGR measures 0 inside a polygon as well as on a line, and returns -1 on failure, which
    // neither test accepts.
    if (distance == 0) {
      holding.push_back(oid);
    } else if (distance >= 0 && distance <= tolerance) {
      near.push_back(oid);
    }
  });
  return holding.empty() ? near : holding;
}

}  // namespace quaro::desktop
