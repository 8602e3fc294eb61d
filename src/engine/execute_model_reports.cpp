// The run driver's reports step: the parameter and metadata reports and
// the run record beside the output shapefile.

#include <ctime>
#include <filesystem>

#include "engine/cls_is_execute_model.h"
#include "engine/execute_model_state.h"
#include "engine/report_settings.h"
#include "engine/run_record.h"
#include "engine/run_reports.h"
#include "errors/trap.h"
#include "util/error.h"

namespace quaro::engine {

// Writes the .prm report from the request, then the .met report from the output. It must follow
// the dissolve, which notes the keys, and needs the output layer still set.
void clsISExecuteModel::isWriteMetadata(const std::string& shpPath, const std::string& LayerName) {
  Reporting({"isWriteMetadata", kExecuteModelModule}, [&] {
    RunState& run = *run_;
    // Read once, so that both reports bear the same time.
    const std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    const RunTimes times = FormatRunTimes(moment);

    RunReportData data;
    data.request = run.request;
    data.analysisFieldName = run.analysisFieldName;
    data.scenarioSkips = run.scenarioSkips;

    const std::filesystem::path folder(shpPath);
    // Written before the layers are tested: a run without an output layer still leaves its
    // parameters on disk.
    WriteReportFile((folder / (LayerName + ".prm")).string(), ParameterReportLines(data, times));

    if (!run.analysisLayer || !run.outputLayer || !run.outputLayer->FeatureClass()) {
      throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    }
    data.extent = run.analysisLayer->Extent();
    data.geographic = run.map->Units() == host::MapUnits::DecimalDegrees;
    host::IFeatureClass& output = *run.outputLayer->FeatureClass();
    // A shapefile keeps no aliases: the labels are the names it stores.
    for (int i = 2; i < output.FieldCount(); ++i) data.fields.push_back({i, output.Field(i).name});
    // The keys as the output was written, in its order.
    data.keyValues = std::move(run.outputKeys);
    // The work folder serves when no settings folder was given.
    ReportSettings settings = LoadReportSettings(settingsFolder_.empty() ? run.workFolder : settingsFolder_);
    WriteMetadataReportFile((folder / (LayerName + ".met")).string(), data, times, settings);
  });
}

// Writes the record into the staging folder, so it has to run before PublishOutput commits that
// folder; the record then reaches its final place with the result.
bool clsISExecuteModel::WriteRunRecordFile(const std::string& LayerName,
                                           std::chrono::system_clock::time_point started) {
  return Reporting({"WriteRunRecord", kExecuteModelModule}, false, [&] {
    RunState& run = *run_;
    if (!run.staging || !run.map) {
      throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    }
    RunRecordData record;
    // Without an invocation the record still gets its start time, and a reason why it holds no way
    // to run again.
    if (invocation_) {
      record.invocation = *invocation_;
    } else {
      record.invocation.started = started;
      record.invocation.rerunAbsent = "the run was started by neither quaro run nor the analysis dialog";
    }
    record.request = run.request;
    record.inputs = RecordInputs(run.request, *run.map);
    record.counts = run.counts;
    record.scenarioSkips = run.scenarioSkips;
    record.steps = times_.Steps();
    // Taken after the inputs were recorded, so the span covers that work but not the writing of
    // the record itself.
    record.ended = std::chrono::system_clock::now();
    WriteRunRecord((std::filesystem::path(run.staging->Folder()) / (LayerName + kRunRecordSuffix)).string(), record);
    return true;
  });
}

}  // namespace quaro::engine
