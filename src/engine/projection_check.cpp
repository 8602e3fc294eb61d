#include "engine/projection_check.h"

#include "host/raster.h"
#include "host/table.h"
#include "ui/prompts.h"

namespace quaro::engine {

bool CheckLandCoverProjection(ui::Prompts& prompts, const host::IFeatureLayer& analysis,
                              const host::IRasterLayer& landCover) {
  const host::RasterPtr grid = landCover.Raster();
  const host::FeatureClassPtr units = analysis.FeatureClass();
  if (!grid || !units) return true;  // the steps that use them say what is missing
  const host::SpatialReference gridReference = grid->GetSpatialReference();
  if (gridReference.units == host::MapUnits::DecimalDegrees) {
    prompts.Message("The Land Cover Layer (" + landCover.Name() +
                        ") is in geographic coordinates: its cells have no area in feet or meters.\r"
                        "Project it to a projected coordinate system, then run the analysis again.",
                    16, "Projection");
    return false;
  }
  // Compared by name, as the scenario and density layers are.
  const host::SpatialReference unitsReference = units->GetSpatialReference();
  if (!gridReference.name.empty() && !unitsReference.name.empty() && gridReference.name != unitsReference.name) {
    prompts.Message("The Analysis Layer (" + analysis.Name() + ") and the Land Cover Layer (" + landCover.Name() +
                        ") are not in the same projection.\r"
                        "Project the Analysis Layer to the projection of the Land Cover Layer, then run the analysis "
                        "again.",
                    16, "Projection");
    return false;
  }
  return true;
}

}  // namespace quaro::engine
