/*
 * Finds the impervious grid in the map by its layer name, has the host check it against the land
 * cover and gives back its path. A refusal is shown to the user here and returned as an empty
 * path, so the caller only has to stop.
 */
#include "engine/impervious_check.h"

#include <cmath>

#include "engine/bas_util.h"
#include "host/raster_analysis.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

constexpr const char* kTitle = "Impervious Grid";

}  // namespace

std::string CheckImperviousLayer(ui::Prompts& prompts, host::IApplication& application, host::IMap& map,
                                 const std::string& layerName, const host::IRasterLayer& landCover) {
  host::RasterLayerPtr layer = host::AsRasterLayer(FindLayer(layerName, map));
  host::RasterPtr raster = layer ? layer->Raster() : nullptr;
  // The host's check takes a path, so a raster without one is refused as well.
  if (!raster || raster->Path().empty()) {
    prompts.Message("The impervious grid " + layerName + " is not a raster layer of the map on disk.", 16, kTitle);
    return {};
  }
  host::IRasterAnalysis* analysis = application.RasterAnalysis();
  host::RasterPtr classes = landCover.Raster();
  try {
    // Thrown inside the try so that a missing analysis and a failed check are shown the same way;
    // exceptions of other types pass through.
    if (!analysis || !classes) throw Error(errc::kNotSupported, kErrorSource, "This host does not measure impervious grids");
    analysis->CheckImperviousGrid(*classes, raster->Path());
  } catch (const Error& error) {
    prompts.Message(error.description(), 16, kTitle);
    return {};
  }
  return raster->Path();
}

std::string ImperviousNoDataNotice(double cells) {
  if (cells <= 0) return {};
  // Counts can be fractions, so two decimals are shown: 12.346 becomes 12.35. The singular goes by
  // the rounded value, so 0.999 reads "1 classified cell".
  const double shown = std::round(cells * 100) / 100;
  return FormatDouble(shown) + (shown == 1 ? " classified cell" : " classified cells") +
         " of the units have no impervious value (the impervious grid's no data, or beyond its extent); they add "
         "nothing to the measured area (MeasISHec or MeasISAcr), so pctMeas is a lower bound for the units that "
         "hold them.";
}

}  // namespace quaro::engine
