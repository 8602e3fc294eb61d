#pragma once

// The host application: the document, extensions found by ProgID, the
// workspace factory, geoprocessing and raster analysis, and layers made
// over datasets.

#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "calibration/calibrated_set.h"
#include "host/calibration_request.h"
#include "host/geoprocessing.h"
#include "host/layer.h"
#include "host/map.h"
#include "host/raster_analysis.h"
#include "host/types.h"
#include "host/workspace.h"
#include "util/error.h"

namespace quaro::host {

class IApplication;

// What the host calls on an extension.
class IExtension {
 public:
  virtual ~IExtension() = default;
  virtual std::string Name() const = 0;
  virtual void Startup(IApplication& application) = 0;
  virtual void Shutdown() = 0;
};

// An extension's configuration: its product name, description and state in
// the host's numbering (1 enabled, 2 disabled, 4 unavailable; 0 until set).
class IExtensionConfig {
 public:
  virtual ~IExtensionConfig() = default;
  virtual std::string ProductName() const = 0;
  virtual std::string Description() const = 0;
  virtual int State() = 0;  // may raise: reading the state can do work
  virtual void SetState(int state) = 0;
};

// ProgID of the host's raster-analysis extension.
inline constexpr const char* kRasterExtensionProgId = "esriCore.SAExtension.1";

class IExtensionManager {
 public:
  virtual ~IExtensionManager() = default;
  // The loaded extension whose class has this ProgID (compared without
  // regard to case), or nullptr.
  virtual IExtension* FindExtension(std::string_view progId) = 0;
  // Loads the extension of that ProgID if it isn't loaded; returns it, or
  // nullptr when the host knows no such extension.
  virtual IExtension* AddExtension(std::string_view progId) = 0;
};

class IApplication {
 public:
  virtual ~IApplication() = default;

  virtual IDocument& Document() = 0;
  virtual IExtensionManager& Extensions() = 0;
  IExtension* FindExtension(std::string_view progId) { return Extensions().FindExtension(progId); }

  virtual IWorkspaceFactory& ShapefileWorkspaceFactory() = 0;
  virtual IGeoprocessor& Geoprocessor() = 0;
  // The raster extension's operations, or nullptr when the host has none.
  virtual IRasterAnalysis* RasterAnalysis() = 0;

  // Threads the host's passes over many features may use (0: one per CPU).
  virtual int Threads() const { return 1; }

  // What the host changed in the data it read since the last call (a
  // polygon repaired before it was measured), one line each, oldest first.
  virtual std::vector<std::string> TakeNotices() { return {}; }

  virtual FeatureLayerPtr CreateFeatureLayer(FeatureClassPtr featureClass) = 0;
  virtual RasterLayerPtr CreateRasterLayer(RasterPtr raster) = 0;

  // Whether two references define one coordinate system, however each is
  // worded (an ESRI .prj and the OGC WKT of the same system are the same).
  // Two unknown references are the same; an unknown and a known one aren't.
  virtual bool IsSameSpatialReference(const SpatialReference& a, const SpatialReference& b) const = 0;

  // A coefficient set measured from a land-cover and an impervious-surface
  // grid. Raises quaro::Error naming what is wrong with the grids,
  // errc::kCancelled when progress says stop; hosts that can't raise
  // kNotSupported.
  virtual calibration::CalibratedSet CalibrateCoefficients(const CalibrationRequest& /*request*/,
                                                           const Progress& /*progress*/) {
    throw Error(errc::kNotSupported, kErrorSource, "This host can't calibrate coefficient sets");
  }
};

}  // namespace quaro::host
