/*
 * Hands out the document and the services set on the application, and wraps feature classes and
 * rasters in new in-memory layers. Accessors that return a reference check the pointer behind it
 * first, so a forgotten setup step raises an error naming the service.
 */
#include "host/memory/memory_application.h"

#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_raster.h"
#include "util/error.h"

namespace quaro::host {
namespace {

[[noreturn]] void Missing(const char* service) {
  throw Error(errc::kObjectNotSet, kErrorSource,
              std::string("The in-memory host was given no ") + service + "; the test must supply one.");
}

}  // namespace

MemoryApplication::MemoryApplication(std::shared_ptr<MemoryDocument> document) : document_(std::move(document)) {
  if (!document_) Missing("document");
}

MemoryMap& MemoryApplication::FocusMemoryMap() {
  auto map = std::dynamic_pointer_cast<MemoryMap>(document_->FocusMap());
  if (!map) Missing("in-memory focus map");
  // The local pointer ends here; the reference stays valid only while the document keeps this
  // focus map.
  return *map;
}

IWorkspaceFactory& MemoryApplication::ShapefileWorkspaceFactory() {
  if (!workspaceFactory_) Missing("workspace factory");
  return *workspaceFactory_;
}

IGeoprocessor& MemoryApplication::Geoprocessor() {
  if (!geoprocessor_) Missing("geoprocessor");
  return *geoprocessor_;
}

FeatureLayerPtr MemoryApplication::CreateFeatureLayer(FeatureClassPtr featureClass) {
  return std::make_shared<MemoryFeatureLayer>(std::move(featureClass));
}

RasterLayerPtr MemoryApplication::CreateRasterLayer(RasterPtr raster) {
  return std::make_shared<MemoryRasterLayer>(std::move(raster));
}

bool MemoryApplication::IsSameSpatialReference(const SpatialReference& a, const SpatialReference& b) const {
  // Two unknown references match each other, but an unknown one never matches a known one.
  if (a.IsUnknown() || b.IsUnknown()) return a.IsUnknown() && b.IsUnknown();
  if (!a.wkt.empty() && !b.wkt.empty()) return a.wkt == b.wkt;
  // Reached when at least one definition is empty, so "A" with a definition equals "A" without
  // one.
  return a.name == b.name;
}

}  // namespace quaro::host
