/*
 * Fills the application's map with the layers a run reads, and offers the attribute selection and
 * the table join. BuildRunMap sends each file through one MapBuilder, which lets options naming
 * the same source share a layer and refuses different sources whose layers have the same name.
 * Exceptions from opening and selecting are rethrown as quaro::Error with the option in front of
 * the message. Kind checks follow the opening, so a layer of the wrong kind is already in the map
 * when the error is raised.
 */
#include "run_map.h"

#include <filesystem>
#include <map>
#include <memory>

#include "host/gdal/attribute_filter_selection.h"
#include "util/error.h"

namespace quaro::cli {

namespace {

[[noreturn]] void Fail(const std::string& message) { throw Error(errc::kInvalidProcedureCall, kErrorSource, message); }

// A file that is there but damaged stops the run (exit 1); any other file
// that can't be used is the user's choice to mend (exit 2).
[[noreturn]] void Fail(const std::string& context, const std::exception& error) {
  // The exception may be of any standard type; one that isn't an Error leaves `known` null and
  // gets kInvalidProcedureCall.
  const auto* known = dynamic_cast<const Error*>(&error);
  const std::int32_t number = known && known->number() == errc::kBadFileFormat ? errc::kBadFileFormat
                                                                                : errc::kInvalidProcedureCall;
  throw Error(number, kErrorSource, context + ": " + error.what());
}

// A source's identity: the canonical file and the layer inside it.
std::string IdentityOf(const std::string& source) {
  // "a.tif", "./a.tif" and a symbolic link to it give one identity. If the path can't be resolved,
  // it is compared as written. The layer name is always compared as written.
  host::gdal::DataSource parsed = host::gdal::ParseDataSource(source);
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(parsed.path, error);
  return (error ? parsed.path : canonical.string()) + "\n" + parsed.layerName;
}

// Remembers what has been opened during one BuildRunMap call. It keeps a reference to the
// application, which must outlive it.
class MapBuilder {
 public:
  explicit MapBuilder(host::gdal::GdalApplication& application) : application_(application) {}

  host::LayerPtr Open(const std::string& option, const std::string& source) {
    const std::string identity = IdentityOf(source);
    // A repeated source returns before anything is added: the same file for --analysis and
    // --density gives one map layer that both share.
    if (auto found = byIdentity_.find(identity); found != byIdentity_.end()) return found->second;
    host::LayerPtr layer;
    try {
      layer = host::gdal::OpenLayerFromFile(source);
    } catch (const std::exception& error) {
      Fail(option + " " + source, error);
    }
    if (!layer) Fail(option + " " + source + ": can't be opened");
    // Checked before the layer is registered or added, so a clashing layer never enters the map.
    if (auto clash = byName_.find(layer->Name()); clash != byName_.end()) {
      Fail(option + " " + source + ": gives a layer named '" + layer->Name() + "' like " + clash->second +
           "; rename one of the files");
    }
    byName_.emplace(layer->Name(), source);
    byIdentity_.emplace(identity, layer);
    application_.Map().AddLayer(layer);
    return layer;
  }

  host::FeatureLayerPtr OpenPolygons(const std::string& option, const std::string& source) {
    host::FeatureLayerPtr layer = host::AsFeatureLayer(Open(option, source));
    // The tests run in this order because each needs the one before: a source that isn't a feature
    // layer gives null, and the shape type can only be asked of a feature class.
    if (!layer || !layer->FeatureClass() || layer->FeatureClass()->ShapeType() != host::GeometryType::Polygon) {
      Fail(option + " " + source + ": not a polygon layer");
    }
    return layer;
  }

 private:
  host::gdal::GdalApplication& application_;
  std::map<std::string, host::LayerPtr> byIdentity_;
  // Layer name to the source that gave it, kept for the clash message.
  std::map<std::string, std::string> byName_;
};

}  // namespace

RunLayers BuildRunMap(host::gdal::GdalApplication& application, const RunOptions& options,
                      const std::vector<ScenarioOption>& scenarios) {
  MapBuilder builder(application);
  RunLayers layers;
  // Layers enter the map in the order of these calls: land cover, impervious, analysis, density,
  // scenarios.
  layers.landcover = host::AsRasterLayer(builder.Open("--landcover", options.landcover));
  if (!layers.landcover) Fail("--landcover " + options.landcover + ": not a raster");
  if (!options.impervious.empty()) {
    layers.impervious = host::AsRasterLayer(builder.Open("--impervious", options.impervious));
    if (!layers.impervious) Fail("--impervious " + options.impervious + ": not a raster");
  }
  layers.analysis = builder.OpenPolygons("--analysis", options.analysis);
  if (!options.density.empty()) layers.density = builder.OpenPolygons("--density", options.density);
  for (const ScenarioOption& scenario : scenarios) {
    // One entry per option even when two scenarios share a file, so layers.scenarios[i] belongs to
    // scenarios[i].
    layers.scenarios.push_back(builder.OpenPolygons("--scenario", scenario.source));
  }
  return layers;
}

std::vector<std::int64_t> SelectWhere(const std::string& source, const std::string& where,
                                      const host::Progress& progress) {
  try {
    return host::gdal::SelectByAttributeFilter(source, where, progress);
  } catch (const Error& error) {
    // Cancelling must keep its own number; Fail would turn it into kInvalidProcedureCall and make
    // it look like a bad filter.
    if (error.number() == errc::kCancelled) throw;
    Fail("--where '" + where + "'", error);
  } catch (const std::exception& error) {
    Fail("--where '" + where + "'", error);
  }
}

void JoinTable(host::gdal::GdalApplication& application, host::IFeatureLayer& analysis, const JoinOption& join) {
  host::TablePtr table;
  try {
    table = host::gdal::OpenTable(join.table);
  } catch (const std::exception& error) {
    Fail("--join " + join.table, error);
  }
  host::FeatureClassPtr joined = application.Geoprocessor().Join(analysis, join.layerKey, table, join.tableKey);
  if (!joined) Fail("--join: the table can't be joined on " + join.tableKey + "=" + join.layerKey);
  // The layer gets its new feature class only after the join has succeeded; until then it is
  // unchanged.
  analysis.SetFeatureClass(joined);
}

}  // namespace quaro::cli
