// The run driver's steps on the output: each unit's result fields and
// completeness made ready, the dissolve that writes them with the units in
// one pass, the legend and the marks of incomplete units.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/area_table.h"
#include "engine/bas_util.h"
#include "engine/cls_is_execute_model.h"
#include "engine/execute_model_state.h"
#include "engine/keys_touching_no_data.h"
#include "engine/output_clash.h"
#include "engine/result_extras.h"
#include "engine/result_legend.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace {

// The run's progress bar is shared out here: the search for incomplete units moves it from 0.75 to
// 0.8 and the dissolve from 0.8 to 0.95. kDissolveFrom ends one span and starts the other, so that
// the bar doesn't jump between the two.
constexpr double kCompletenessFrom = 0.75;
constexpr double kDissolveFrom = 0.8;
constexpr double kDissolveTo = 0.95;

// Being noreturn, it lets callers use the pointer they have just tested on the lines that follow.
[[noreturn]] void ObjectNotSet() {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
}

// Searching backwards from position 0 can match only at the start, so "ISarea" doesn't pass for
// "area". Case counts.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A null cell counts as no area, so that it leaves the rest of the unit's sum intact.
double NumberOrZero(const host::Value& value) { return host::IsNull(value) ? 0 : host::ValueToDouble(value); }

// Only the last extension goes: "town.shp" gives "town", and "town.v2.shp" gives "town.v2".
std::string ShapefileBaseName(const std::string& shpName) {
  return std::filesystem::path(shpName).stem().string();
}

// A map layer over the layer of that name in the output GeoPackage.
bool ReadsLayerOf(const host::LayerPtr& layer, const std::string& folder, const std::string& fileName,
                  const std::string& layerName) {
  host::FeatureLayerPtr features = host::AsFeatureLayer(layer);
  host::FeatureClassPtr data = features ? features->FeatureClass() : nullptr;
  // The name alone doesn't settle it, as another GeoPackage may hold a layer of the same name; the
  // source files are compared next.
  if (!data || !SameTextIgnoringCase(data->Name(), layerName)) return false;
  const std::string output = (std::filesystem::path(folder) / fileName).string();
  for (const std::string& file : data->SourceFiles()) {
    if (SameFile(file, output)) return true;
  }
  return false;
}

}  // namespace

// Waits for the thread that isCalPctIS started, then hands out the finished extras. The first
// caller does the waiting, and callers on other threads block in call_once until it is through.
const UnitExtras& clsISExecuteModel::RunState::ReadyExtras() {
  std::call_once(extrasWaited, [this] {
    try {
      // A future gives its result once, and isn't valid when the run asked for no extras. The
      // failure is caught inside the call: an exception leaving call_once would keep the flag
      // unset, and the next caller would find the future spent and take unfinished extras for
      // whole ones.
      if (extrasMade.valid()) extrasMade.get();
    } catch (...) {
      extrasFailure = std::current_exception();
    }
  });
  // Every reader learns of a failure, not only the first.
  if (extrasFailure) std::rethrow_exception(extrasFailure);
  return extras;
}

// Merges the units and writes each with its figures in one pass. It reads the sums isCalPctIS left
// and the keys isSetCompleteArea found, so both come first. Behind it stay outputKeys for the
// metadata report and incompleteOids for MarkIncompleteUnits. The returned layer lies over the
// staged result and isn't in the map yet.
host::FeatureLayerPtr clsISExecuteModel::DissolveAnalysisLayer(const host::FeatureLayerPtr& layer,
                                                               const std::string& shpPath, const std::string& shpName,
                                                               const std::string& LayerName) {
  return Reporting({"DissolveAnalysisLayer", kExecuteModelModule}, host::FeatureLayerPtr(),
                   [&]() -> host::FeatureLayerPtr {
    RunState& run = *run_;
    if (!layer) ObjectNotSet();
    // With a selection on the layer, the dissolve is told to take the selected features only.
    const bool selectedOnly = layer->SelectionCount() > 0;
    host::FeatureClassPtr table = layer->FeatureClass();
    if (!table) {
      prompts_.Message("Table QI failed", 0);
      return nullptr;
    }
    const std::string keyName = StoredFieldName(DissolveFieldName(), *table);
    if (keyName.empty()) {
      prompts_.Message("Error reading analysis field name", 0);
      return nullptr;
    }
    // The result fields are written with the units, in the one pass that
    // writes the output.
    host::DissolveFields extra;
    // keyName is the field the units are grouped by; unitKeyName is what the output calls it. They
    // differ when dissolveFieldName stands in for the analysis field.
    extra.keyName = run.unitKeyName;
    extra.fields = AddNewFields();
    // Only the added fields read the extras here.
    const bool extras = !ExtraResultFields(run.request).empty();
    const bool keepsWholeNumbers = run.container != nullptr;
    // Fills one output row. The positions follow the order of AddNewFields: the key is field 2,
    // then total 3, impervious 4, percent 5, Complete 6, and the extra fields from 7. A change to
    // that list must be made here as well.
    extra.fill = [&run, extras, keepsWholeNumbers](const host::Value& key, host::Row& row) {
      // Features without a key form no unit: no figures, whatever cells
      // another such feature (an empty text where this one is NULL) holds.
      if (host::IsMissingKey(key)) return;
      const std::string text = host::ValueToText(key);
      // Null for a unit the area table has no row for: fields 3 to 5 are then left unset, and
      // Complete is set only if the unit is incomplete.
      const UnitResult* unit = run.unitResults.Find(text);
      if (extras) FillExtraResultFields(run.request, run.ReadyExtras().Find(text), unit, 7, keepsWholeNumbers, row);
      if (unit) {
        row.Set(3, unit->total);
        row.Set(4, unit->impervious);
        // A unit without measured area gets 0, since 0 / 0 would store a NaN. Otherwise 2.5
        // impervious of a total of 10 gives 25.
        if (unit->total == 0) {
          row.Set(5, std::int64_t{0});
        } else {
          row.Set(5, PercentAsKept(unit->impervious / unit->total * 100, keepsWholeNumbers));
        }
        row.Set(6, std::string("Y"));
      }
      // Comes after the "Y" so that it overrides it, and stands outside the test on unit so that a
      // unit without sums is marked too.
      if (run.incompleteKeys.count(text)) row.Set(6, std::string("N"));
    };
    extra.written = [&run](const host::Value& key, std::int64_t oid) {
      std::string text = host::ValueToText(key);
      // Noted before the test for a missing key, so that the list has an entry for each row
      // written, the keyless one included.
      run.outputKeys.push_back(text);
      if (host::IsMissingKey(key)) return;
      if (run.incompleteKeys.count(text)) run.incompleteOids.push_back(oid);
      if (run.classTableStream) {
        run.ReadyExtras();  // the table's thread reads them from here on
        run.classTableStream->Add(text);
      }
    };
    // The written callback appends to both lists, so they start empty; otherwise rows of an
    // earlier dissolve in this run would be counted again.
    run.outputKeys.clear();
    run.outputKeys.reserve(run.unitResults.Size(), run.unitResults.Characters());
    run.incompleteOids.clear();
    // A GeoPackage takes the result as a layer named as the layer.
    std::unique_ptr<host::IWorkspace> folder;
    // A borrowed pointer: the run keeps the GeoPackage, while folder owns a shapefile workspace
    // and has to outlive the dissolve below.
    host::IWorkspace* workspace = run.container.get();
    std::string name = LayerName;
    if (!workspace) {
      folder = run.application->ShapefileWorkspaceFactory().OpenFromFile(shpPath);
      workspace = folder.get();
      name = ShapefileBaseName(shpName);
    }
    host::FeatureClassPtr result = run.application->Geoprocessor().DissolveWithFields(
        *layer, keyName, selectedOnly, *workspace, name, extra,
        host::ScaledProgress(kDissolveFrom, kDissolveTo, progress_));
    // The sums are in the written rows by now, so their memory is given back. Another dissolve
    // would need isCalPctIS to run first.
    run.unitResults = {};
    if (!result) {
      prompts_.Message("FeatureClass QI Failed", 0);
      return nullptr;
    }
    host::FeatureLayerPtr output = run.application->CreateFeatureLayer(result);
    output->SetName(LayerName);
    // Field 2 is the unit key; it is shown under the name the user chose, whatever name it is
    // stored by.
    output->SetFieldAlias(result->Field(2).name, run.chosenFieldName);
    // The layer, not the file, keeps the result fields' aliases: a
    // shapefile stores none.
    for (const host::FieldDef& field : extra.fields) output->SetFieldAlias(field.name, field.alias);
    // The layer joins the map once the result is in place (PublishOutput).
    return output;
  });
}

// The order is fixed, because the dissolve's fill sets these fields by position. Stored names such
// as "TotISHec" keep within the ten characters a shapefile's table allows, and the full names go
// into the aliases. Units other than feet give hectares.
std::vector<host::FieldDef> clsISExecuteModel::AddNewFields() {
  return Reporting({"AddNewFields", kExecuteModelModule}, std::vector<host::FieldDef>(), [&] {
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
    std::vector<host::FieldDef> fields;
    fields.push_back(feet ? number("TotAcres", "TotalAcres", 18, 6) : number("TotHects", "TotalHectares", 18, 6));
    fields.push_back(feet ? number("TotISAcr", "TotalISAcres", 18, 6) : number("TotISHec", "TotalISHectares", 18, 6));
    fields.push_back(number(kPercentField, kPercentField, 10, kPercentDecimals));
    host::FieldDef complete;
    complete.name = kCompleteField;
    complete.alias = kCompleteField;
    complete.type = host::FieldType::Text;
    fields.push_back(complete);
    // Appended last, so that the four fields above keep positions 3 to 6 and these start at 7, the
    // number the fill passes on.
    for (host::FieldDef& added : ExtraResultFields(run_->request)) fields.push_back(std::move(added));
    return fields;
  });
}

// Adds up each unit's class columns into one total and one impervious area, kept by key text for
// the dissolve. With area columns of 6 and 4 and ISarea columns of 1 and 1.5, a unit gets 10 and
// 2.5. The percentage is worked out only when its row is written.
void clsISExecuteModel::isCalPctIS(const host::TablePtr& areaTable) {
  Reporting({"isCalPctIS", kExecuteModelModule}, [&] {
    if (!areaTable) ObjectNotSet();
    // The area table is read once; each unit's sums wait for the output to
    // be written, found by key text.
    std::vector<int> land;
    std::vector<int> impervious;
    // Field 1 holds the key, so the class columns are looked for from 2 on. A column with neither
    // prefix is left out of the sums.
    for (int f = 2; f < areaTable->FieldCount(); ++f) {
      const std::string& name = areaTable->Field(f).name;
      if (StartsWith(name, "area")) {
        land.push_back(f);
      } else if (StartsWith(name, "ISarea")) {
        impervious.push_back(f);
      }
    }
    UnitResults results;
    if (const auto* table = dynamic_cast<const AreaTable*>(areaTable.get())) {
      // The run's own table: its values straight, in the same order.
      table->ForEachRow([&](std::string_view key, const std::vector<double>& values) {
        UnitResult unit;
        // NaN is counted as 0 here, as a null is in the other branch; a single one would otherwise
        // turn the whole sum into NaN.
        for (int f : land) unit.total += std::isnan(values[f]) ? 0 : values[f];
        for (int f : impervious) unit.impervious += std::isnan(values[f]) ? 0 : values[f];
        results.Add(key, unit);
      });
    } else {
      for (auto cursor = areaTable->Search(); const host::Row* row = cursor->Next();) {
        UnitResult unit;
        for (int f : land) unit.total += NumberOrZero(row->Get(f));
        for (int f : impervious) unit.impervious += NumberOrZero(row->Get(f));
        results.Add(host::ValueToText(row->Get(1)), unit);
      }
    }
    // Sealed after the last Add and before the dissolve looks units up.
    results.Seal();
    run_->unitResults = std::move(results);
    if (WantsUnitExtras(run_->request)) {
      // Made on a thread of their own: nothing reads them before the dissolve has merged the units.
      run_->extrasMade = std::async(std::launch::async, [table = areaTable, pieces = run_->densityPieces, &run = *run_] {
        run.extras.AddAreas(*table, run.request.classes, !run.request.classTable.empty(), pieces.get());
        run.extras.Seal();
      });
    }
  });
}

void clsISExecuteModel::isUpdateLegend(const host::FeatureLayerPtr& outputLayer, const std::string& folder,
                                       const std::string& dataSource) {
  Reporting({"isUpdateLegend", kExecuteModelModule}, [&] {
    if (!outputLayer) ObjectNotSet();
    RunState& run = *run_;
    // Set before saving, so that the layer file carries the legend; PublishOutput later copies the
    // same renderer to the final layer.
    outputLayer->SetRenderer(ResultLegend());
    const std::string path = (std::filesystem::path(folder) / (outputLayer->Name() + ".lyr")).string();
    run.application->Geoprocessor().SaveLayerFile(*outputLayer, path, dataSource);
  });
}

// Puts the staged result in its final place and shows it in the map. What the user sees of the
// layer is noted first, then the layer is let go, the commits are made, the result is opened again
// from its final place, and the notes are applied to the new layer.
bool clsISExecuteModel::PublishOutput(const std::string& shpPath, const std::string& shpName,
                                      const std::string& LayerName) {
  return Reporting({"PublishOutput", kExecuteModelModule}, false, [&] {
    RunState& run = *run_;
    if (!run.outputLayer || !run.outputLayer->FeatureClass() || !run.staging) ObjectNotSet();
    // What the map layer carries over to the file in its final place.
    const std::vector<std::int64_t> selection = run.outputLayer->SelectedOids();
    const std::optional<host::ClassBreaksRenderer> renderer = run.outputLayer->Renderer();
    std::vector<std::pair<std::string, std::string>> aliases;
    // A reference into the layer that is reset below, so the aliases must be gathered before that.
    const host::IFeatureClass& staged = *run.outputLayer->FeatureClass();
    for (int i = 2; i < staged.FieldCount(); ++i) {
      const host::FieldDef& field = staged.Field(i);
      const std::string alias = run.outputLayer->FieldAlias(field.name);
      // Only aliases that say more than the field's name are carried over.
      if (!alias.empty() && alias != field.name) aliases.emplace_back(field.name, alias);
    }
    // The staged files are closed before they move; a GeoPackage's
    // transaction commits first, the files beside it follow.
    run.outputLayer.reset();
    // The order matters when a commit raises: those after it are not made. The class table's
    // GeoPackage goes first, then the output's, and the staged files last.
    if (run.classTableContainer) run.classTableContainer->Commit();
    if (run.container) run.container->Commit();
    run.staging->Commit();

    host::FeatureClassPtr result;
    if (run.container) {
      result = run.container->OpenFeatureClass(LayerName);
      // A map layer over the replaced layer would read a table that is gone.
      host::LayerPtr existing = FindLayer(LayerName, *run.map);
      // A layer that merely shares the name but reads other data stays in the map.
      if (existing && ReadsLayerOf(existing, shpPath, shpName, LayerName)) run.map->DeleteLayer(*existing);
    } else {
      auto workspace = run.application->ShapefileWorkspaceFactory().OpenFromFile(shpPath);
      result = workspace->OpenFeatureClass(ShapefileBaseName(shpName));
    }
    // Raised after the commits: the result is already in place, but the map gets no new layer.
    if (!result) ObjectNotSet();
    host::FeatureLayerPtr output = run.application->CreateFeatureLayer(result);
    output->SetName(LayerName);
    for (const auto& [field, alias] : aliases) output->SetFieldAlias(field, alias);
    output->SetRenderer(renderer);
    if (!selection.empty()) output->SetSelection(selection);
    // Looked up before the new layer is added, so that the search can't find the new one and
    // delete it.
    if (host::LayerPtr existing = FindLayer(shpName, *run.map)) run.map->DeleteLayer(*existing);
    run.map->AddLayer(output);
    // The later steps read the run's output layer, isWriteMetadata among them, so it must now be
    // the published one.
    run.outputLayer = output;
    run.document->UpdateContents();
    run.document->Refresh();
    return true;
  });
}

// Finds the keys of units that touch no-data cells, which the dissolve marks "N". What the
// tabulation already found is used when there is any; otherwise the grid is searched here.
void clsISExecuteModel::isSetCompleteArea(const host::FeatureLayerPtr& units) {
  Reporting({"isSetCompleteArea", kExecuteModelModule}, [&] {
    RunState& run = *run_;
    run.incompleteKeys.clear();
    if (run.tabulatedTouches) {
      // The set is moved, not copied, so it serves one call. Present but empty means that no unit
      // is incomplete, and no search follows.
      run.incompleteKeys = std::move(*run.tabulatedTouches);
      return;
    }
    // Needed for the search alone; the way out above does without the layers.
    if (!units || !units->FeatureClass() || !run.lcLayer || !run.lcLayer->Raster()) ObjectNotSet();
    host::IRasterAnalysis* analysis = run.application->RasterAnalysis();
    if (!analysis) ObjectNotSet();
    const std::string keyName = StoredFieldName(DissolveFieldName(), *units->FeatureClass());
    if (keyName.empty()) ObjectNotSet();
    run.incompleteKeys = KeysTouchingNoData(*analysis, *units, keyName, *run.lcLayer->Raster(),
                                            TempFolder(run.workFolder),
                                            host::ScaledProgress(kCompletenessFrom, kDissolveFrom, progress_));
  });
}

// Selects the "N" units in the output and tells the user why. It relies on the object ids the
// dissolve noted; when there are none, the selection stays as it was and no notice appears.
void clsISExecuteModel::MarkIncompleteUnits(const host::FeatureLayerPtr& outputLayer) {
  Reporting({"isSetCompleteArea", kExecuteModelModule}, [&] {
    RunState& run = *run_;
    if (!outputLayer || run.incompleteOids.empty()) return;
    // A copy is sorted, so the run's own list stays in the order of writing.
    std::vector<std::int64_t> oids = run.incompleteOids;
    std::sort(oids.begin(), oids.end());
    outputLayer->SetSelection(std::move(oids));
    prompts_.Notice(
        "Some of the (selected) polygons in the Analysis Layer \r"
        "overlapped NODATA cells in the Land Cover Layer.  The \r"
        "area calculations for these polygons excludes the area \r"
        "of the NODATA cells.  These polygons may be identified \r"
        "by a 'N' in the 'Complete' field of the newly created \r"
        "Impervious Surface theme.",
        "NODATA Cells!");
  });
}

// The key field's name in the layer being dissolved, used by the dissolve and the search for
// incomplete units alike, so that both speak of the same units. The reference points into the run
// state and lasts no longer than it.
const std::string& clsISExecuteModel::DissolveFieldName() const {
  const RunState& run = *run_;
  return run.dissolveFieldName.empty() ? run.analysisFieldName : run.dissolveFieldName;
}

}  // namespace quaro::engine
