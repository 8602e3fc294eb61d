// The run driver's reports step: the parameter and metadata reports
// beside the output shapefile.

#include <ctime>
#include <filesystem>

#include "engine/cls_is_execute_model.h"
#include "engine/execute_model_state.h"
#include "engine/report_settings.h"
#include "engine/run_reports.h"
#include "errors/trap.h"
#include "util/error.h"

namespace quaro::engine {

void clsISExecuteModel::isWriteMetadata(const std::string& shpPath, const std::string& LayerName) {
  Reporting({"isWriteMetadata", kExecuteModelModule}, [&] {
    RunState& run = *run_;
    const std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    const RunTimes times = FormatRunTimes(moment);

    RunReportData data;
    data.request = run.request;
    data.analysisFieldName = run.analysisFieldName;

    const std::filesystem::path folder(shpPath);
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
    ReportSettings settings = LoadReportSettings(settingsFolder_.empty() ? run.workFolder : settingsFolder_);
    WriteMetadataReportFile((folder / (LayerName + ".met")).string(), data, times, settings);
  });
}

}  // namespace quaro::engine
