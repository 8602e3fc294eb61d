#pragma once

// The features of a zone conversion, read once: their polygons in pixel
// coordinates and one zone per distinct key value. Zones are numbered in
// ascending key order; zone i has row id i + 1 in the zone raster's
// attribute table. An integer key is the zone's value itself; a text key
// gives the zone its row id as value and keeps the text. The polygons of
// the cells the description excludes are read too (see ZoneLayer).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/progress.h"
#include "host/raster_analysis.h"
#include "tabulation/grid.h"
#include "tabulation/zone_polygons.h"

namespace quaro::host::gdal {

struct ZoneKeys {
  bool text = false;
  std::string keyField;              // the value field as a shapefile stores it
  std::vector<std::int64_t> values;  // per zone
  std::vector<std::string> texts;    // per zone, text keys only
  std::size_t Count() const { return values.size(); }
};

// The polygons of excluded cells come after the zones' own and burn the
// excluding zone, one past the keys' zones: they take what they cover from
// every zone, and no table reports them. Where zones overlap, each holds
// what its own polygons cover; a feature that needs a repair is held as
// its repair (zone_shapes.h).
struct ZoneLayer {
  tabulation::ZonePolygons polygons;
  std::shared_ptr<ZoneKeys> keys = std::make_shared<ZoneKeys>();  // shared with the tables made from them
  std::size_t zonePolygons = 0;  // the first ones of polygons; the rest exclude cells

  bool Excludes() const { return polygons.polygons.size() > zonePolygons; }
  // The zones the polygons burn: the keys' and the excluded cells' zone.
  std::size_t BurnedZones() const { return keys->Count() + (Excludes() ? 1 : 0); }
  bool IsExcludedZone(std::size_t zone) const { return zone >= keys->Count(); }
};

// Reads the records of a feature class (only those in `selection`,
// ascending, when it is given) in slices on up to `threads` threads:
// prepare(slices) first, then take(slice, row) on the slice's thread, a
// slice's records before the next one's. False when it can't or a record
// could not be read: nothing is then taken for good, and the features are
// read with a cursor. The host gives one for shapefiles.
using SliceReader = std::function<bool(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                                       const Progress& progress, const char* message,
                                       const std::function<void(int slices)>& prepare,
                                       const std::function<void(int slice, const Row& row)>& take)>;

// The features are read with `readSlices` when it is given.
ZoneLayer LoadZoneLayer(const FeatureDescription& features, const tabulation::Grid& grid, const Progress& progress,
                        int threads = 0, const SliceReader& readSlices = {});

// The name under which a shapefile stores a field of the table: names of
// up to 10 characters as they are; a longer one becomes its first 8
// characters, "_" and k, k counting the table's earlier fields that share
// its first 10 characters. Empty when the table has no such field.
std::string ShapefileFieldName(const std::string& name, const ITable& table);

}  // namespace quaro::host::gdal
