#pragma once

// Stand-ins for the host services a run needs, over the in-memory host:
// raster analysis with a scripted tabulation, a geoprocessor whose dissolve
// makes one rectangle per key, and a recording error-log dialog.

#include "support/error_reports.h"
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "errors/error_handling.h"
#include "host/geoprocessing.h"
#include "host/memory/memory_host.h"
#include "host/raster_analysis.h"

namespace quaro::test {

using RecordingDialog = RecordingErrorDialog;

// Installs a recording dialog on this thread for the span of a test.
class RecordedReports {
 public:
  RecordedReports();
  ~RecordedReports();
  const std::vector<std::string>& Reports() const { return reports_; }

 private:
  std::vector<std::string> reports_;
};

// Zone rasters carry one attribute row per distinct key, in ascending key
// order; the tabulation gives each key the class areas the test set.
class FakeRasterAnalysis final : public host::IRasterAnalysis {
 public:
  // areas[key text][class value] = square map units.
  std::map<std::string, std::map<int, double>> areas;
  // Polygons of no-data cells that RasterToPolygons returns.
  std::vector<host::Geometry> noDataPolygons;
  int tabulations = 0;
  // When set, the host's own answer to which features meet no-data cells:
  // those whose key (field 2) is one of these texts. Unset, the host can't
  // tell and the run polygonizes the no-data cells.
  std::optional<std::set<std::string>> keysTouchingNoData;

  void SetEnvironment(const host::AnalysisEnvironment& environment) override { environment_ = environment; }
  host::AnalysisEnvironment Environment() const override { return environment_; }
  host::RasterPtr FeaturesToRaster(const host::FeatureDescription& features, const std::string& folder,
                                   const std::string& name, const host::Progress& progress) override;
  void WriteRaster(host::IRaster&, const host::Progress&) override {}
  host::TablePtr TabulateArea(host::IRaster& zones, const std::string& zoneField, host::IRaster& classes,
                              const host::Progress& progress) override;
  std::vector<std::int64_t> FeaturesTouchingNoData(host::IFeatureClass& features, host::IRaster& classes,
                                                   const host::Progress& progress) override;
  host::RasterPtr IsNull(host::IRaster& input, const host::Progress& progress) override;
  host::FeatureClassPtr RasterToPolygons(host::IRaster& input, const std::string& folder, const std::string& name,
                                         const host::Progress& progress) override;

 private:
  host::AnalysisEnvironment environment_;
};

class FakeGeoprocessor final : public host::IGeoprocessor {
 public:
  struct LayerFile {
    std::string path;        // where it was written
    std::string dataSource;  // the data it names
    bool operator==(const LayerFile&) const = default;
  };
  std::vector<LayerFile> layerFiles;

  host::FeatureClassPtr Dissolve(host::IFeatureLayer& layer, const std::string& field, bool selectedOnly,
                                 host::IWorkspace& output, const std::string& name,
                                 const host::Progress& progress) override;
  host::FeatureClassPtr Intersect(host::IFeatureLayer&, host::IFeatureLayer&, host::IWorkspace&, const std::string&,
                                  const host::Progress&, std::vector<std::int64_t>*) override;
  double Area(const host::Geometry&) override { return 0; }
  host::FeatureClassPtr Join(host::IFeatureLayer&, const std::string&, host::TablePtr, const std::string&) override;
  // Records the call and leaves a file there, as a layer file would be.
  void SaveLayerFile(const host::IFeatureLayer&, const std::string& path, const std::string& dataSourcePath) override;
};

}  // namespace quaro::test
