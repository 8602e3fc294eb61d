#pragma once

// The analysis dialog's run as the run record tells it: the `quaro run`
// arguments that make the same result (the selection of the analysis
// layer as --where over its feature ids), or why there are none.

#include <string>

#include "engine/run_record.h"
#include "host/map.h"
#include "params/analysis_parameters.h"
#include "util/installation_layout.h"

namespace quaro::setup {

struct DesktopRun {
  const AnalysisParameters& parameters;
  std::string setName;     // the coefficient set chosen
  std::string installDir;  // the installation the run reads its store from
  std::string output;      // the output shapefile's path
  std::string layerName;
  // A shared installation is not named: --install-dir would make the rerun
  // treat it as a private one.
  InstallationKind kind = InstallationKind::Private;
};

engine::RunInvocation DesktopInvocation(const DesktopRun& run, const host::IMap& map);

}  // namespace quaro::setup
