#include "engine/cls_is_ds_adjustment.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/bas_util.h"
#include "engine/cls_is_get_lc_area.h"
#include "engine/cls_is_table_functions.h"
#include "engine/coefficient_lookup.h"
#include "engine/projection_check.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

// Where a layer's data comes from: its workspace and its name.
std::string SourceIdentity(const host::IFeatureLayer& layer) {
  host::FeatureClassPtr featureClass = layer.FeatureClass();
  return (featureClass ? featureClass->WorkspacePath() : std::string()) + "/" + layer.Name();
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What taking a part's area leaves of a unit's. By fractions the part's
// share of a cell is measured on a shape of its own, and may differ from
// the unit's by a rounding error: a remainder within it is none, so that a
// class the part takes whole leaves no dust behind, nor less than nothing.
double Remainder(double held, double taken) {
  constexpr double kMeasuringError = 1e-12;
  const double kept = held - taken;
  return kept <= held * kMeasuringError ? 0.0 : kept;
}

// The class value an area field names after its prefix.
std::optional<std::int64_t> ClassValueOf(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

double NumberOrZero(const host::Value& value) { return host::IsNull(value) ? 0 : host::ValueToDouble(value); }

// The polygons of the later scenarios that will take part: one in another
// projection than the analysis layer is left out of the run (or stops it),
// so it claims no cell.
std::vector<host::FeatureClassPtr> ClaimedLater(const host::IApplication& application,
                                                const host::IFeatureLayer& analysis,
                                                const std::vector<host::FeatureLayerPtr>& later) {
  std::vector<host::FeatureClassPtr> claimed;
  host::FeatureClassPtr analysisClass = analysis.FeatureClass();
  for (const host::FeatureLayerPtr& layer : later) {
    host::FeatureClassPtr featureClass = layer ? layer->FeatureClass() : nullptr;
    if (!featureClass || !analysisClass) continue;
    if (SourceIdentity(*layer) == SourceIdentity(analysis) || SameProjection(application, featureClass->GetSpatialReference(),
                                                                     analysisClass->GetSpatialReference()))
      claimed.push_back(featureClass);
  }
  return claimed;
}

// A row of the scenario tabulation: its area fields by name.
struct ScenarioPart {
  std::vector<std::pair<std::string, double>> fields;
  double landArea = 0;
  bool applied = false;
};

}  // namespace

clsISDSAdjustment::clsISDSAdjustment(host::IApplication& application, ui::Prompts& prompts, host::Progress progress)
    : application_(application), prompts_(prompts), progress_(progress ? std::move(progress) : host::NoProgress()) {}

host::TablePtr clsISDSAdjustment::isDSAdjustment(const DSAdjustmentRequest& request) {
  classes_ = request.landCover.classes;
  popDensity_ = request.landCover.popDensity;
  skipped_.clear();
  host::TablePtr result;
  try {
    result = Adjust(request);
  } catch (...) {
    Reporting({"isDSAdjustment", kDSAdjustmentModule}, [] { std::rethrow_exception(std::current_exception()); });
    prompts_.Message("Error occurred while adjusting area calculations for selected 'Development Scenarios'.", 16,
                     "Error: Development Scenarios Adjustment");
    result = nullptr;
  }
  classes_ = nullptr;
  return result;
}

host::TablePtr clsISDSAdjustment::Adjust(const DSAdjustmentRequest& request) {
  const host::TablePtr& pTable = request.table;
  const host::FeatureLayerPtr& DSTheme = request.scenarioTheme;
  const host::FeatureLayerPtr& AnalysisTheme = request.analysisTheme;
  if (!pTable || !DSTheme || !AnalysisTheme) {
    throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  }
  host::FeatureLayerPtr working;
  std::string keyField = request.analysisFieldName;
  if (SourceIdentity(*DSTheme) != SourceIdentity(*AnalysisTheme)) {
    host::FeatureClassPtr scenarioClass = DSTheme->FeatureClass();
    host::FeatureClassPtr analysisClass = AnalysisTheme->FeatureClass();
    if (!scenarioClass || !analysisClass) {
      throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    }
    if (scenarioClass->FeatureCount() == 0) {
      prompts_.Message("The Development Scenario (" + DSTheme->Name() + ") has no features.", 64, "No Features");
      skipped_ = kScenarioNoFeatures;
      return pTable;
    }
    const host::SpatialReference analysisReference = analysisClass->GetSpatialReference();
    const host::SpatialReference scenarioReference = scenarioClass->GetSpatialReference();
    if (!SameProjection(application_, analysisReference, scenarioReference)) {
      ui::Answer answer = prompts_.Message(
          "The Analysis Layer and the Development Scenario (" + DSTheme->Name() + ") are not in the same projection.\r" +
              ProjectionNamesLine("Analysis Layer", analysisReference, "Development Scenario", scenarioReference) +
              "\rWould you like to continue with the analysis without this scenario?",
          1, "Projection");
      if (answer != ui::Answer::Ok) return nullptr;
      skipped_ = kScenarioOtherProjection;
      return pTable;
    }
    working = IntersectLayers(application_, DSTheme, AnalysisTheme, request.intersectName,
                              request.landCover.workFolder, prompts_, host::ScaledProgress(0, 0.3, progress_));
    // The unit key is the analysis layer's, whatever the scenario layer holds.
    if (host::FeatureClassPtr pieces = working ? working->FeatureClass() : nullptr) {
      const int position = OverlaidFieldPosition(*pieces, *scenarioClass, *analysisClass, keyField);
      if (position < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + keyField);
      keyField = pieces->Field(position).name;
    }
  } else {
    working = AnalysisTheme;
  }
  if (!working || !working->FeatureClass() || working->FeatureClass()->FeatureCount() == 0) {
    prompts_.Message("The Analysis Layer and the Development Scenario (" + DSTheme->Name() + ") do not overlap.", 64,
                     "No Overlay");
    skipped_ = kScenarioNoOverlap;
    return pTable;
  }

  clsISGetLCArea tabulator(application_, prompts_, host::ScaledProgress(0.3, 1, progress_));
  tabulator.ExcludeCellsIn(ClaimedLater(application_, *AnalysisTheme, request.laterScenarios));
  host::TablePtr scenario = tabulator.isGetLCArea(
      {request.landCover, working, keyField, request.zoneName, request.areaName});
  // The tabulator has shown why it found nothing; the run stops there.
  if (!scenario) return nullptr;

  // The scenario part of each unit, read once.
  std::unordered_map<std::string, ScenarioPart> parts;
  for (auto cursor = scenario->Search(); const host::Row* row = cursor->Next();) {
    ScenarioPart part;
    for (int f = 2; f < scenario->FieldCount(); ++f) {
      const std::string& name = scenario->Field(f).name;
      const double value = NumberOrZero(row->Get(f));
      if (StartsWith(name, "area") || StartsWith(name, "ISarea")) part.fields.emplace_back(name, value);
      if (StartsWith(name, "area")) part.landArea += value;
    }
    std::string key = host::ValueToText(row->Get(1));
    parts.emplace(key, std::move(part));
  }
  // Later scenarios claim every cell of this one: nothing to move.
  if (parts.empty()) return pTable;

  // Removal: every class inside the scenario part leaves the unit, its
  // land unrounded, so that what the classes give up is what the target
  // class takes; a class's impervious area then follows from the land it
  // keeps, as the tabulation made it.
  for (auto cursor = pTable->Update(); const host::Row* current = cursor->Next();) {
    const std::string key = host::ValueToText(current->Get(1));
    auto found = parts.find(key);
    if (found == parts.end() || found->second.applied) continue;
    found->second.applied = true;
    host::Row row = *current;
    for (const auto& [name, value] : found->second.fields) {
      const int position = pTable->FindField(name);
      if (position < 0 || pTable->Field(position).name != name) continue;
      const bool land = StartsWith(name, kAreaFieldPrefix);
      const std::string classText = name.substr(std::strlen(land ? kAreaFieldPrefix : kISAreaFieldPrefix));
      const std::optional<std::int64_t> classValue = ClassValueOf(classText);
      const double coefficient = classValue ? GetClassCoefficient(*classValue, key) : kMissingCoefficient;
      if (!land && coefficient != kMissingCoefficient) continue;  // set with its land
      const double kept = Remainder(NumberOrZero(row.Get(position)), value);
      row.Set(position, kept);
      const int impervious = land ? pTable->FindField(kISAreaFieldPrefix + classText) : -1;
      if (impervious >= 0 && coefficient != kMissingCoefficient) row.Set(impervious, ImperviousArea(kept, coefficient));
    }
    cursor->UpdateRow(row);
  }

  const std::string classValue = FormatInteger(request.classValue);
  const std::string areaName = kAreaFieldPrefix + classValue;
  const std::string isAreaName = kISAreaFieldPrefix + classValue;
  if (pTable->FindField(areaName) < 0) {
    pTable->AddField(CreateFields(areaName, areaName, host::FieldType::Double, 18, 18, 6));
  }
  if (pTable->FindField(isAreaName) < 0) {
    pTable->AddField(CreateFields(isAreaName, isAreaName, host::FieldType::Double, 18, 18, 6));
  }
  const int areaPosition = pTable->FindField(areaName);
  const int isAreaPosition = pTable->FindField(isAreaName);

  // Addition: the whole scenario part becomes the target class.
  for (auto& [key, part] : parts) part.applied = false;
  for (auto cursor = pTable->Update(); const host::Row* current = cursor->Next();) {
    const std::string key = host::ValueToText(current->Get(1));
    auto found = parts.find(key);
    if (found == parts.end() || found->second.applied) continue;
    found->second.applied = true;
    host::Row row = *current;
    const double total = NumberOrZero(row.Get(areaPosition)) + found->second.landArea;
    row.Set(areaPosition, total);
    const double coefficient = GetClassCoefficient(request.classValue, key);
    if (coefficient == kMissingCoefficient) {
      cursor->UpdateRow(row);
      prompts_.Message(
          "No coefficients defined in the selected Coefficient Set for the land cover class " + classValue + "!", 16,
          "Invalid Coefficient");
      return nullptr;
    }
    row.Set(isAreaPosition, ImperviousArea(total, coefficient));
    cursor->UpdateRow(row);
  }
  return pTable;
}

double clsISDSAdjustment::GetClassCoefficient(std::int64_t classValue, const std::string& unitValue) const {
  return LookupCoefficient(classes_ ? classes_->Find(classValue) : nullptr, popDensity_, DensityDigit(unitValue));
}

}  // namespace quaro::engine
