/*
 * Repairs invalid polygon features, merges overlapping polygons of a zone, and tests whether a
 * binary polygon is one plain ring. RepairFeatures and MergeOverlappingPolygons work alike: a
 * cheap test narrows down the candidates, GEOS decides on those, and a new polygon set replaces
 * the old one only if something has to change. PlainRingTest needs no GEOS geometry; it reads the
 * bytes itself and uses the same crossing test as RepairFeatures.
 */
#include "host/gdal/raster/zone_shapes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/raster/wkb_rings.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/ring_crossings.h"

namespace quaro::host::gdal {

using tabulation::ZonePolygon;
using tabulation::ZonePolygons;

namespace {

// Polygon `index` of the zones as a GEOS polygon, its rings closed.
GeomPtr PolygonOf(GeosContext& context, const ZonePolygons& zones, std::size_t index) {
  // Rings are stored without a repeated first point, and ringEnds holds the position after a
  // ring's last point, where the next ring starts. GEOS wants closed rings, so a ring of 4 points
  // gets 5, the last one read from position 0 again.
  const GEOSContextHandle_t handle = context.Handle();
  std::vector<GeomPtr> rings;
  std::uint32_t start = zones.FirstPoint(index);
  for (std::uint32_t ring = zones.polygons[index].firstRing; ring < zones.RingEnd(index); ++ring) {
    const std::uint32_t end = zones.ringEnds[ring];
    const auto count = static_cast<unsigned>(end - start);
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle, count + 1, 2);
    if (!sequence) Own(context, nullptr, "Making a ring");
    for (unsigned i = 0; i <= count; ++i) {
      const tabulation::PixelPoint& p = zones.points[start + (i == count ? 0 : i)];
      GEOSCoordSeq_setXY_r(handle, sequence, i, p.x, p.y);
    }
    // The new ring takes over the sequence, so it is not freed here.
    rings.push_back(Own(context, GEOSGeom_createLinearRing_r(handle, sequence), "Making a ring"));
    start = end;
  }
  std::vector<GEOSGeometry*> holes;
  // The first ring is the shell and the others are holes, so a polygon must have at least one
  // ring.
  for (std::size_t i = 1; i < rings.size(); ++i) holes.push_back(rings[i].release());  // the polygon takes them
  GEOSGeometry* shell = rings.front().release();
  return Own(context, GEOSGeom_createPolygon_r(handle, shell, holes.data(), static_cast<unsigned>(holes.size())),
             "Making a polygon");
}

// Envelopes that share just an edge count as meeting; GEOS settles those cases.
bool EnvelopesMeet(const ZonePolygon& a, const ZonePolygon& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Whether two of the zone's polygons (indices, by their western edges) overlap.
bool AnyOverlap(GeosContext& context, const ZonePolygons& zones, const std::vector<std::uint32_t>& members) {
  // Shapes are made on first use, so a polygon whose envelope meets no other costs no GEOS
  // geometry.
  std::vector<GeomPtr> shapes(members.size());
  auto shape = [&](std::size_t i) -> const GEOSGeometry* {
    if (!shapes[i]) shapes[i] = PolygonOf(context, zones, members[i]);
    return shapes[i].get();
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ZonePolygon& a = zones.polygons[members[i]];
    // Members are sorted by minX, so the search can stop at the first one that starts east of a.
    // If a spans 0 to 10 and the next ones start at 4, 12 and 15, only the one at 4 is looked at.
    for (std::size_t j = i + 1; j < members.size() && zones.polygons[members[j]].minX <= a.maxX; ++j) {
      if (!EnvelopesMeet(a, zones.polygons[members[j]])) continue;
      // Two polygons whose interiors meet intersect without only touching.
      if (GEOSIntersects_r(context.Handle(), shape(i), shape(j)) == 1 &&
          GEOSTouches_r(context.Handle(), shape(i), shape(j)) != 1)
        return true;
    }
  }
  return false;
}

}  // namespace

// Takes neighbouring polygons with the same zone number as one feature, so a feature's polygons
// must lie next to each other and the next feature must have another number. Polygons are screened
// in parallel; GEOS then checks the suspect features on the calling thread.
void RepairFeatures(ZonePolygons& polygons, bool fractions, int threads) {
  const std::size_t count = polygons.polygons.size();
  // Bytes rather than vector<bool>, whose packed bits could not be written by several threads at
  // once.
  std::vector<unsigned char> suspect(count, 0);
  constexpr std::size_t kPerItem = 256;
  // Rounded up: 600 polygons make 3 items, the last with 88.
  const int items = static_cast<int>((count + kPerItem - 1) / kPerItem);
  tabulation::WorkerFactory factory = [&]() -> tabulation::ItemWorker {
    // One per worker, so threads share no crossing test.
    auto crossings = std::make_shared<tabulation::RingCrossings>();
    return [&, crossings](int item) {
      const std::size_t first = static_cast<std::size_t>(item) * kPerItem, end = std::min(count, first + kPerItem);
      for (std::size_t i = first; i < end; ++i) {
        // A hole can be misplaced without crossing anything, for example outside its shell, so for
        // fractions polygons with holes go to GEOS whatever the crossing test says.
        const bool holes = polygons.RingEnd(i) - polygons.polygons[i].firstRing > 1;
        suspect[i] = (fractions && holes) || crossings->MayMeet(polygons, i);
      }
    };
  };
  tabulation::RunParallel(items, threads, factory, nullptr);
  if (std::find(suspect.begin(), suspect.end(), 1) == suspect.end()) return;

  // Each suspect feature as GEOS reads and repairs it: its repair, when it needs one.
  GeosContext context;
  std::vector<std::pair<std::size_t, Geometry>> repairs;  // first polygon of the feature, its repair
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    while (end < count && polygons.polygons[end].zone == polygons.polygons[first].zone) ++end;
    // One suspect polygon sends the whole feature to GEOS. Several parts are checked as a
    // multipolygon, which also shows whether they conflict with each other.
    if (std::find(suspect.begin() + static_cast<std::ptrdiff_t>(first), suspect.begin() + static_cast<std::ptrdiff_t>(end),
                  1) != suspect.begin() + static_cast<std::ptrdiff_t>(end)) {
      std::vector<GeomPtr> parts;
      for (std::size_t i = first; i < end; ++i) parts.push_back(PolygonOf(context, polygons, i));
      GeomPtr shape = parts.size() == 1 ? std::move(parts.front()) : MakeCollection(context, GEOS_MULTIPOLYGON, std::move(parts));
      if (GEOSisValid_r(context.Handle(), shape.get()) != 1) {
        // Repairing can leave lines or points beside the areas, and just the polygons are kept. If
        // there are none, an empty geometry is recorded, and the rebuild below then drops the
        // feature.
        GeomPtr valid = PolygonalPart(context, Own(context, GEOSMakeValid_r(context.Handle(), shape.get()), "Repairing a polygon"));
        repairs.emplace_back(first, valid ? WriteWkb(context, *valid) : Geometry());
      }
    }
    first = end;
  }
  if (repairs.empty()) return;

  ZonePolygons result;
  result.grid = polygons.grid;
  result.excludingZone = polygons.excludingZone;
  // Repairs were recorded in ascending order and this loop splits the features as the one above
  // did, so one iterator moving forward finds them all.
  auto repair = repairs.begin();
  for (std::size_t first = 0; first < count;) {
    const std::uint32_t feature = polygons.polygons[first].zone;
    std::size_t end = first + 1;
    while (end < count && polygons.polygons[end].zone == feature) ++end;
    if (repair != repairs.end() && repair->first == first) {
      if (!repair->second.IsEmpty()) AppendWkbPolygons(repair->second.Wkb(), feature, result);
      ++repair;
    } else {
      for (std::size_t i = first; i < end; ++i) result.CopyPolygon(polygons, i);
    }
    first = end;
  }
  // Replaced last, because the copies above still read from the old set.
  polygons = std::move(result);
}

void MergeOverlappingPolygons(ZonePolygons& polygons, std::size_t zones) {
  // Sorts indices, not the polygons, whose rings and points depend on their position. Within a
  // zone they run by minX, the order AnyOverlap needs to stop early.
  std::vector<std::uint32_t> order(polygons.polygons.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const ZonePolygon &p = polygons.polygons[a], &q = polygons.polygons[b];
    return p.zone != q.zone ? p.zone < q.zone : p.minX < q.minX;
  });
  // Made when the first zone with several polygons turns up. A non-empty merged list therefore
  // means that it exists.
  std::unique_ptr<GeosContext> context;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> merged;  // zone, its polygons
  std::vector<std::uint32_t> members;
  for (std::size_t first = 0; first < order.size();) {
    const std::uint32_t zone = polygons.polygons[order[first]].zone;
    std::size_t last = first;
    while (last < order.size() && polygons.polygons[order[last]].zone == zone) ++last;
    // A single polygon has nothing to overlap with, and zone numbers from zones upwards are left
    // alone.
    if (last - first > 1 && zone < zones) {
      members.assign(order.begin() + static_cast<std::ptrdiff_t>(first), order.begin() + static_cast<std::ptrdiff_t>(last));
      if (!context) context = std::make_unique<GeosContext>();
      // One overlapping pair is enough to put all of the zone's polygons into the union.
      if (AnyOverlap(*context, polygons, members)) merged.emplace_back(zone, members);
    }
    first = last;
  }
  if (merged.empty()) return;

  std::vector<bool> replaced(polygons.polygons.size(), false);
  for (const auto& [zone, indices] : merged)
    for (std::uint32_t index : indices) replaced[index] = true;
  ZonePolygons result;
  result.grid = polygons.grid;
  result.excludingZone = polygons.excludingZone;
  // Untouched polygons keep their order and the merged ones follow at the end, so positions noted
  // before the call no longer hold.
  for (std::size_t i = 0; i < polygons.polygons.size(); ++i)
    if (!replaced[i]) result.CopyPolygon(polygons, i);
  for (const auto& [zone, indices] : merged) {
    std::vector<GeomPtr> parts;
    for (std::uint32_t index : indices) parts.push_back(PolygonOf(*context, polygons, index));
    // A plain collection, because overlapping parts would make a multipolygon invalid. The union
    // counts shared ground once: two squares of 100 cells that share 40 become one shape of 160.
    GeomPtr collection = MakeCollection(*context, GEOS_GEOMETRYCOLLECTION, std::move(parts));
    GeomPtr unioned =
        PolygonalPart(*context, Own(*context, GEOSUnaryUnion_r(context->Handle(), collection.get()), "Union"));
    if (unioned) AppendWkbPolygons(WriteWkb(*context, *unioned).Wkb(), zone, result);
  }
  polygons = std::move(result);
}

// True for a two-dimensional polygon with one closed ring in which the crossing test finds
// nothing. False means that this could not be shown, not that the polygon is invalid. The buffers
// are members reused from call to call, so an object must not be used by two threads at once.
bool PlainRingTest::Holds(const std::vector<std::uint8_t>& wkb) {
  constexpr std::size_t kHeader = 13;  // byte order, type, rings, points
  if (wkb.size() < kHeader || wkb[0] > 1) return false;
  const bool swap = wkb[0] == 0;  // big-endian binary
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    // Copied bytewise because the words start at odd offsets such as 1, 5 and 9.
    std::memcpy(&value, wkb.data() + at, sizeof value);
    return swap ? __builtin_bswap32(value) : value;
  };
  const std::uint32_t count = word(9);
  // The length must match exactly: 5 points need 13 + 5 * 16 = 93 bytes. This comes before the
  // buffers are resized, so a wrong point count can't cause a huge allocation or a read past the
  // end.
  if (word(1) != 3 || word(5) != 1 || count < 4 || wkb.size() != kHeader + std::size_t{count} * 16) return false;
  xs_.resize(count);
  ys_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, wkb.data() + kHeader + i * 16, sizeof x);
    std::memcpy(&y, wkb.data() + kHeader + i * 16 + 8, sizeof y);
    if (swap) x = __builtin_bswap64(x), y = __builtin_bswap64(y);
    std::memcpy(&xs_[i], &x, sizeof x);
    std::memcpy(&ys_[i], &y, sizeof y);
  }
  // A NaN in the first or last point fails here too, since it compares unequal to everything.
  if (xs_.front() != xs_.back() || ys_.front() != ys_.back()) return false;  // GEOS reads no open ring
  ring_.polygons.clear();
  ring_.ringEnds.clear();
  ring_.points.clear();
  ring_.grid = {0, 0, 1, 1, 1, 1};
  ring_.BeginPolygon(0);
  ring_.AddRing(xs_.data(), ys_.data(), count);
  ring_.EndPolygon();
  // The set can still be empty if the ring was not kept as a polygon; the check also guards the
  // access to polygon 0.
  return !ring_.polygons.empty() && !crossings_.MayMeet(ring_, 0);
}

}  // namespace quaro::host::gdal
