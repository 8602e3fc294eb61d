#pragma once

// The one way into a run for both hosts, the analysis dialog and the
// command line: the checks that need the map's layers, the run's work
// folder and its lock, a clean "temp", the parameter file, then the run
// driver. Every check of a run's choices lives here once.

#include <functional>
#include <string>
#include <vector>

#include "engine/run_record.h"
#include "engine/step_times.h"
#include "host/application.h"
#include "host/progress.h"
#include "params/write_params.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

class RunLock;

// What the run driver is called with, once the parameter file is written.
struct DriverCall {
  host::IApplication& application;
  std::string workFolder;
  std::string fileName;
  std::string outputFolder;
  std::string outputFileName;
  std::string layerName;
  host::Progress progress;
  const RunLock* lock;
  // What the host tells of the run for its record; none: the record says so.
  const RunInvocation* invocation = nullptr;
  // Where etc/report_settings is read; empty: the work folder.
  std::string installationFolder = {};
};
// True when the output was written.
using Driver = std::function<bool(const DriverCall&, ui::Prompts&)>;

// The run driver itself; the time each step took goes to stepTimes when
// given. keepTemp leaves the intermediate data in "temp".
bool RunDriver(const DriverCall& call, ui::Prompts& prompts, std::vector<StepTime>* stepTimes = nullptr,
               bool keepTemp = false);

struct RunStartRequest {
  host::IApplication& application;
  std::string workFolder;  // the installation folder
  // The layer names are those of the application's focus map. An empty
  // lcUnits takes the land-cover grid's own unit.
  AnalysisParameters parameters;
  std::string outputFolder;
  std::string outputFileName;  // with ".shp", or ".gpkg" for a layer of a GeoPackage
  std::string layerName;
  host::Progress progress;
  Driver driver;  // empty: RunDriver
  std::vector<StepTime>* stepTimes = nullptr;
  bool keepTemp = false;  // for RunDriver
  RunInvocation invocation;
  // Empty: the run works in the installation's "temp", whose lock keeps
  // other runs of the installation out. Else it works in a folder of its
  // own under runBase, whose lock keeps out other runs of the same output.
  std::string runBase = {};
};

enum class RunStartOutcome {
  Written,  // the result is in place
  Refused,  // a choice was refused before anything was touched
  Stopped,  // the run started and ended without a result
};

RunStartOutcome StartRun(RunStartRequest request, ui::Prompts& prompts);

}  // namespace quaro::engine
