#include "engine/cls_population_density.h"

#include <algorithm>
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
// Characters that hold any number of a field as text: a 64-bit whole number
// with its sign, or a double's shortest form with its exponent.
constexpr int kNumberTextLength = 24;
constexpr std::size_t kNewFieldNameLength = 10;

// `name`, or where the table holds a field of that name (a density layer's
// own "new_" field), the first of its forms ending in "_1", "_2" ... that it
// lacks, within ten characters.
std::string UnusedFieldName(const std::string& name, const host::ITable& table) {
  std::string candidate = name;
  for (int k = 1; table.FindField(candidate) >= 0; ++k) {
    const std::string suffix = "_" + std::to_string(k);
    candidate = name.substr(0, std::min(name.size(), kNewFieldNameLength - suffix.size())) + suffix;
  }
  return candidate;
}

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

    // Each field is found by the layer it came from: the density layer's
    // attributes come first, at their own places.
    const host::IFeatureClass& densityClass = *PopDensityTheme->FeatureClass();
    const int densityField = densityClass.FindField(popDSFldName);
    if (densityField < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + popDSFldName);
    const int analysisField =
        OverlaidFieldPosition(*table, densityClass, *Analysis_Theme->FeatureClass(), Analysis_FieldName);
    if (analysisField < 0) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + Analysis_FieldName);
    }
    const host::FieldDef analysis = table->Field(analysisField);
    fragmentKeyFieldName_ = analysis.name;
    const std::string alias = analysis.alias.empty() ? analysis.name : analysis.alias;
    newFieldName_ = UnusedFieldName("new_" + alias.substr(0, 6), *table);
    // A number's length is its size in bytes, not that of its text.
    const int keyLength = analysis.type == host::FieldType::Text ? analysis.length : kNumberTextLength;
    newField_ = CreateFields(newFieldName_, newFieldName_, host::FieldType::Text, keyLength + 8, analysis.precision,
                             analysis.scale);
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
