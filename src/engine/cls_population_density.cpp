#include "engine/cls_population_density.h"

#include "engine/bas_util.h"
#include "engine/projection_check.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::engine {

char DensityClassDigit(double density, double high, double low) {
  if (density >= high) return '1';
  if (density > low) return '2';
  return '3';
}

clsPopulationDensity::clsPopulationDensity(host::IApplication& application, ui::Prompts& prompts,
                                           host::Progress progress)
    : application_(application), prompts_(prompts), progress_(progress ? std::move(progress) : host::NoProgress()) {}

bool clsPopulationDensity::DensityCalculation(const host::FeatureLayerPtr& PopDensityTheme,
                                              const std::string& popDSFldName, const std::string& popDHigh,
                                              const std::string& popDLow, const host::FeatureLayerPtr& Analysis_Theme,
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
    host::FeatureLayerPtr fragments = IntersectLayers(application_, PopDensityTheme, Analysis_Theme,
                                                      kPopIntersectName, pWKSP, prompts_, progress_);
    if (!fragments) return false;
    fragments_ = fragments;
    host::FeatureClassPtr table = fragments->FeatureClass();

    int densityField = table->FindField(popDSFldName + "_1");
    if (densityField < 0 || table->Field(densityField).name != popDSFldName + "_1") {
      densityField = table->FindField(popDSFldName);
    }
    if (densityField < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + popDSFldName);

    const int analysisField = table->FindField(Analysis_FieldName);
    if (analysisField < 0) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + Analysis_FieldName);
    }
    const host::FieldDef analysis = table->Field(analysisField);
    const std::string alias = analysis.alias.empty() ? analysis.name : analysis.alias;
    newFieldName_ = "new_" + alias.substr(0, 6);
    newField_ = CreateFields(newFieldName_, newFieldName_, host::FieldType::Text, analysis.length + 8,
                             analysis.precision, analysis.scale);
    table->AddField(newField_);

    const double high = TextToDouble(popDHigh);
    const double low = TextToDouble(popDLow);
    auto cursor = table->Update();
    while (const host::Row* fragment = cursor->Next()) {
      const int newPosition = table->FindField(newFieldName_);
      newField_ = table->Field(newPosition);
      host::Row row = *fragment;
      const double density = host::ValueToDouble(row.Get(densityField));
      std::string key = host::ValueToText(row.Get(analysisField));
      key += '#';
      key += DensityClassDigit(density, high, low);
      row.Set(newPosition, key);
      cursor->UpdateRow(row);
    }
    return true;
  });
}

}  // namespace quaro::engine
