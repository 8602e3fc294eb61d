/*
 * Turns one run of the dialog into a RunInvocation: the options as chosen, plus the `quaro run`
 * arguments that repeat it. DesktopInvocation walks the parameters in a fixed order and feeds a
 * Builder, which resolves layer names to files through the map and collects the options. A layer
 * that can't be named as a file doesn't stop the walk: the Builder keeps the reason, and Finish
 * then returns the options with that reason in place of arguments. The map must still hold the
 * run's layers and selection when this is called, since both are read from it here.
 */
#include "setup/desktop_rerun.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "engine/bas_util.h"
#include "host/layer.h"
#include "host/raster.h"

namespace quaro::setup {

namespace {

using Kind = engine::RecordOption::Kind;

// The extension is compared in lower case, so "ROADS.SHP" counts too. The unsigned char parameter
// matters: std::tolower is undefined for negative values, which a plain char can hold.
bool IsShapefile(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".shp";
}

class Builder {
 public:
  explicit Builder(const host::IMap& map) : map_(map) {}

  void Add(const std::string& name, const std::string& value, Kind kind = Kind::Value) {
    // A repeated name adds its value to the option already there, so two scenarios become one
    // "--scenario" entry with two values. The entry keeps its first position and the kind of its
    // first call.
    for (engine::RecordOption& option : options_) {
      if (option.name == name) {
        option.values.push_back(value);
        return;
      }
    }
    // A flag's value is dropped and its list stays empty; Finish relies on that to write the bare
    // name without a value after it.
    options_.push_back({name, kind, true, kind == Kind::Flag ? std::vector<std::string>{} : std::vector{value}});
  }

  // FILE, or FILE:LAYER for a layer of a container; none (and the reason
  // kept) when the layer has no file.
  std::string SourceOf(const char* role, const std::string& name) {
    host::LayerPtr layer = engine::FindLayer(name, map_);
    std::vector<std::string> files;
    std::string dataset;
    if (host::FeatureLayerPtr features = host::AsFeatureLayer(layer); features && features->FeatureClass()) {
      if (features->FeatureClass()->IsJoined()) {
        // The plain layer name goes back to the caller so that the record still shows what was
        // chosen, while the reason kept here makes Finish leave out the rerun.
        Absent(std::string("the ") + role + " (" + name +
               ") is joined to a table whose file and keys the desktop can't name as --join");
        return name;
      }
      files = features->FeatureClass()->SourceFiles();
      dataset = features->FeatureClass()->Name();
    } else if (host::RasterLayerPtr raster = host::AsRasterLayer(layer); raster && raster->Raster()) {
      files = raster->Raster()->SourceFiles();
    }
    if (files.empty()) {
      Absent(std::string("the ") + role + " (" + name + ") has no file that quaro run could open");
      return name;
    }
    // Only the first source file names the layer. The path is made absolute so that the rerun
    // doesn't depend on the current folder: "../data/a.shp" seen from /work/run becomes
    // /work/data/a.shp.
    const std::string path = std::filesystem::absolute(files.front()).lexically_normal().string();
    // A raster leaves dataset empty and a shapefile holds a single layer, so both give the bare
    // path; layer "parcels" in /data/town.gpkg gives /data/town.gpkg:parcels.
    return dataset.empty() || IsShapefile(path) ? path : path + ":" + dataset;
  }

  // The analysis layer's selection as an OGR filter over its feature ids.
  void AddSelection(const std::string& name) {
    host::FeatureLayerPtr layer = host::AsFeatureLayer(engine::FindLayer(name, map_));
    // Without a selection no --where is added, and the rerun covers the whole layer as the run
    // did.
    if (!layer || layer->SelectionCount() == 0 || !layer->FeatureClass()) return;
    const host::IFeatureClass& table = *layer->FeatureClass();
    // Stands when the table lists no ObjectId field; otherwise the first such field gives the
    // name.
    std::string idField = "FID";
    for (int i = 0; i < table.FieldCount(); ++i) {
      if (table.Field(i).type == host::FieldType::ObjectId) {
        idField = table.Field(i).name;
        break;
      }
    }
    std::vector<std::int64_t> oids = layer->SelectedOids();
    // Sorted, so the same selection gives the same text whatever order it was made in: ids 7 and 3
    // give "FID IN (3,7)".
    std::sort(oids.begin(), oids.end());
    std::string where = idField + " IN (";
    for (std::size_t i = 0; i < oids.size(); ++i) where += (i ? "," : "") + std::to_string(oids[i]);
    Add("--where", where + ")");
  }

  void Absent(std::string reason) {
    // The first reason wins, so with several unusable layers the record names the one
    // DesktopInvocation asked for first.
    if (!absent_) absent_ = std::move(reason);
  }

  engine::RunInvocation Finish() {
    engine::RunInvocation invocation;
    invocation.host = "quaro-desktop";
    invocation.started = std::chrono::system_clock::now();
    invocation.options = options_;
    if (absent_) {
      invocation.rerunAbsent = *absent_;
      return invocation;
    }
    std::vector<std::string> arguments{"run"};
    for (const engine::RecordOption& option : options_) {
      if (option.kind == Kind::Flag) arguments.push_back(option.name);
      // The name is repeated before each value, so two scenarios come out as --scenario A
      // --scenario B.
      for (const std::string& value : option.values) {
        arguments.push_back(option.name);
        arguments.push_back(value);
      }
    }
    invocation.rerun = std::move(arguments);
    return invocation;
  }

 private:
  const host::IMap& map_;
  std::vector<engine::RecordOption> options_;
  std::optional<std::string> absent_;
};

}  // namespace

engine::RunInvocation DesktopInvocation(const DesktopRun& run, const host::IMap& map) {
  const AnalysisParameters& parameters = run.parameters;
  Builder builder(map);
  builder.Add("--analysis", builder.SourceOf("Analysis Layer", parameters.analysisTheme));
  builder.Add("--field", parameters.analysisUnit);
  builder.Add("--landcover", builder.SourceOf("Land Cover Layer", parameters.lcTheme));
  if (!parameters.lcUnits.empty()) builder.Add("--units", parameters.lcUnits);
  builder.Add("--set", run.setName);
  builder.Add("--coefficient", CoefficientWord(parameters.popDensity));
  // The density options belong to Calculate alone; resolving the layer for another coefficient
  // could withhold the rerun over a layer the run never used.
  if (parameters.popDensity == PopDensityOption::Calculate) {
    builder.Add("--density", builder.SourceOf("Population Density Layer", parameters.density.layer));
    builder.Add("--density-field", parameters.density.field);
    builder.Add("--high", parameters.density.high);
    builder.Add("--low", parameters.density.low);
  }
  for (const ScenarioRow& row : parameters.scenarios) {
    builder.Add("--scenario", builder.SourceOf("Development Scenario", row.layer) + "=" + row.className, Kind::List);
  }
  builder.AddSelection(parameters.analysisTheme);
  builder.Add("--out", run.output);
  builder.Add("--layer-name", run.layerName);
  if (parameters.noDataArea) builder.Add("--nodata-area", "", Kind::Flag);
  if (parameters.isRange) builder.Add("--range", "", Kind::Flag);
  if (!parameters.impervious.empty()) {
    builder.Add("--impervious", builder.SourceOf("Impervious Grid", parameters.impervious));
  }
  if (parameters.cells == CellRule::Fraction) builder.Add("--cells", "fraction");
  if (run.kind == InstallationKind::Private) {
    builder.Add("--install-dir", std::filesystem::absolute(run.installDir).lexically_normal().string());
  }
  // The desktop's questions were answered OK, or the run would have stopped.
  builder.Add("--yes", "", Kind::Flag);
  return builder.Finish();
}

}  // namespace quaro::setup
