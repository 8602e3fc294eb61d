#pragma once

// What the run driver keeps for the span of one run; shared by the files
// that hold the driver's steps.

#include <memory>
#include <optional>
#include <string>

#include "engine/cls_is_execute_model.h"
#include "engine/output_staging.h"
#include "host/application.h"
#include "host/map.h"
#include "params/read_params.h"
#include "params/run_request.h"

namespace quaro::engine {

inline constexpr const char* kCompleteField = "Complete";
inline constexpr const char* kNoDataPolygonsName = "GRIDCODE";

struct clsISExecuteModel::RunState {
  // First, so that it is removed after every dataset in it was let go.
  std::optional<OutputStaging> staging;

  host::IApplication* application = nullptr;
  host::IDocument* document = nullptr;
  host::MapPtr map;
  std::string workFolder;

  std::unique_ptr<clsReadParams> reader;
  RunRequest request;

  host::FeatureLayerPtr analysisLayer;
  std::string analysisFieldName;
  std::string chosenFieldName;
  std::string preDensityFieldName;
  // The fragments' name of the unit key when it differs from the analysis
  // field's (a density layer holding a field of that name); the dissolve
  // groups by it.
  std::string dissolveFieldName;

  host::RasterLayerPtr lcLayer;

  host::TablePtr areaTable;
  host::FeatureLayerPtr outputLayer;
};

}  // namespace quaro::engine
