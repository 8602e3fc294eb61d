/*
 * Loads zone features as polygons on a grid, with a sorted list of their distinct keys. Features
 * are read in slices or through one cursor, and each polygon first carries its feature's number.
 * After the repair the keys are sorted, equal keys become one zone, and feature numbers are
 * replaced by zone numbers. Excluded polygons are handled in one of two ways: by fractions they
 * are cut out of the shapes while reading, otherwise they are appended at the end under a zone
 * number past the last key.
 */
#include "host/gdal/raster/zone_layer.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numeric>
#include <variant>

#include "host/gdal/raster/wkb_rings.h"
#include "host/gdal/raster/zone_differences.h"
#include "host/gdal/raster/zone_shapes.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::Grid;
using tabulation::ZonePolygon;

namespace {

constexpr const char* kMessage = "Reading zone features";

bool IsIntegerField(FieldType type) {
  return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::ObjectId;
}

std::int64_t WholeNumberKey(const Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  double real = ValueToDouble(value);
  // 3.0 becomes 3, while 3.5 is refused. NaN fails the first test, as it never equals itself, and
  // infinity the second. The limit lies below 2^53 (about 9.007e15), up to which a double holds
  // every whole number exactly.
  if (std::floor(real) != real || std::fabs(real) > 9.0e15)
    throw Error(errc::kTypeMismatch, kErrorSource, "Zone values must be whole numbers, not " + ValueToText(value));
  return static_cast<std::int64_t>(real);
}

// Where the zones' polygons can burn cell centres, in pixels.
struct PixelBox {
  double minX, minY, maxX, maxY;
};

PixelBox BoxOf(const std::vector<ZonePolygon>& polygons, std::size_t count) {
  // Starts from the first polygon, so the list must not be empty; AppendExcluded returns before
  // this when it is.
  PixelBox box{polygons.front().minX, polygons.front().minY, polygons.front().maxX, polygons.front().maxY};
  for (std::size_t i = 0; i < count; ++i) {
    const ZonePolygon& p = polygons[i];
    box.minX = std::min(box.minX, static_cast<double>(p.minX));
    box.minY = std::min(box.minY, static_cast<double>(p.minY));
    box.maxX = std::max(box.maxX, static_cast<double>(p.maxX));
    box.maxY = std::max(box.maxY, static_cast<double>(p.maxY));
  }
  return box;
}

// Either polygon burns only centres within half a cell of its envelope.
bool CanMeet(const ZonePolygon& p, const PixelBox& box) {
  // One whole pixel of slack on each side covers both half cells. With a box starting at 10, a
  // polygon ending at 9.2 is kept (10.2 >= 10) and one ending at 8.9 is dropped (9.9 < 10).
  return p.maxX + 1 >= box.minX && p.minX - 1 <= box.maxX && p.maxY + 1 >= box.minY && p.minY - 1 <= box.maxY;
}

// The polygons of the excluded cells (repaired as the zones' are), burning
// the excluding zone, past the keys'.
template <class Tick>
void AppendExcluded(const std::vector<FeatureClassPtr>& excluded, ZoneLayer& layer, int threads, Tick& tick) {
  // Without zone polygons there is nothing to exclude from.
  if (layer.polygons.polygons.empty()) return;
  // Measured before anything is appended, so the box covers the zones alone.
  const PixelBox box = BoxOf(layer.polygons.polygons, layer.polygons.polygons.size());
  // Keys use the numbers 0 to Count() - 1, so this is the first free one.
  const auto excludedZone = static_cast<std::uint32_t>(layer.keys->Count());
  tabulation::ZonePolygons parts;
  parts.grid = layer.polygons.grid;
  std::uint32_t feature = 0;
  for (const FeatureClassPtr& featureClass : excluded) {
    auto cursor = featureClass->Search();
    for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
      tick();
      // Each feature keeps a number of its own through the repair; the excluding zone replaces it
      // on the copies below.
      if (!row->Shape().IsEmpty()) AppendWkbPolygons(row->Shape().Wkb(), feature++, parts);
    }
  }
  RepairFeatures(parts, false, threads);
  // Polygons far from every zone would only make the tabulation read cells.
  for (std::size_t i = 0; i < parts.polygons.size(); ++i) {
    if (!CanMeet(parts.polygons[i], box)) continue;
    layer.polygons.CopyPolygon(parts, i);
    layer.polygons.polygons.back().zone = excludedZone;
  }
  if (layer.Excludes()) layer.polygons.excludingZone = excludedZone;
}

// The keys and polygons of features in the order read; a feature's number
// (from 0 in the set) stands in for its zone until zones are numbered.
struct FeatureKeys {
  explicit FeatureKeys(const Grid& grid) { polygons.grid = grid; }
  tabulation::ZonePolygons polygons;
  std::vector<std::int64_t> numberKeys;
  std::vector<std::string> textKeys;

  // cut: by fractions, the excluded polygons to take away from the shape.
  void Take(const Row& row, int position, bool text, ExcludedShapes* cut = nullptr) {
    const Value& key = row.Get(position);
    if (IsNull(key) || row.Shape().IsEmpty()) return;  // a feature without key or shape burns nothing
    // Taken before the key is added, so the number is also the key's index. Zone numbering depends
    // on this match.
    const auto feature = static_cast<std::uint32_t>(text ? textKeys.size() : numberKeys.size());
    if (text)
      textKeys.push_back(ValueToText(key));
    else
      numberKeys.push_back(WholeNumberKey(key));
    if (!cut) {
      AppendWkbPolygons(row.Shape().Wkb(), feature, polygons);
    } else if (const std::vector<std::uint8_t> rest = cut->Subtract(row.Shape()); !rest.empty()) {
      AppendWkbPolygons(rest, feature, polygons);
    }
  }
};

// Appends the polygons of a later slice, their features numbered after
// the ones before.
void AppendPolygons(const tabulation::ZonePolygons& from, std::uint32_t featureOffset, tabulation::ZonePolygons& to) {
  // Polygons point into ringEnds and ringEnds into points, so each needs its own offset. If the
  // target holds 2 rings and 10 points, a firstRing of 0 becomes 2 and a ring end of 5 becomes 15.
  // Both offsets must be taken before anything is appended.
  const auto ringOffset = static_cast<std::uint32_t>(to.ringEnds.size());
  const auto pointOffset = static_cast<std::uint32_t>(to.points.size());
  for (ZonePolygon polygon : from.polygons) {
    polygon.zone += featureOffset;
    polygon.firstRing += ringOffset;
    to.polygons.push_back(polygon);
  }
  for (std::uint32_t end : from.ringEnds) to.ringEnds.push_back(end + pointOffset);
  to.points.insert(to.points.end(), from.points.begin(), from.points.end());
}

}  // namespace

// Gives the field's name in at most 10 characters for the usual counts, or an empty string when
// the table lacks the field. A longer name keeps its first 8 characters and adds the number of
// earlier fields sharing its first 10: with LandUseCode1 before it, LandUseCode2 becomes
// LandUseC_1.
std::string ShapefileFieldName(const std::string& name, const ITable& table) {
  if (name.size() <= 10) return table.FindField(name) >= 0 ? name : std::string();
  const std::string stem = name.substr(0, 10);
  int count = 0;
  for (int i = 0; i < table.FieldCount(); ++i) {
    const std::string& field = table.Field(i).name;
    if (field.compare(0, 10, stem) != 0) continue;
    if (field == name) return name.substr(0, 8) + "_" + std::to_string(count);
    ++count;
  }
  return {};
}

ZoneLayer LoadZoneLayer(const FeatureDescription& features, const Grid& grid, const Progress& progress, int threads,
                        const SliceReader& readSlices) {
  if (!features.featureClass) throw Error(errc::kObjectNotSet, kErrorSource, "No features to convert");
  IFeatureClass& featureClass = *features.featureClass;
  const int position = featureClass.FindField(features.valueField);
  if (position < 0)
    throw Error(errc::kHost, kErrorSource,
                "The field \"" + features.valueField + "\" does not exist in \"" + featureClass.Name() + "\".");
  const FieldDef& field = featureClass.Field(position);
  const bool text = field.type == FieldType::Text;
  // Floating-point fields are let through here, but WholeNumberKey refuses any value that is not
  // whole.
  if (!text && !IsIntegerField(field.type) && field.type != FieldType::Double && field.type != FieldType::Single)
    throw Error(errc::kTypeMismatch, kErrorSource, "The field \"" + field.name + "\" cannot give zone values.");

  std::vector<std::int64_t> selection = features.selection;
  // The binary search in the cursor loop needs this order.
  std::sort(selection.begin(), selection.end());
  double total = static_cast<double>(featureClass.FeatureCount());
  for (const FeatureClassPtr& excluded : features.excluded) {
    if (!excluded) throw Error(errc::kObjectNotSet, kErrorSource, "No features to exclude");
    total += static_cast<double>(excluded->FeatureCount());
  }
  // Keeps the progress fraction from dividing by zero when there are no features.
  total = std::max(1.0, total);
  std::int64_t read = 0;
  auto tick = [&] {
    // Progress is checked only at every 1024th feature, counted over zone and excluded features
    // together.
    if (++read % 1024 == 0) CheckProgress(progress, std::min(1.0, read / total), kMessage);
  };

  ZoneLayer layer;
  layer.polygons.grid = grid;
  layer.keys->text = text;
  layer.keys->keyField = ShapefileFieldName(field.name, featureClass);
  if (layer.keys->keyField.empty()) layer.keys->keyField = field.name;

  // Keys first as found, one per feature; zone numbers are given once all
  // keys are known (sorted flat arrays: a million keys cost little more
  // than the keys). A large shapefile is read in slices on a few threads.
  std::vector<std::int64_t> numberKeys;
  std::vector<std::string> textKeys;
  // By fractions the excluded polygons are cut away from the zones' shapes,
  // on one thread (one geometry context).
  std::unique_ptr<ExcludedShapes> cut;
  if (features.fractions && !features.excluded.empty()) cut = std::make_unique<ExcludedShapes>(features.excluded);
  std::vector<FeatureKeys> slices;
  // The slice reader is optional and may decline by returning false; the cursor below then reads
  // the features. Its first callback makes one FeatureKeys per slice and its second fills the
  // slice it names, so slices share no lists.
  const bool parallel =
      !cut && readSlices &&
      readSlices(featureClass, features.selectedOnly ? &selection : nullptr, threads, progress, kMessage,
      [&](int count) { slices.assign(static_cast<std::size_t>(count), FeatureKeys(grid)); },
      [&](int slice, const Row& row) { slices[static_cast<std::size_t>(slice)].Take(row, position, text); });
  if (parallel) {
    // Totals are summed first so that each array is allocated once.
    std::size_t polygons = 0, rings = 0, points = 0, keys = 0;
    for (const FeatureKeys& slice : slices) {
      polygons += slice.polygons.polygons.size();
      rings += slice.polygons.ringEnds.size();
      points += slice.polygons.points.size();
      keys += text ? slice.textKeys.size() : slice.numberKeys.size();
    }
    layer.polygons.polygons.reserve(polygons);
    layer.polygons.ringEnds.reserve(rings);
    layer.polygons.points.reserve(points);
    if (text)
      textKeys.reserve(keys);
    else
      numberKeys.reserve(keys);
    for (FeatureKeys& slice : slices) {
      // Taken before this slice's keys are added: after a first slice with 3 keys, feature 0 of
      // the second becomes 3.
      const auto offset = static_cast<std::uint32_t>(text ? textKeys.size() : numberKeys.size());
      AppendPolygons(slice.polygons, offset, layer.polygons);
      if (text)
        textKeys.insert(textKeys.end(), std::make_move_iterator(slice.textKeys.begin()),
                        std::make_move_iterator(slice.textKeys.end()));
      else
        numberKeys.insert(numberKeys.end(), slice.numberKeys.begin(), slice.numberKeys.end());
      // Frees the slice's memory at once, so that not all the polygons are held twice.
      slice = FeatureKeys(grid);
    }
    // Counts the zone features as read, so the ticks for excluded features go on from there.
    read = static_cast<std::int64_t>(featureClass.FeatureCount());
  } else {
    // Drops what a reader may have set up before it declined.
    slices.clear();
    FeatureKeys all(grid);
    auto cursor = featureClass.Search();
    for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
      tick();
      if (features.selectedOnly && !std::binary_search(selection.begin(), selection.end(), row->Oid())) continue;
      all.Take(*row, position, text, cut.get());
    }
    layer.polygons = std::move(all.polygons);
    numberKeys = std::move(all.numberKeys);
    textKeys = std::move(all.textKeys);
  }
  // Runs while each polygon's zone is still its feature number; zones are assigned further down.
  RepairFeatures(layer.polygons, features.fractions, threads);
  layer.polygons.polygons.shrink_to_fit();
  layer.polygons.ringEnds.shrink_to_fit();
  layer.polygons.points.shrink_to_fit();

  // Zone numbers in ascending key order.
  const std::size_t featureCount = text ? textKeys.size() : numberKeys.size();
  // Sorting indices leaves the keys in place, so feature numbers stay valid. Keys 7, 3, 7 give the
  // order 1, 0, 2, then the zone values 3, 7, and the features get zones 1, 0, 1.
  std::vector<std::uint32_t> order(featureCount);
  std::iota(order.begin(), order.end(), 0u);
  if (text)
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return textKeys[a] < textKeys[b]; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return numberKeys[a] < numberKeys[b]; });
  std::vector<std::uint32_t> zoneOfFeature(featureCount);
  for (std::size_t k = 0; k < featureCount; ++k) {
    const std::uint32_t feature = order[k];
    // Equal keys are neighbours after the sort, so comparing with the last zone's key is enough.
    // The comparison uses the stored key because a text key has been moved out of textKeys by
    // then.
    const bool same = k > 0 && (text ? textKeys[feature] == layer.keys->texts.back()
                                     : numberKeys[feature] == layer.keys->values.back());
    if (!same) {
      if (text) {
        layer.keys->texts.push_back(std::move(textKeys[feature]));
        // A text zone's value is its position counted from 1, so values has one entry per zone for
        // either kind of key.
        layer.keys->values.push_back(static_cast<std::int64_t>(layer.keys->texts.size()));
      } else {
        layer.keys->values.push_back(numberKeys[feature]);
      }
    }
    zoneOfFeature[feature] = static_cast<std::uint32_t>(layer.keys->values.size() - 1);
  }
  for (ZonePolygon& polygon : layer.polygons.polygons) polygon.zone = zoneOfFeature[polygon.zone];
  // Comes after the renumbering because it works with zone numbers and the zone count.
  if (features.fractions) MergeOverlappingPolygons(layer.polygons, layer.keys->Count());

  // Recorded before the excluded polygons are appended, so it marks where the zones' own polygons
  // end.
  layer.zonePolygons = layer.polygons.polygons.size();
  // With a cut the excluded areas are already gone from the shapes and must not be appended as
  // well.
  if (!cut) AppendExcluded(features.excluded, layer, threads, tick);
  CheckProgress(progress, 1.0, kMessage);
  return layer;
}

}  // namespace quaro::host::gdal
