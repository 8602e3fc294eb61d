#pragma once

// The host application on GDAL/OGR and GEOS: one document, an extension
// manager that holds the host's raster-analysis extension, the shapefile
// workspace factory, the geoprocessor and the raster analysis.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/application.h"
#include "host/gdal/gdal_document.h"
#include "host/gdal/gdal_geoprocessor.h"
#include "host/gdal/gdal_workspace.h"
#include "host/gdal/notice_log.h"

namespace quaro::host::gdal {

// The host's own raster-analysis extension: an extension with a settable
// state, enabled until told otherwise.
class RasterAnalysisExtension : public IExtension, public IExtensionConfig {
 public:
  std::string Name() const override { return "Raster Analysis"; }
  void Startup(IApplication&) override {}
  void Shutdown() override {}
  std::string ProductName() const override { return "Raster Analysis"; }
  std::string Description() const override { return "Raster analysis operations on GDAL"; }
  int State() override { return state_; }
  void SetState(int state) override { state_ = state; }

 private:
  int state_ = static_cast<int>(ExtensionState::Enabled);
};

class GdalExtensionManager : public IExtensionManager {
 public:
  using Factory = std::function<std::shared_ptr<IExtension>()>;

  explicit GdalExtensionManager(IApplication& application);
  ~GdalExtensionManager() override;  // shuts the loaded extensions down, last loaded first
  GdalExtensionManager(const GdalExtensionManager&) = delete;
  GdalExtensionManager& operator=(const GdalExtensionManager&) = delete;

  IExtension* FindExtension(std::string_view progId) override;
  // Loads a registered extension (Startup with the application) if needed.
  IExtension* AddExtension(std::string_view progId) override;

  // Makes an extension known under a ProgID; AddExtension creates it.
  void RegisterExtension(const std::string& progId, Factory factory);
  // Puts an extension the host created itself among the loaded ones and
  // starts it.
  void LoadExtension(const std::string& progId, std::shared_ptr<IExtension> extension);
  // ProgIDs of the loaded extensions, in loading order.
  std::vector<std::string> LoadedProgIds() const;

 private:
  struct Loaded {
    std::string progId;
    std::shared_ptr<IExtension> extension;
  };
  IApplication& application_;
  std::map<std::string, Factory> factories_;  // keys in lower case
  std::vector<Loaded> loaded_;
};

// How the host uses the machine, chosen when it is made.
struct GdalHostOptions {
  // Threads of the raster operations; 0: one per CPU this process may run
  // on. Below 0 or above kMaxThreads (gdal_raster.h) raises an error.
  int threads = 0;
};

class GdalApplication : public IApplication {
 public:
  explicit GdalApplication(const GdalHostOptions& options = {});
  ~GdalApplication() override;
  GdalApplication(const GdalApplication&) = delete;
  GdalApplication& operator=(const GdalApplication&) = delete;

  GdalDocument& Document() override { return document_; }
  GdalExtensionManager& Extensions() override { return *extensions_; }
  IWorkspaceFactory& ShapefileWorkspaceFactory() override { return workspaces_; }
  IGeoprocessor& Geoprocessor() override { return geoprocessor_; }
  IRasterAnalysis* RasterAnalysis() override { return rasterAnalysis_.get(); }

  int Threads() const override { return threads_; }
  FeatureLayerPtr CreateFeatureLayer(FeatureClassPtr featureClass) override;
  RasterLayerPtr CreateRasterLayer(RasterPtr raster) override;
  bool IsSameSpatialReference(const SpatialReference& a, const SpatialReference& b) const override;
  calibration::CalibratedSet CalibrateCoefficients(const CalibrationRequest& request,
                                                   const Progress& progress) override;

  // The focus map of the document.
  GdalMap& Map() { return *document_.Map(); }
  RasterAnalysisExtension& RasterExtension() { return *rasterExtension_; }
  // Notices recorded by operations since the last call (repaired polygons).
  std::vector<std::string> TakeNotices() override { return notices_->Take(); }
  const std::shared_ptr<NoticeLog>& Notices() const { return notices_; }

 private:
  int threads_;
  std::shared_ptr<NoticeLog> notices_;
  // The units' read, from the zone conversion to the dissolve.
  std::shared_ptr<SharedRead> sharedRead_;
  GdalDocument document_;
  GdalWorkspaceFactory workspaces_;
  GeosGeoprocessor geoprocessor_;
  std::unique_ptr<IRasterAnalysis> rasterAnalysis_;
  std::shared_ptr<RasterAnalysisExtension> rasterExtension_;
  std::unique_ptr<GdalExtensionManager> extensions_;
};

}  // namespace quaro::host::gdal
