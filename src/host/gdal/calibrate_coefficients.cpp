/*
 * Makes a coefficient set out of a land-cover grid and an impervious grid. The two grids are
 * opened as a pair, units named in the request become polygons on the land cover's grid, the cells
 * are counted into histograms by class, and the set is built from those histograms under the
 * request's rules. The opened grids serve every step, from the check of the units' coordinate
 * system to the class names.
 */
#include "host/gdal/calibrate_coefficients.h"

#include "calibration/calibration_error.h"
#include "host/gdal/gdal_data_source.h"
#include "host/gdal/raster/calibration_grids.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "host/gdal/raster/zone_layer.h"
#include "host/gdal/spatial_reference_match.h"
#include "host/raster_analysis.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kMessage = "Calibrating coefficients...";

// The units as polygons on the land cover's grid, every one of them zone 0:
// only whether a cell's centre lies in any unit matters.
tabulation::ZonePolygons WithinPolygons(const CalibrationRequest& request, const CalibrationGrids& grids,
                                        const Progress& progress) {
  FeatureClassPtr units = OpenFeatureClass(request.withinUnits);
  const SpatialReference reference = units->GetSpatialReference();
  // Nothing here reprojects the units, so a different coordinate system would lay them over the
  // wrong cells.
  if (!SameSpatialReference(reference, grids.spatialReference))
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The units '" + request.withinUnits + "' are in another coordinate system than the grids ('" +
                    (reference.name.empty() ? std::string("none") : reference.name) + "' against '" +
                    (grids.spatialReference.name.empty() ? std::string("none") : grids.spatialReference.name) +
                    "')");
  FeatureDescription description;
  description.featureClass = units;
  description.valueField = request.withinField;
  ZoneLayer layer = LoadZoneLayer(description, grids.landCover.grid, progress);
  for (tabulation::ZonePolygon& polygon : layer.polygons.polygons) polygon.zone = 0;
  // A member of a local is not moved on return by itself; without the move all the polygons would
  // be copied.
  return std::move(layer.polygons);
}

}  // namespace

calibration::CalibratedSet CalibrateCoefficients(const CalibrationRequest& request, const Progress& progress) {
  const CalibrationGrids grids = OpenCalibrationGrids(request.landCover, request.impervious, SameSpatialReference);
  std::optional<tabulation::ZonePolygons> within;
  if (!request.withinUnits.empty()) within = WithinPolygons(request, grids, ScaledProgress(0, 0.05, progress));
  // With units the count reports from 0.05 to 1, after their loading; without them it has the
  // whole range.
  const double start = within ? 0.05 : 0.0;
  calibration::PassOptions options;
  options.threads = request.threads;
  calibration::ClassHistograms histograms;
  try {
    histograms = CallTabulation([&] {
      return calibration::CountImperviousByClass(grids.landCover, grids.impervious, within ? &*within : nullptr,
                                                 options, ProgressCheckOf(ScaledProgress(start, 1, progress), kMessage));
    });
  } catch (const calibration::CalibrationError& error) {
    // Only a calibration error is turned into the host's error here; other exceptions pass through
    // as they are.
    throw Error(errc::kInvalidProcedureCall, kErrorSource, error.what());
  }
  calibration::CalibrationRules rules;
  rules.minCells = request.minCells;
  rules.from = request.from;
  // Holds grids by reference, so it may be called only until this function returns; a class
  // without a name gives an empty string.
  rules.gridName = [&](std::int64_t value) {
    auto it = grids.classNames.find(value);
    return it == grids.classNames.end() ? std::string() : it->second;
  };
  return calibration::BuildCalibratedSet(histograms, rules);
}

}  // namespace quaro::host::gdal
