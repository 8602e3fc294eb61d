#pragma once

// The headless map of `quaro run`: each file's layer added once, named as
// the file's layer, with the analysis selection from an OGR filter.

#include <memory>
#include <string>
#include <vector>

#include "host/progress.h"

#include "host/gdal/gdal_host.h"
#include "run_options.h"

namespace quaro::cli {

struct RunLayers {
  host::FeatureLayerPtr analysis;
  host::RasterLayerPtr landcover;
  host::RasterLayerPtr impervious;  // when --impervious is given
  host::FeatureLayerPtr density;
  std::vector<host::FeatureLayerPtr> scenarios;  // in option order
};

// Opens the files into the application's map. Raises quaro::Error with a
// message for the user when a file can't be opened, is of the wrong kind,
// or two different files would give layers of the same name.
RunLayers BuildRunMap(host::gdal::GdalApplication& application, const RunOptions& options,
                      const std::vector<ScenarioOption>& scenarios);

// Object ids of the analysis features that pass the OGR SQL attribute
// filter. Raises quaro::Error when GDAL rejects the expression, and the
// cancellation error (errc::kCancelled) when the progress asks to stop.
std::vector<std::int64_t> SelectWhere(const std::string& source, const std::string& where,
                                      const host::Progress& progress);

// Joins the table of "TABLE:KEY=FIELD" to the analysis layer.
void JoinTable(host::gdal::GdalApplication& application, host::IFeatureLayer& analysis, const JoinOption& join);

}  // namespace quaro::cli
