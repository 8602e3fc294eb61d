/*
 * Finds the features that meet a no-data cell and returns the keys of their units. The host's own
 * search is tried first; when the host doesn't support it, the no-data cells are turned into
 * polygons and the features are searched by those. Either way the result is a list of object ids,
 * which is then narrowed to the layer's selection and read back row by row for the key field.
 */
#include "engine/keys_touching_no_data.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/combined_polygons.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

// Serves twice below: as the name given to the polygon output and as the field its rows are
// filtered on.
inline constexpr const char* kNoDataPolygonsName = "GRIDCODE";

[[noreturn]] void ObjectNotSet() {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
}

// The host's own search; nullopt when it has none.
std::optional<std::vector<std::int64_t>> HostSearch(host::IRasterAnalysis& analysis, host::IFeatureClass& features,
                                                    host::IRaster& classes, const host::Progress& progress) {
  try {
    return analysis.FeaturesTouchingNoData(features, classes, progress);
  } catch (const Error& error) {
    // Lack of support alone leads to the polygon search; any other error ends the call here.
    if (error.number() != errc::kNotSupported) throw;
    return std::nullopt;
  }
}

// The features meeting the no-data cells turned into merged polygons of
// closed cell squares, so that a feature touching one only along its
// border counts.
std::vector<std::int64_t> PolygonSearch(host::IRasterAnalysis& analysis, host::IFeatureClass& features,
                                        host::IRaster& classes, const std::string& folder,
                                        const host::Progress& progress) {
  // Each of the two conversions gets half of the progress range, and the feature search after them
  // reports none.
  host::RasterPtr noData = analysis.IsNull(classes, host::ScaledProgress(0, 0.5, progress));
  if (!noData) ObjectNotSet();
  host::FeatureClassPtr polygons =
      analysis.RasterToPolygons(*noData, folder, kNoDataPolygonsName, host::ScaledProgress(0.5, 1, progress));
  if (!polygons) ObjectNotSet();
  std::vector<host::Geometry> areas;
  // The polygons come from the null mask, where 1 marks a cell without data; those of cells with
  // data are passed over.
  for (auto cursor = polygons->Search(host::QueryFilter::Where(kNoDataPolygonsName, host::CompareOp::Equal,
                                                               std::int64_t{1}));
       const host::Row* polygon = cursor->Next();) {
    areas.push_back(polygon->Shape());
  }
  polygons.reset();
  std::vector<std::int64_t> oids;
  auto collect = [&](const host::Geometry& area) {
    for (auto cursor = features.Search(host::QueryFilter::Intersecting(area)); const host::Row* row = cursor->Next();)
      oids.push_back(row->Oid());
  };
  // When the areas can't be combined into one shape, each is searched on its own. A combined shape
  // that is empty finds nothing, so no search is made.
  if (std::optional<host::Geometry> combined = CombinePolygons(areas)) {
    if (!combined->IsEmpty()) collect(*combined);
  } else {
    for (const host::Geometry& area : areas) collect(area);
  }
  // A feature that meets several areas is collected once for each: 7, 3, 7 becomes 3, 7. The sort
  // is needed because unique drops only neighbouring repeats.
  std::sort(oids.begin(), oids.end());
  oids.erase(std::unique(oids.begin(), oids.end()), oids.end());
  return oids;
}

}  // namespace

std::unordered_set<std::string> KeysTouchingNoData(host::IRasterAnalysis& analysis, host::IFeatureLayer& units,
                                                   const std::string& keyField, host::IRaster& classes,
                                                   const std::string& tempFolder, const host::Progress& progress) {
  host::FeatureClassPtr features = units.FeatureClass();
  if (!features) ObjectNotSet();
  const int key = features->FindField(keyField);
  // Looked up before the search, so that a wrong field name fails before any raster work.
  if (key < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + keyField);

  std::vector<std::int64_t> touching;
  // An empty list from the host is still an answer; only nullopt leads to the polygon search.
  if (std::optional<std::vector<std::int64_t>> found = HostSearch(analysis, *features, classes, progress)) {
    touching = std::move(*found);
  } else {
    touching = PolygonSearch(analysis, *features, classes, tempFolder, progress);
  }
  // Both searches run on the whole feature class, so the selection has to be applied here. With
  // nothing selected, every feature found counts. The selected ids are sorted for the binary
  // search.
  if (units.SelectionCount() > 0) {
    std::vector<std::int64_t> selected = units.SelectedOids();
    std::sort(selected.begin(), selected.end());
    std::erase_if(touching, [&](std::int64_t oid) { return !std::binary_search(selected.begin(), selected.end(), oid); });
  }
  std::unordered_set<std::string> keys;
  // Features that share a key fall together in the set, so one touching feature is enough to mark
  // its unit.
  for (std::int64_t oid : touching) keys.insert(host::ValueToText(features->GetRow(oid).Get(key)));
  return keys;
}

}  // namespace quaro::engine
