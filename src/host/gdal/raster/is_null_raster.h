#pragma once

// 1 where the source raster has no data, 0 elsewhere. Lazy: the cells are
// computed when the raster is written for polygon conversion.

#include <memory>
#include <string>

#include "host/gdal/raster/gdal_raster_dataset.h"
#include "host/progress.h"
#include "host/raster.h"

namespace quaro::host::gdal {

class IsNullRaster : public IRaster {
 public:
  explicit IsNullRaster(std::shared_ptr<GdalRasterDataset> source) : source_(std::move(source)) {}

  std::string Name() const override { return "IsNull_" + source_->Name(); }
  std::string WorkspacePath() const override { return {}; }
  std::string Path() const override { return {}; }
  int Columns() const override { return source_->Columns(); }
  int Rows() const override { return source_->Rows(); }
  Envelope Extent() const override { return source_->Extent(); }
  double CellSizeX() const override { return source_->CellSizeX(); }
  double CellSizeY() const override { return source_->CellSizeY(); }
  SpatialReference GetSpatialReference() const override { return source_->GetSpatialReference(); }
  std::optional<double> NoDataValue() const override { return std::nullopt; }
  bool IsIntegerValued() const override { return true; }
  TablePtr AttributeTable() override { return nullptr; }

  // Writes the cells as a tiled Byte GeoTIFF at path.
  void Write(const std::string& path, int threads, const Progress& progress) const;

 private:
  std::shared_ptr<GdalRasterDataset> source_;
};

}  // namespace quaro::host::gdal
