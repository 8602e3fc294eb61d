// The run driver's steps on the output layer: dissolve, result fields,
// legend and completeness marks.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "engine/bas_util.h"
#include "engine/combined_polygons.h"
#include "engine/cls_is_execute_model.h"
#include "engine/execute_model_state.h"
#include "engine/result_legend.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr double kDissolveFrom = 0.75;
constexpr double kDissolveTo = 0.9;

[[noreturn]] void ObjectNotSet() {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

double NumberOrZero(const host::Value& value) { return host::IsNull(value) ? 0 : host::ValueToDouble(value); }

std::string ShapefileBaseName(const std::string& shpName) {
  return std::filesystem::path(shpName).stem().string();
}

struct UnitAreas {
  double total = 0;
  double impervious = 0;
  bool written = false;
};

// The host's own search for features on no-data cells; nullopt when the
// host has none, so the caller polygonizes the no-data cells instead.
std::optional<std::vector<std::int64_t>> FeaturesTouchingNoData(host::IRasterAnalysis& analysis,
                                                                host::IFeatureClass& features, host::IRaster& classes,
                                                                const host::Progress& progress) {
  try {
    return analysis.FeaturesTouchingNoData(features, classes, progress);
  } catch (const Error& error) {
    if (error.number() != errc::kNotSupported) throw;
    return std::nullopt;
  }
}

// The selection with the given object ids added, ascending.
std::vector<std::int64_t> SelectionWith(std::vector<std::int64_t> selected, const std::vector<std::int64_t>& added) {
  selected.insert(selected.end(), added.begin(), added.end());
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  return selected;
}

// Adds to the selection the features meeting the no-data cells, taken as
// merged polygons of closed cell squares, so that a feature touching one
// only along its border counts as touching it.
void SelectOnNoDataPolygons(host::IRasterAnalysis& analysis, host::IRaster& classes, const std::string& folder,
                            host::IFeatureLayer& outputLayer, const host::Progress& progress) {
  host::RasterPtr noData = analysis.IsNull(classes, host::ScaledProgress(0, 0.5, progress));
  if (!noData) ObjectNotSet();
  host::FeatureClassPtr polygons =
      analysis.RasterToPolygons(*noData, folder, kNoDataPolygonsName, host::ScaledProgress(0.5, 1, progress));
  if (!polygons) ObjectNotSet();
  std::vector<host::Geometry> noDataAreas;
  for (auto cursor = polygons->Search(host::QueryFilter::Where(kNoDataPolygonsName, host::CompareOp::Equal,
                                                               std::int64_t{1}));
       const host::Row* polygon = cursor->Next();) {
    noDataAreas.push_back(polygon->Shape());
  }
  polygons.reset();
  if (std::optional<host::Geometry> combined = CombinePolygons(noDataAreas)) {
    if (!combined->IsEmpty()) outputLayer.Select(host::QueryFilter::Intersecting(*combined), host::SelectionMethod::Add);
  } else {
    for (const host::Geometry& area : noDataAreas)
      outputLayer.Select(host::QueryFilter::Intersecting(area), host::SelectionMethod::Add);
  }
}

}  // namespace

host::FeatureLayerPtr clsISExecuteModel::DissolveAnalysisLayer(const host::FeatureLayerPtr& layer,
                                                               const std::string& shpPath, const std::string& shpName,
                                                               const std::string& LayerName) {
  return Reporting({"DissolveAnalysisLayer", kExecuteModelModule}, host::FeatureLayerPtr(),
                   [&]() -> host::FeatureLayerPtr {
    RunState& run = *run_;
    if (!layer) ObjectNotSet();
    const bool selectedOnly = layer->SelectionCount() > 0;
    host::FeatureClassPtr table = layer->FeatureClass();
    if (!table) {
      prompts_.Message("Table QI failed", 0);
      return nullptr;
    }
    const std::string& groupBy = run.dissolveFieldName.empty() ? run.analysisFieldName : run.dissolveFieldName;
    const std::string keyName = StoredFieldName(groupBy, *table);
    if (keyName.empty()) {
      prompts_.Message("Error reading analysis field name", 0);
      return nullptr;
    }
    auto workspace = run.application->ShapefileWorkspaceFactory().OpenFromFile(shpPath);
    host::FeatureClassPtr result = run.application->Geoprocessor().Dissolve(
        *layer, keyName, selectedOnly, *workspace, ShapefileBaseName(shpName),
        host::ScaledProgress(kDissolveFrom, kDissolveTo, progress_));
    if (!result) {
      prompts_.Message("FeatureClass QI Failed", 0);
      return nullptr;
    }
    host::FeatureLayerPtr output = run.application->CreateFeatureLayer(result);
    output->SetName(LayerName);
    output->SetFieldAlias(result->Field(2).name, run.chosenFieldName);
    if (result->FieldCount() <= 3) AddNewFields(output);
    // The layer joins the map once the result is in place (PublishOutput).
    return output;
  });
}

void clsISExecuteModel::AddNewFields(const host::FeatureLayerPtr& layer) {
  Reporting({"AddNewFields", kExecuteModelModule}, [&] {
    if (!layer || !layer->FeatureClass()) ObjectNotSet();
    host::IFeatureClass& table = *layer->FeatureClass();
    const bool feet = run_->request.units == GridUnit::Feet;
    auto number = [](const char* name, const char* alias, int precision, int scale) {
      host::FieldDef field;
      field.name = name;
      field.alias = alias;
      field.type = host::FieldType::Double;
      field.precision = precision;
      field.scale = scale;
      return field;
    };
    table.AddField(feet ? number("TotAcres", "TotalAcres", 18, 6) : number("TotHects", "TotalHectares", 18, 6));
    table.AddField(feet ? number("TotISAcr", "TotalISAcres", 18, 6) : number("TotISHec", "TotalISHectares", 18, 6));
    table.AddField(number(kPercentField, kPercentField, 10, 2));
    host::FieldDef complete;
    complete.name = kCompleteField;
    complete.alias = kCompleteField;
    complete.type = host::FieldType::Text;
    table.AddField(complete);
  });
}

void clsISExecuteModel::isCalPctIS(const host::FeatureLayerPtr& outputLayer, const host::TablePtr& areaTable) {
  Reporting({"isCalPctIS", kExecuteModelModule}, [&] {
    if (!outputLayer || !outputLayer->FeatureClass() || !areaTable) ObjectNotSet();
    // The area table is read once and matched to the output by key text:
    // one pass over each instead of one query per unit.
    std::unordered_map<std::string, UnitAreas> units;
    for (auto cursor = areaTable->Search(); const host::Row* row = cursor->Next();) {
      UnitAreas areas;
      for (int f = 2; f < areaTable->FieldCount(); ++f) {
        const std::string& name = areaTable->Field(f).name;
        if (StartsWith(name, "area")) {
          areas.total += NumberOrZero(row->Get(f));
        } else if (StartsWith(name, "ISarea")) {
          areas.impervious += NumberOrZero(row->Get(f));
        }
      }
      units[host::ValueToText(row->Get(1))] = areas;
    }
    host::IFeatureClass& output = *outputLayer->FeatureClass();
    if (output.FieldCount() < 7) ObjectNotSet();
    for (auto cursor = output.Update(); const host::Row* feature = cursor->Next();) {
      auto found = units.find(host::ValueToText(feature->Get(2)));
      if (found == units.end() || found->second.written) continue;
      found->second.written = true;
      const UnitAreas& areas = found->second;
      host::Row row = *feature;
      row.Set(3, areas.total);
      row.Set(4, areas.impervious);
      if (areas.total == 0) {
        row.Set(5, std::int64_t{0});
      } else {
        row.Set(5, areas.impervious / areas.total * 100);
      }
      row.Set(6, std::string("Y"));
      cursor->UpdateRow(row);
    }
  });
}

void clsISExecuteModel::isUpdateLegend(const host::FeatureLayerPtr& outputLayer, const std::string& folder,
                                       const std::string& dataSource) {
  Reporting({"isUpdateLegend", kExecuteModelModule}, [&] {
    if (!outputLayer) ObjectNotSet();
    RunState& run = *run_;
    outputLayer->SetRenderer(ResultLegend());
    const std::string path = (std::filesystem::path(folder) / (outputLayer->Name() + ".lyr")).string();
    run.application->Geoprocessor().SaveLayerFile(*outputLayer, path, dataSource);
  });
}

bool clsISExecuteModel::PublishOutput(const std::string& shpPath, const std::string& shpName,
                                      const std::string& LayerName) {
  return Reporting({"PublishOutput", kExecuteModelModule}, false, [&] {
    RunState& run = *run_;
    if (!run.outputLayer || !run.outputLayer->FeatureClass() || !run.staging) ObjectNotSet();
    // What the map layer carries over to the file in its final place.
    const std::vector<std::int64_t> selection = run.outputLayer->SelectedOids();
    const std::optional<host::ClassBreaksRenderer> renderer = run.outputLayer->Renderer();
    std::vector<std::pair<std::string, std::string>> aliases;
    const host::IFeatureClass& staged = *run.outputLayer->FeatureClass();
    for (int i = 2; i < staged.FieldCount(); ++i) {
      const host::FieldDef& field = staged.Field(i);
      const std::string alias = run.outputLayer->FieldAlias(field.name);
      if (!alias.empty() && alias != field.name) aliases.emplace_back(field.name, alias);
    }
    // The staged files are closed before they move.
    run.outputLayer.reset();
    run.staging->Commit();

    auto workspace = run.application->ShapefileWorkspaceFactory().OpenFromFile(shpPath);
    host::FeatureClassPtr result = workspace->OpenFeatureClass(ShapefileBaseName(shpName));
    if (!result) ObjectNotSet();
    host::FeatureLayerPtr output = run.application->CreateFeatureLayer(result);
    output->SetName(LayerName);
    for (const auto& [field, alias] : aliases) output->SetFieldAlias(field, alias);
    output->SetRenderer(renderer);
    if (!selection.empty()) output->SetSelection(selection);
    if (host::LayerPtr existing = FindLayer(shpName, *run.map)) run.map->DeleteLayer(*existing);
    run.map->AddLayer(output);
    run.outputLayer = output;
    run.document->UpdateContents();
    run.document->Refresh();
    return true;
  });
}

void clsISExecuteModel::isSetCompleteArea(const host::FeatureLayerPtr& outputLayer) {
  Reporting({"isSetCompleteArea", kExecuteModelModule}, [&] {
    RunState& run = *run_;
    if (!outputLayer || !outputLayer->FeatureClass() || !run.lcLayer || !run.lcLayer->Raster()) ObjectNotSet();
    host::IRasterAnalysis* analysis = run.application->RasterAnalysis();
    if (!analysis) ObjectNotSet();
    auto progress = host::ScaledProgress(kDissolveTo, 0.99, progress_);
    if (std::optional<std::vector<std::int64_t>> touching =
            FeaturesTouchingNoData(*analysis, *outputLayer->FeatureClass(), *run.lcLayer->Raster(), progress)) {
      if (!touching->empty()) outputLayer->SetSelection(SelectionWith(outputLayer->SelectedOids(), *touching));
    } else {
      SelectOnNoDataPolygons(*analysis, *run.lcLayer->Raster(), TempFolder(run.workFolder), *outputLayer, progress);
    }
    if (outputLayer->SelectionCount() > 0) {
      const int complete = outputLayer->FeatureClass()->FindField(kCompleteField);
      if (complete < 0) ObjectNotSet();
      for (auto cursor = outputLayer->UpdateSelection(); const host::Row* feature = cursor->Next();) {
        host::Row row = *feature;
        row.Set(complete, std::string("N"));
        cursor->UpdateRow(row);
      }
      prompts_.Notice(
          "Some of the (selected) polygons in the Analysis Layer \r"
          "overlapped NODATA cells in the Land Cover Layer.  The \r"
          "area calculations for these polygons excludes the area \r"
          "of the NODATA cells.  These polygons may be identified \r"
          "by a 'N' in the 'Complete' field of the newly created \r"
          "Impervious Surface theme.",
          "NODATA Cells!");
    }
  });
}

}  // namespace quaro::engine
