#include "engine/cls_population_density.h"

#include <unordered_set>
#include <vector>

#include "engine/bas_util.h"
#include "engine/overlap_notices.h"
#include "engine/projection_check.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr std::size_t kKeysNamed = 10;

// The keys of the analysis units taking part (the selected ones when there
// is a selection) that no fragment carries, in layer order, each once.
std::vector<std::string> UnitsWithoutFragments(host::IFeatureLayer& analysis, const std::string& fieldName,
                                               const std::unordered_set<std::string>& fragmentKeys) {
  host::FeatureClassPtr units = analysis.FeatureClass();
  const int position = units->FindField(StoredFieldName(fieldName, *units));
  if (position < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + fieldName);
  std::vector<std::string> missing;
  std::unordered_set<std::string> named;
  auto cursor = analysis.SelectionCount() > 0 ? analysis.SearchSelection() : units->Search();
  while (const host::Row* unit = cursor->Next()) {
    const host::Value& value = unit->Get(position);
    if (host::IsNull(value)) continue;
    std::string key = host::ValueToText(value);
    if (!fragmentKeys.count(key) && named.insert(key).second) missing.push_back(std::move(key));
  }
  return missing;
}

}  // namespace

char DensityClassDigit(double density, double high, double low) {
  if (density >= high) return '1';
  if (density > low) return '2';
  return '3';
}

std::string UnitsOutsideDensityNotice(const std::vector<std::string>& keys, const std::string& analysisLayer,
                                      const std::string& densityLayer) {
  const bool one = keys.size() == 1;
  std::string text = std::to_string(keys.size()) + (one ? " unit" : " units") + " of the Analysis Layer (" +
                     analysisLayer + (one ? ") lies" : ") lie") +
                     " outside every polygon of the Population Density Layer (" + densityLayer + ")" +
                     (one ? " and is" : " and are") + " left out of the output:";
  for (std::size_t i = 0; i < keys.size() && i < kKeysNamed; ++i) text += "\r  " + keys[i];
  if (keys.size() > kKeysNamed) text += "\r  and " + std::to_string(keys.size() - kKeysNamed) + " more";
  return text;
}

clsPopulationDensity::clsPopulationDensity(host::IApplication& application, ui::Prompts& prompts,
                                           host::Progress progress)
    : application_(application), prompts_(prompts), progress_(progress ? std::move(progress) : host::NoProgress()) {}

bool clsPopulationDensity::DensityCalculation(const host::FeatureLayerPtr& PopDensityTheme,
                                              const std::string& popDSFldName, double popDHigh, double popDLow,
                                              const host::FeatureLayerPtr& Analysis_Theme,
                                              const std::string& Analysis_FieldName, host::IMap& /*pMap*/,
                                              const std::string& pWKSP) {
  return Reporting({"DensityCalculation", kPopulationDensityModule}, false, [&] {
    if (!PopDensityTheme || !Analysis_Theme || !PopDensityTheme->FeatureClass() || !Analysis_Theme->FeatureClass()) {
      throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    }
    const host::SpatialReference densityReference = PopDensityTheme->FeatureClass()->GetSpatialReference();
    const host::SpatialReference analysisReference = Analysis_Theme->FeatureClass()->GetSpatialReference();
    if (!SameProjection(application_, analysisReference, densityReference)) {
      // The run's own message follows and says what to check; this one
      // says which two systems differ.
      prompts_.Message("The Analysis Layer and the Population Density Layer (" + PopDensityTheme->Name() +
                           ") are not in the same projection.\r" +
                           ProjectionNamesLine("Analysis Layer", analysisReference, "Population Density Layer",
                                               densityReference),
                       64, "Projection");
      return false;
    }
    std::vector<std::int64_t> overlapping;
    host::FeatureLayerPtr fragments = IntersectLayers(application_, PopDensityTheme, Analysis_Theme,
                                                      kPopIntersectName, pWKSP, prompts_, progress_, &overlapping);
    if (!fragments) return false;
    if (!overlapping.empty())
      prompts_.Notice(OverlappingDensityNotice(overlapping, PopDensityTheme->Name()), kOverlappingDensityTitle);
    fragments_ = fragments;
    host::FeatureClassPtr table = fragments->FeatureClass();

    // The fragments hold the density layer's attributes, then the analysis
    // layer's, each in its own order; a name both layers hold is renamed in
    // the second group and shortened where the shapefile needs it. So each
    // field is found by where it came from, never by a name the other
    // layer may hold too.
    const host::IFeatureClass& densityClass = *PopDensityTheme->FeatureClass();
    const host::IFeatureClass& analysisClass = *Analysis_Theme->FeatureClass();
    const int densityField = densityClass.FindField(popDSFldName);
    const int analysisKey = analysisClass.FindField(StoredFieldName(Analysis_FieldName, analysisClass));
    if (densityField < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + popDSFldName);
    if (analysisKey < 0) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + Analysis_FieldName);
    }
    const int analysisField = densityClass.FieldCount() + analysisKey - 2;
    if (analysisField >= table->FieldCount()) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + Analysis_FieldName);
    }
    const host::FieldDef analysis = table->Field(analysisField);
    fragmentKeyFieldName_ = analysis.name;
    const std::string alias = analysis.alias.empty() ? analysis.name : analysis.alias;
    newFieldName_ = "new_" + alias.substr(0, 6);
    newField_ = CreateFields(newFieldName_, newFieldName_, host::FieldType::Text, analysis.length + 8,
                             analysis.precision, analysis.scale);
    table->AddField(newField_);

    std::unordered_set<std::string> fragmentKeys;
    auto cursor = table->Update();
    while (const host::Row* fragment = cursor->Next()) {
      const int newPosition = table->FindField(newFieldName_);
      newField_ = table->Field(newPosition);
      host::Row row = *fragment;
      const double density = host::ValueToDouble(row.Get(densityField));
      std::string key = host::ValueToText(row.Get(analysisField));
      fragmentKeys.insert(key);
      key += '#';
      key += DensityClassDigit(density, popDHigh, popDLow);
      row.Set(newPosition, key);
      cursor->UpdateRow(row);
    }
    cursor.reset();
    // Such units would be missing from the output without a word.
    const std::vector<std::string> outside = UnitsWithoutFragments(*Analysis_Theme, Analysis_FieldName, fragmentKeys);
    unitsOutside_ = static_cast<std::int64_t>(outside.size());
    if (!outside.empty()) {
      prompts_.Notice(UnitsOutsideDensityNotice(outside, Analysis_Theme->Name(), PopDensityTheme->Name()),
                      kUnitsOutsideDensityTitle);
    }
    return true;
  });
}

}  // namespace quaro::engine
