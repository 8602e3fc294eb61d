/*
 * Builds the application and manages its extensions. The constructor wires the parts together: the
 * geoprocessor and the raster analysis share one SharedRead, so features read by one can serve the
 * other. The extension manager finds extensions by ProgID in any letter case, creates registered
 * ones on demand, and starts each before listing it.
 */
#include "host/gdal/gdal_application.h"

#include <algorithm>
#include <cctype>

#include "host/gdal/calibrate_coefficients.h"
#include "host/gdal/gdal_host.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/parallel_read.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/spatial_reference_match.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Taking unsigned char matters: tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

GdalExtensionManager::GdalExtensionManager(IApplication& application) : application_(application) {}

GdalExtensionManager::~GdalExtensionManager() {
  for (auto loaded = loaded_.rbegin(); loaded != loaded_.rend(); ++loaded) {
    try {
      loaded->extension->Shutdown();
    } catch (...) {
      // An extension failing to shut down must not stop the others.
    }
  }
}

// The manager keeps ownership of the extension returned; null means none is loaded under this
// ProgID.
IExtension* GdalExtensionManager::FindExtension(std::string_view progId) {
  std::string key = Lower(progId);
  for (const Loaded& loaded : loaded_)
    if (Lower(loaded.progId) == key) return loaded.extension.get();
  return nullptr;
}

// An extension already loaded is returned without a second Startup. Null means the ProgID has no
// factory or its factory made nothing.
IExtension* GdalExtensionManager::AddExtension(std::string_view progId) {
  if (IExtension* found = FindExtension(progId)) return found;
  auto factory = factories_.find(Lower(progId));
  if (factory == factories_.end()) return nullptr;
  std::shared_ptr<IExtension> extension = factory->second();
  if (!extension) return nullptr;
  LoadExtension(std::string(progId), std::move(extension));
  // LoadExtension appends after Startup, so the last entry is this one even if Startup loaded
  // others.
  return loaded_.back().extension.get();
}

void GdalExtensionManager::RegisterExtension(const std::string& progId, Factory factory) {
  factories_[Lower(progId)] = std::move(factory);
}

void GdalExtensionManager::LoadExtension(const std::string& progId, std::shared_ptr<IExtension> extension) {
  if (!extension) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  if (FindExtension(progId)) throw Error(errc::kKeyExists, kErrorSource, "An extension is loaded as " + progId);
  // Startup comes before the listing: if it throws, the extension is not kept and the destructor
  // won't call its Shutdown.
  extension->Startup(application_);
  loaded_.push_back({progId, std::move(extension)});
}

std::vector<std::string> GdalExtensionManager::LoadedProgIds() const {
  std::vector<std::string> ids;
  for (const Loaded& loaded : loaded_) ids.push_back(loaded.progId);
  return ids;
}

// Members are initialised in the order the class declares them, so notices_, sharedRead_ and
// workspaces_ must stay declared before the members that take them here.
GdalApplication::GdalApplication(const GdalHostOptions& options)
    : threads_(options.threads),
      notices_(std::make_shared<NoticeLog>()),
      sharedRead_(std::make_shared<SharedRead>()),
      geoprocessor_(notices_, options.threads, sharedRead_),
      rasterAnalysis_(MakeGdalRasterAnalysis(
          workspaces_, RasterAnalysisOptions{options.threads, 0, 0, SameSpatialReference},
          [shared = sharedRead_](IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                                 const Progress& progress, const char* message,
                                 const std::function<void(int)>& prepare,
                                 const std::function<void(int, const Row&)>& take) {
            return shared->ReadSlices(source, selection, threads, progress, message, prepare, take);
          })),
      rasterExtension_(std::make_shared<RasterAnalysisExtension>()),
      extensions_(std::make_unique<GdalExtensionManager>(*this)) {
  // The extension is loaded in the body because its Startup receives this application, whose
  // members all exist by now.
  EnsureGdalRegistered();
  extensions_->LoadExtension(kRasterExtensionProgId, rasterExtension_);
}

GdalApplication::~GdalApplication() = default;

FeatureLayerPtr GdalApplication::CreateFeatureLayer(FeatureClassPtr featureClass) {
  return std::make_shared<GdalFeatureLayer>(std::move(featureClass));
}

RasterLayerPtr GdalApplication::CreateRasterLayer(RasterPtr raster) {
  return std::make_shared<GdalRasterLayer>(std::move(raster));
}

bool GdalApplication::IsSameSpatialReference(const SpatialReference& a, const SpatialReference& b) const {
  return SameSpatialReference(a, b);
}

calibration::CalibratedSet GdalApplication::CalibrateCoefficients(const CalibrationRequest& request,
                                                                  const Progress& progress) {
  // A request for 0 threads takes the host's setting: with a host set to 4, 0 becomes 4 while 2
  // stays 2. If both are 0, 0 is passed on.
  CalibrationRequest onThreads = request;
  if (onThreads.threads == 0) onThreads.threads = threads_;
  // The namespace is needed: the bare name would find this method.
  return gdal::CalibrateCoefficients(onThreads, progress);
}

std::shared_ptr<GdalApplication> MakeGdalApplication() { return MakeGdalApplication(GdalHostOptions{}); }

std::shared_ptr<GdalApplication> MakeGdalApplication(const GdalHostOptions& options) {
  // Registers before the constructor runs, which itself does so only after its members are built.
  EnsureGdalRegistered();
  return std::make_shared<GdalApplication>(options);
}

}  // namespace quaro::host::gdal
