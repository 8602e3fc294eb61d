#pragma once

// One development scenario applied to the area table: inside the
// scenario's polygons every class's land and impervious areas are taken
// out and the whole land area goes to the scenario's target class, whose
// impervious area follows from that class's coefficient. Where scenarios
// overlap the later one wins: a scenario leaves out the cells that a later
// one will claim, so that no cell is moved twice.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cls_is_get_lc_area.h"
#include "host/application.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/table.h"
#include "params/run_request.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kDSAdjustmentModule = "clsISDSAdjustment";

// Why a run went on without a scenario, as its reports and record say.
inline constexpr const char* kScenarioOtherProjection =
    "the layer is not in the same projection as the Analysis Layer";
inline constexpr const char* kScenarioNoOverlap = "the layer does not overlap the Analysis Layer";
inline constexpr const char* kScenarioNoFeatures = "the layer has no features";

// One scenario's step: the area table it adjusts, the scenario's polygons
// and target class, and the names of what it makes in "temp".
struct DSAdjustmentRequest {
  LandCoverRun landCover;
  host::TablePtr table;
  host::FeatureLayerPtr scenarioTheme;
  host::FeatureLayerPtr analysisTheme;
  std::string analysisFieldName;
  std::int32_t classValue = 0;  // the target class
  std::string zoneName;         // the scenario tabulation's zone raster
  std::string areaName;         // and its area table
  std::string intersectName;    // the overlay of scenario and units
  // The layers of the scenarios applied after this one.
  std::vector<host::FeatureLayerPtr> laterScenarios;
};

class clsISDSAdjustment {
 public:
  clsISDSAdjustment(host::IApplication& application, ui::Prompts& prompts,
                    host::Progress progress = host::NoProgress());

  // The request's table adjusted in place, that table unchanged when the
  // scenario is skipped or later scenarios cover it, or nullptr when the
  // run must stop.
  host::TablePtr isDSAdjustment(const DSAdjustmentRequest& request);
  // Why the last call went on without its scenario (one of the reasons
  // above); empty when it applied it.
  const std::string& SkippedBecause() const { return skipped_; }

 private:
  host::TablePtr Adjust(const DSAdjustmentRequest& request);
  double GetClassCoefficient(std::int64_t classValue, const std::string& unitValue) const;

  host::IApplication& application_;
  ui::Prompts& prompts_;
  host::Progress progress_;
  const LandClasses* classes_ = nullptr;
  PopDensityOption popDensity_ = PopDensityOption::High;
  std::string skipped_;
};

}  // namespace quaro::engine
