/*
 * Stops a run whose land-cover grid and analysis units can't be laid over one another.
 * CheckLandCoverProjection reads the spatial reference of both, refuses a grid in decimal degrees,
 * then compares the two through SameProjection and names both in the message with
 * ProjectionNamesLine. A refusal shows one message and returns false; no layer is changed.
 */
#include "engine/projection_check.h"

#include "host/raster.h"
#include "host/table.h"
#include "ui/prompts.h"

namespace quaro::engine {
namespace {

// Without this, a reference with an empty name would leave nothing after its role's colon.
std::string NameOf(const host::SpatialReference& reference) {
  return reference.name.empty() ? "an unnamed coordinate system" : reference.name;
}

}  // namespace

bool SameProjection(const host::IApplication& application, const host::SpatialReference& a,
                    const host::SpatialReference& b) {
  // An unknown reference on either side counts as a match, so the host is asked only when both are
  // known.
  if (a.IsUnknown() || b.IsUnknown()) return true;
  return application.IsSameSpatialReference(a, b);
}

std::string ProjectionNamesLine(const std::string& firstRole, const host::SpatialReference& first,
                                const std::string& secondRole, const host::SpatialReference& second) {
  return firstRole + ": " + NameOf(first) + "; " + secondRole + ": " + NameOf(second);
}

bool CheckLandCoverProjection(ui::Prompts& prompts, const host::IApplication& application,
                              const host::IFeatureLayer& analysis, const host::IRasterLayer& landCover) {
  const host::RasterPtr grid = landCover.Raster();
  const host::FeatureClassPtr units = analysis.FeatureClass();
  if (!grid || !units) return true;  // the steps that use them say what is missing
  const host::SpatialReference gridReference = grid->GetSpatialReference();
  // This comes before the comparison because two layers in the same geographic system would pass
  // SameProjection, and the cells would still have no area in feet or meters.
  if (gridReference.units == host::MapUnits::DecimalDegrees) {
    prompts.Message("The Land Cover Layer (" + landCover.Name() +
                        ") is in geographic coordinates: its cells have no area in feet or meters.\r"
                        "Project it to a projected coordinate system, then run the analysis again.",
                    16, "Projection");
    return false;
  }
  const host::SpatialReference unitsReference = units->GetSpatialReference();
  // Units in degrees need no test of their own: over a projected grid they are refused here as a
  // different system, unless one of the two is unknown.
  if (!SameProjection(application, unitsReference, gridReference)) {
    prompts.Message("The Analysis Layer (" + analysis.Name() + ") and the Land Cover Layer (" + landCover.Name() +
                        ") are not in the same projection.\r" +
                        ProjectionNamesLine("Analysis Layer", unitsReference, "Land Cover Layer", gridReference) +
                        "\rProject the Analysis Layer to the projection of the Land Cover Layer, then run the "
                        "analysis again.",
                    16, "Projection");
    return false;
  }
  return true;
}

}  // namespace quaro::engine
