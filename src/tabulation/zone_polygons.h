// Zone polygons: rings in the world coordinates of the grid, each polygon with its zone and its pixel envelope.
//
// Pixel coordinates: x to the east, y to the south, cell (c, r) spanning
// [c, c+1) x [r, r+1). The points are kept once, as the features give them
// (the exact border tests need them so); a window's rasterizer turns a
// polygon into pixel coordinates when it meets it. All polygons share a
// few flat arrays, so that a million small units cost little more than
// their points.

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tabulation/grid.h"

namespace quaro::tabulation {

struct PixelPoint {
  double x;
  double y;
};

// Pixel coordinates as GDAL's inverse geotransform computes them, so that
// points lying exactly on cell centres land on the same side as in GDAL.
class PixelTransform {
 public:
  explicit PixelTransform(const Grid& grid)
      : offsetX_(-grid.originX / grid.cellWidth),
        scaleX_(1.0 / grid.cellWidth),
        offsetY_(-grid.originY / -grid.cellHeight),
        scaleY_(1.0 / -grid.cellHeight) {}
  PixelPoint operator()(double x, double y) const { return {offsetX_ + x * scaleX_, offsetY_ + y * scaleY_}; }
  PixelPoint operator()(PixelPoint world) const { return (*this)(world.x, world.y); }

 private:
  double offsetX_, scaleX_, offsetY_, scaleY_;
};

// The first row r with r + 0.5 >= y (exact: y - 0.5 is exact for the
// coordinates of any grid GDAL can hold), clamped far outside any grid.
// The ceiling is taken by truncation, which the clamps keep in range: a
// few instructions where std::ceil needs a dozen on plain x86-64.
inline std::int32_t FirstRowAtOrSouthOf(double y) {
  const double v = y - 0.5;
  if (!(v > -1.0e9 - 1)) return -1000000000;  // ceil(v) <= -1e9, also NaN
  if (v > 1.0e9) return 1000000000;
  const auto row = static_cast<std::int32_t>(v);
  return row < v ? row + 1 : row;
}

// One polygon (a multipolygon gives one per part): its outer ring and
// holes, filled together by the even-odd rule.
struct ZonePolygon {
  std::uint32_t zone = 0;       // zone index, the row id less one
  std::uint32_t firstRing = 0;  // its rings run to the next polygon's first
  // Pixel envelope, rounded outwards to floats: it only ever tells which
  // windows and cells a polygon may reach.
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// v rounded to a float no greater (down) or no smaller (up) than it.
inline float FloatDown(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
inline float FloatUp(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

inline constexpr std::uint32_t kNoZone = std::numeric_limits<std::uint32_t>::max();

// The polygons in feature order. Each zone holds the union of its own
// polygons, whatever other zones cover; the polygons of the excluding zone
// (when there is one, the zone of highest number) take what they cover from
// every other zone.
struct ZonePolygons {
  Grid grid;
  std::uint32_t excludingZone = kNoZone;
  std::vector<ZonePolygon> polygons;
  std::vector<std::uint32_t> ringEnds;  // one past each ring's last point
  std::vector<PixelPoint> points;       // world coordinates

  std::uint32_t RingEnd(std::size_t polygon) const {
    return polygon + 1 < polygons.size() ? polygons[polygon + 1].firstRing : static_cast<std::uint32_t>(ringEnds.size());
  }
  std::uint32_t FirstPoint(std::size_t polygon) const {
    const std::uint32_t ring = polygons[polygon].firstRing;
    return ring == 0 ? 0 : ringEnds[ring - 1];
  }

  // Building: a polygon, then its rings (world coordinates) one by one;
  // a polygon left without points is dropped when the next one starts or
  // by EndPolygon.
  void BeginPolygon(std::uint32_t zone) {
    EndPolygon();
    polygons.push_back({zone, static_cast<std::uint32_t>(ringEnds.size()), 0, 0, 0, 0});
  }
  // A ring's closing point (the first one again) is not kept: the last
  // point's edge runs back to the first anyway.
  void AddRing(const double* xs, const double* ys, std::size_t count) {
    if (count > 1 && xs[count - 1] == xs[0] && ys[count - 1] == ys[0]) --count;
    if (count == 0) return;
    const PixelTransform toPixels(grid);
    ZonePolygon& polygon = polygons.back();
    if (FirstPoint(polygons.size() - 1) == points.size()) {
      const PixelPoint p = toPixels(xs[0], ys[0]);
      envelope_[0] = envelope_[2] = p.x;
      envelope_[1] = envelope_[3] = p.y;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const PixelPoint p = toPixels(xs[i], ys[i]);
      envelope_[0] = std::min(envelope_[0], p.x);
      envelope_[1] = std::min(envelope_[1], p.y);
      envelope_[2] = std::max(envelope_[2], p.x);
      envelope_[3] = std::max(envelope_[3], p.y);
      points.push_back({xs[i], ys[i]});
    }
    polygon.minX = FloatDown(envelope_[0]);
    polygon.minY = FloatDown(envelope_[1]);
    polygon.maxX = FloatUp(envelope_[2]);
    polygon.maxY = FloatUp(envelope_[3]);
    ringEnds.push_back(static_cast<std::uint32_t>(points.size()));
  }
  void EndPolygon() {
    if (!polygons.empty() && polygons.back().firstRing == ringEnds.size()) polygons.pop_back();
  }
  // Drops the polygons from this one on, with their rings and points.
  void DropFrom(std::size_t polygon) {
    if (polygon >= polygons.size()) return;
    const std::uint32_t ring = polygons[polygon].firstRing;
    points.resize(ring == 0 ? 0 : ringEnds[ring - 1]);
    ringEnds.resize(ring);
    polygons.resize(polygon);
  }
  // Appends a polygon of another set on the same grid, with its rings and points.
  void CopyPolygon(const ZonePolygons& from, std::size_t index) {
    ZonePolygon polygon = from.polygons[index];
    polygon.firstRing = static_cast<std::uint32_t>(ringEnds.size());
    polygons.push_back(polygon);
    std::uint32_t point = from.FirstPoint(index);
    for (std::uint32_t ring = from.polygons[index].firstRing; ring < from.RingEnd(index); ++ring) {
      points.insert(points.end(), from.points.begin() + point, from.points.begin() + from.ringEnds[ring]);
      ringEnds.push_back(static_cast<std::uint32_t>(points.size()));
      point = from.ringEnds[ring];
    }
  }

 private:
  double envelope_[4] = {};  // the polygon being built: min x, min y, max x, max y
};

// One polygon in pixel coordinates, as a window's rasterizer needs it.
struct PixelPolygon {
  std::vector<PixelPoint> points;
  // Per point, the first row whose centre lies at or south of it: an edge
  // crosses the centre lines of rows [row(a), row(b)) between its ends.
  std::vector<std::int32_t> pointRows;
  std::vector<std::uint32_t> ringEnds;  // one past each ring's last point
  std::vector<double> ringTops;         // each ring's smallest y

  void Clear() {
    points.clear();
    pointRows.clear();
    ringEnds.clear();
    ringTops.clear();
  }
  // Adds a ring of pixel points.
  void AddRing(const PixelPoint* ring, std::size_t count) {
    if (count == 0) return;
    double top = ring[0].y;
    for (std::size_t i = 0; i < count; ++i) {
      points.push_back(ring[i]);
      pointRows.push_back(FirstRowAtOrSouthOf(ring[i].y));
      top = std::min(top, ring[i].y);
    }
    ringTops.push_back(top);
    ringEnds.push_back(static_cast<std::uint32_t>(points.size()));
  }
  // Becomes polygon index of the zones, in their grid's pixels; the rows
  // and ring tops only withRows (the exact coverage needs the points alone).
  template <bool withRows = true>
  void Assign(const ZonePolygons& zones, std::size_t index, const PixelTransform& toPixels) {
    const std::uint32_t first = zones.FirstPoint(index);
    const std::uint32_t firstRing = zones.polygons[index].firstRing, ringEnd = zones.RingEnd(index);
    const std::size_t count = (ringEnd == firstRing ? first : zones.ringEnds[ringEnd - 1]) - first;
    points.resize(count);
    if constexpr (withRows) pointRows.resize(count);
    ringEnds.clear();
    ringTops.clear();
    const PixelPoint* world = zones.points.data() + first;
    PixelPoint* pixel = points.data();
    std::int32_t* rows = pointRows.data();
    for (std::size_t i = 0; i < count; ++i) {
      pixel[i] = toPixels(world[i]);
      if constexpr (withRows) rows[i] = FirstRowAtOrSouthOf(pixel[i].y);
    }
    std::uint32_t start = 0;
    for (std::uint32_t ring = firstRing; ring < ringEnd; ++ring) {
      const std::uint32_t end = zones.ringEnds[ring] - first;
      if (end == start) continue;
      if constexpr (withRows) {
        double top = pixel[start].y;
        for (std::uint32_t i = start + 1; i < end; ++i) top = std::min(top, pixel[i].y);
        ringTops.push_back(top);
      }
      ringEnds.push_back(end);
      start = end;
    }
  }
};

}  // namespace quaro::tabulation
