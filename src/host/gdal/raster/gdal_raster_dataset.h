#pragma once

// A raster on disk read through GDAL. The description is read once when
// the raster is opened; cell data is read by the analysis operations, each
// thread on its own dataset handle.

#include <string>
#include <vector>

#include "host/gdal/raster/grid_orientation.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "host/raster.h"
#include "tabulation/grid.h"

namespace quaro::host::gdal {

class GdalRasterDataset : public IRaster {
 public:
  explicit GdalRasterDataset(std::string path);

  std::string Name() const override { return name_; }
  std::string WorkspacePath() const override { return workspace_; }
  std::string Path() const override { return path_; }
  std::vector<std::string> SourceFiles() const override { return files_; }
  int Columns() const override { return grid_.columns; }
  int Rows() const override { return grid_.rows; }
  Envelope Extent() const override { return GridExtent(grid_); }
  double CellSizeX() const override { return grid_.cellWidth; }
  double CellSizeY() const override { return grid_.cellHeight; }
  SpatialReference GetSpatialReference() const override { return spatialReference_; }
  std::optional<double> NoDataValue() const override { return noData_; }
  bool IsIntegerValued() const override { return integerValued_; }
  std::optional<double> LargestCellValue() const override { return largestValue_; }
  TablePtr AttributeTable() override;

  // North-up, whichever way the file stores its rows and columns.
  const tabulation::Grid& GetGrid() const { return grid_; }
  const StoredOrder& Order() const { return order_; }
  int BlockWidth() const { return blockWidth_; }
  int BlockHeight() const { return blockHeight_; }

 private:
  std::string path_;
  std::string name_;
  std::string workspace_;
  tabulation::Grid grid_;
  StoredOrder order_;
  SpatialReference spatialReference_;
  std::optional<double> noData_;
  bool integerValued_ = false;
  std::optional<double> largestValue_;
  int blockWidth_ = 0;
  int blockHeight_ = 0;
  std::vector<std::string> files_;
  TablePtr attributeTable_;
  bool attributeTableRead_ = false;
};

}  // namespace quaro::host::gdal
