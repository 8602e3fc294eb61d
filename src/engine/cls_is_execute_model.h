#pragma once

// The run driver: from the parameter file in the work folder's "temp" to
// the output shapefile with its result fields, completeness marks, legend,
// layer file and reports. "temp" is emptied at the end of every run that doesn't keep it.

#include <memory>
#include <string>
#include <utility>

#include "engine/run_record.h"
#include "engine/step_times.h"
#include "host/application.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/table.h"
#include "params/read_params.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

class RunLock;

inline constexpr const char* kExecuteModelModule = "clsISExecuteModel";

class clsISExecuteModel {
 public:
  explicit clsISExecuteModel(ui::Prompts& prompts, host::Progress progress = host::NoProgress());
  ~clsISExecuteModel();
  clsISExecuteModel(const clsISExecuteModel&) = delete;
  clsISExecuteModel& operator=(const clsISExecuteModel&) = delete;

  // Runs the analysis of pWorkPath/temp/pFileName. A caller that already
  // holds the installation's run lock (it wrote the parameter file under
  // it) passes it; otherwise the run takes the lock itself and is turned
  // away while another run holds it. True when the output was written.
  bool ExecuteModel(host::IApplication& pApp, const std::string& pWorkPath, const std::string& pFileName,
                    const std::string& shpPath, const std::string& shpName, const std::string& LayerName,
                    const RunLock* heldLock = nullptr);

  // Leaves the run's intermediate data in "temp" for inspection: the area
  // tables written there at the end, and "temp" not emptied.
  void KeepTemp(bool keep) { keepTemp_ = keep; }
  // What the host tells of the run for the run record; kept by the caller
  // for the span of ExecuteModel. Nullptr: the record says no host told.
  void SetInvocation(const RunInvocation* invocation) { invocation_ = invocation; }
  // Where etc/report_settings is read when the work folder is not the
  // installation's; empty: the work folder.
  void SettingsFolder(std::string folder) { settingsFolder_ = std::move(folder); }

  // The time each step of the last run took, in the order they ran.
  const std::vector<StepTime>& StepDurations() const { return times_.Steps(); }

 private:
  struct RunState;

  void Run(const std::string& pFileName, const std::string& shpPath, const std::string& shpName,
           const std::string& LayerName);
  void isWriteMetadata(const std::string& shpPath, const std::string& LayerName);
  // The run record beside the staged reports. False (reported) when it
  // can't be written: the result then doesn't take its place.
  bool WriteRunRecordFile(const std::string& LayerName, std::chrono::system_clock::time_point started);
  void isCleanUp(const std::string& workFolder);
  // Finds the units whose features meet no-data cells, before the output
  // is written; MarkIncompleteUnits selects them on the written output
  // and tells the user.
  void isSetCompleteArea(const host::FeatureLayerPtr& units);
  void MarkIncompleteUnits(const host::FeatureLayerPtr& outputLayer);
  // The layer file is written in `folder` and names `dataSource` as its data.
  void isUpdateLegend(const host::FeatureLayerPtr& outputLayer, const std::string& folder,
                      const std::string& dataSource);
  host::FeatureLayerPtr DissolveAnalysisLayer(const host::FeatureLayerPtr& layer, const std::string& shpPath,
                                              const std::string& shpName, const std::string& LayerName);
  // The four result fields, as the dissolve writes them beside the key.
  std::vector<host::FieldDef> AddNewFields();
  // Each unit's totals from the area table, ready for the dissolve.
  void isCalPctIS(const host::TablePtr& areaTable);
  // The field the dissolve groups the analysis layer by.
  const std::string& DissolveFieldName() const;
  void WriteKeptTables(const std::string& workFolder);
  // Moves the staged result into shpPath and adds it to the map with its
  // legend, aliases and selection. False (reported) when that fails.
  bool PublishOutput(const std::string& shpPath, const std::string& shpName, const std::string& LayerName);

  ui::Prompts& prompts_;
  host::Progress progress_;
  host::IApplication* application_ = nullptr;
  std::unique_ptr<RunState> run_;
  StepTimes times_;
  bool keepTemp_ = false;
  const RunInvocation* invocation_ = nullptr;
  std::string settingsFolder_;
};

}  // namespace quaro::engine
