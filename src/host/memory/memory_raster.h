#pragma once

// An in-memory raster: a grid definition with an optional attribute table,
// no cells. Operations that read cells belong to a real raster host.

#include <memory>
#include <optional>
#include <string>

#include "host/memory/memory_layer_base.h"
#include "host/raster.h"

namespace quaro::host {

class MemoryRaster final : public IRaster {
 public:
  // Raises an error for a grid without columns or rows or an empty extent.
  MemoryRaster(std::string name, int columns, int rows, Envelope extent);

  std::string Name() const override { return name_; }
  std::string WorkspacePath() const override { return workspacePath_; }
  std::string Path() const override { return path_; }
  void SetLocation(std::string workspacePath, std::string path);

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  Envelope Extent() const override { return extent_; }
  double CellSizeX() const override { return extent_.Width() / columns_; }
  double CellSizeY() const override { return extent_.Height() / rows_; }

  SpatialReference GetSpatialReference() const override { return spatialReference_; }
  void SetSpatialReference(SpatialReference spatialReference) { spatialReference_ = std::move(spatialReference); }
  std::optional<double> NoDataValue() const override { return noData_; }
  void SetNoDataValue(std::optional<double> noData) { noData_ = noData; }
  bool IsIntegerValued() const override { return integerValued_; }
  void SetIntegerValued(bool integerValued) { integerValued_ = integerValued; }
  std::optional<double> LargestCellValue() const override { return largestValue_; }
  void SetLargestCellValue(std::optional<double> largest) { largestValue_ = largest; }

  TablePtr AttributeTable() override { return attributeTable_; }
  void SetAttributeTable(TablePtr table) { attributeTable_ = std::move(table); }

 private:
  std::string name_;
  std::string workspacePath_;
  std::string path_;
  int columns_;
  int rows_;
  Envelope extent_;
  SpatialReference spatialReference_;
  std::optional<double> noData_;
  bool integerValued_ = true;
  std::optional<double> largestValue_;
  TablePtr attributeTable_;
};

class MemoryRasterLayer final : public MemoryLayerBase<IRasterLayer> {
 public:
  explicit MemoryRasterLayer(RasterPtr raster, std::string name = {});
  // nullptr while the layer is made invalid.
  RasterPtr Raster() const override { return Valid() ? raster_ : nullptr; }
  Envelope Extent() const override;

 private:
  RasterPtr raster_;
};

using MemoryRasterPtr = std::shared_ptr<MemoryRaster>;
using MemoryRasterLayerPtr = std::shared_ptr<MemoryRasterLayer>;

// A raster layer over a new grid of the same name.
MemoryRasterLayerPtr MakeRasterLayer(std::string name, int columns, int rows, Envelope extent);

}  // namespace quaro::host
