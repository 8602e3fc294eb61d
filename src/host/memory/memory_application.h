#pragma once

// An in-memory host application: a document, extensions, and the services
// a test supplies (workspace factory, geoprocessor, raster analysis). The
// application keeps only pointers to the supplied services; the test owns
// them and keeps them alive. Asking for a service nobody supplied raises an
// error that names it.

#include <memory>

#include "host/application.h"
#include "host/memory/memory_document.h"
#include "host/memory/memory_extensions.h"

namespace quaro::host {

class MemoryApplication final : public IApplication {
 public:
  explicit MemoryApplication(std::shared_ptr<MemoryDocument> document = std::make_shared<MemoryDocument>());

  IDocument& Document() override { return *document_; }
  MemoryDocument& InMemoryDocument() { return *document_; }
  // The document's focus map when it is an in-memory one (raises otherwise).
  MemoryMap& FocusMemoryMap();

  IExtensionManager& Extensions() override { return extensions_; }
  MemoryExtensionManager& MemoryExtensions() { return extensions_; }

  IWorkspaceFactory& ShapefileWorkspaceFactory() override;
  IGeoprocessor& Geoprocessor() override;
  IRasterAnalysis* RasterAnalysis() override { return rasterAnalysis_; }

  void SetWorkspaceFactory(IWorkspaceFactory* factory) { workspaceFactory_ = factory; }
  void SetGeoprocessor(IGeoprocessor* geoprocessor) { geoprocessor_ = geoprocessor; }
  void SetRasterAnalysis(IRasterAnalysis* rasterAnalysis) { rasterAnalysis_ = rasterAnalysis; }

  FeatureLayerPtr CreateFeatureLayer(FeatureClassPtr featureClass) override;
  RasterLayerPtr CreateRasterLayer(RasterPtr raster) override;

  // Without a CRS library: the definitions when both have one, the names
  // otherwise.
  bool IsSameSpatialReference(const SpatialReference& a, const SpatialReference& b) const override;

 private:
  std::shared_ptr<MemoryDocument> document_;
  MemoryExtensionManager extensions_;
  IWorkspaceFactory* workspaceFactory_ = nullptr;
  IGeoprocessor* geoprocessor_ = nullptr;
  IRasterAnalysis* rasterAnalysis_ = nullptr;
};

}  // namespace quaro::host
