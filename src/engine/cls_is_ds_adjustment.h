#pragma once

// One development scenario applied to the area table: inside the
// scenario's polygons every class's land and impervious areas are taken
// out and the whole land area goes to the scenario's target class, whose
// impervious area follows from that class's coefficient. Where scenarios
// overlap the later one wins: a scenario leaves out the cells that a later
// one will claim, so that no cell is moved twice.

#include <string>
#include <vector>

#include "host/application.h"
#include "host/layer.h"
#include "host/map.h"
#include "host/progress.h"
#include "host/table.h"
#include "params/read_params.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kDSAdjustmentModule = "clsISDSAdjustment";

// a rounded to 3 decimals minus b rounded to 3 decimals, halves to even.
double RoundedDifference(double a, double b);

class clsISDSAdjustment {
 public:
  clsISDSAdjustment(host::IApplication& application, ui::Prompts& prompts,
                    host::Progress progress = host::NoProgress());

  // pTable adjusted in place, pTable unchanged when the scenario is
  // skipped or later scenarios cover it, or nullptr when the run must stop.
  // laterScenarios: the layers of the scenarios applied after this one.
  host::TablePtr isDSAdjustment(const host::TablePtr& pTable, const host::FeatureLayerPtr& DSTheme,
                                const host::FeatureLayerPtr& AnalysisTheme, const std::string& analysisFldName,
                                const std::string& dcID, const std::string& tZoneName, const std::string& aTemp,
                                const std::string& dsInt, host::IMap& pMap, const std::string& pWKSP,
                                const host::RasterLayerPtr& lcTheme, const ParamDictionary& dictClasses,
                                const std::string& popDS, const std::string& LCUnits,
                                const std::vector<host::FeatureLayerPtr>& laterScenarios = {});

 private:
  host::TablePtr Adjust(const host::TablePtr& pTable, const host::FeatureLayerPtr& DSTheme,
                        const host::FeatureLayerPtr& AnalysisTheme, const std::string& analysisFldName,
                        const std::string& dcID, const std::string& tZoneName, const std::string& aTemp,
                        const std::string& dsInt, const std::string& pWKSP, const host::RasterLayerPtr& lcTheme,
                        const std::string& LCUnits, const std::vector<host::FeatureLayerPtr>& laterScenarios);
  double GetClassCoefficient(const std::string& classValue, const std::string& unitValue) const;

  host::IApplication& application_;
  ui::Prompts& prompts_;
  host::Progress progress_;
  const ParamDictionary* classes_ = nullptr;
  std::string popDS_;
};

}  // namespace quaro::engine
