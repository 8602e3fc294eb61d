/*
 * Defines a grid by its size and extent, without cells, and puts a layer over it. The layer reads
 * through Raster(), so making it invalid hides the grid's extent too.
 */
#include "host/memory/memory_raster.h"

#include "util/error.h"

namespace quaro::host {

MemoryRaster::MemoryRaster(std::string name, int columns, int rows, Envelope extent)
    : name_(std::move(name)), columns_(columns), rows_(rows), extent_(extent) {
  // CellSizeX and CellSizeY divide by these counts, so zero must not get in. The message reads
  // name_ because name has been moved from.
  if (columns <= 0 || rows <= 0 || extent.Width() <= 0 || extent.Height() <= 0)
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The raster \"" + name_ + "\" needs columns, rows and an extent of some size.");
}

void MemoryRaster::SetLocation(std::string workspacePath, std::string path) {
  workspacePath_ = std::move(workspacePath);
  path_ = std::move(path);
}

MemoryRasterLayer::MemoryRasterLayer(RasterPtr raster, std::string name)
    : MemoryLayerBase(name.empty() && raster ? raster->Name() : std::move(name)), raster_(std::move(raster)) {}

// A layer that is invalid or has no raster gives a default envelope instead of an error.
Envelope MemoryRasterLayer::Extent() const {
  auto raster = Raster();
  return raster ? raster->Extent() : Envelope{};
}

MemoryRasterLayerPtr MakeRasterLayer(std::string name, int columns, int rows, Envelope extent) {
  return std::make_shared<MemoryRasterLayer>(std::make_shared<MemoryRaster>(std::move(name), columns, rows, extent));
}

}  // namespace quaro::host
