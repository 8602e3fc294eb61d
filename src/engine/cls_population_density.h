#pragma once

// Cuts the analysis polygons by the population-density polygons and keys
// each fragment by its unit and its density class: the unit key, "#" and
// 1 (high), 2 (medium) or 3 (low).

#include <cstdint>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/layer.h"
#include "host/map.h"
#include "host/progress.h"
#include "host/types.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kPopulationDensityModule = "clsPopulationDensity";
inline constexpr const char* kPopIntersectName = "popIntersect";

// The density digit of a fragment: '1' when density >= high, '2' when it
// lies above low, '3' otherwise.
char DensityClassDigit(double density, double high, double low);

// The unit a fragment's key ("unit#digit") belongs to; a key of no
// fragment as it is.
inline std::string UnitKeyOfFragment(const std::string& key) {
  const bool fragment = key.size() >= 2 && key[key.size() - 2] == '#';
  return fragment ? key.substr(0, key.size() - 2) : key;
}

inline constexpr const char* kUnitsOutsideDensityTitle = "Units Outside the Population Density Layer";

// The notice naming the analysis units that no density polygon covers:
// their count and the first ten keys, one a line.
std::string UnitsOutsideDensityNotice(const std::vector<std::string>& keys, const std::string& analysisLayer,
                                      const std::string& densityLayer);

class clsPopulationDensity {
 public:
  clsPopulationDensity(host::IApplication& application, ui::Prompts& prompts,
                       host::Progress progress = host::NoProgress());

  // popDHigh, popDLow: the thresholds of the density classes.
  bool DensityCalculation(const host::FeatureLayerPtr& PopDensityTheme, const std::string& popDSFldName,
                          double popDHigh, double popDLow,
                          const host::FeatureLayerPtr& Analysis_Theme, const std::string& Analysis_FieldName,
                          host::IMap& pMap, const std::string& pWKSP);

  const host::FeatureLayerPtr& NewAnalysisTheme() const { return fragments_; }
  const std::string& NewAnalysisFieldName() const { return newFieldName_; }
  const host::FieldDef& NewAnalysisField() const { return newField_; }
  // The name the analysis key has among the fragments' fields: its own, or
  // its overlay form when the density layer holds a field of that name.
  const std::string& FragmentKeyFieldName() const { return fragmentKeyFieldName_; }
  // The units the notice named: inside no density polygon.
  std::int64_t UnitsOutside() const { return unitsOutside_; }

 private:
  host::IApplication& application_;
  ui::Prompts& prompts_;
  host::Progress progress_;

  host::FeatureLayerPtr fragments_;
  std::string newFieldName_;
  host::FieldDef newField_;
  std::string fragmentKeyFieldName_;
  std::int64_t unitsOutside_ = 0;
};

}  // namespace quaro::engine
