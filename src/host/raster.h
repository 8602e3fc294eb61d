#pragma once

// Rasters as the contract sees them: a grid definition, a no-data value and,
// for zone rasters, an attribute table. Cell data is read only inside the
// host's raster operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/table.h"
#include "host/types.h"

namespace quaro::host {

class IRaster {
 public:
  virtual ~IRaster() = default;

  virtual std::string Name() const = 0;
  // Folder that holds the dataset; empty for a raster not (yet) on disk.
  virtual std::string WorkspacePath() const = 0;
  // The file, when there is one.
  virtual std::string Path() const = 0;
  // Every file the cells are read from; empty for a raster in memory.
  virtual std::vector<std::string> SourceFiles() const { return {}; }

  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  virtual Envelope Extent() const = 0;
  virtual double CellSizeX() const = 0;
  virtual double CellSizeY() const = 0;
  virtual SpatialReference GetSpatialReference() const = 0;
  virtual std::optional<double> NoDataValue() const = 0;
  virtual bool IsIntegerValued() const = 0;
  // The largest value the cells' data type holds (255 for 8-bit unsigned
  // cells, 65535 for 16-bit ones); nullopt when the host doesn't tell.
  virtual std::optional<double> LargestCellValue() const { return std::nullopt; }

  // Row id, "Value", "Count", and a text key field for zones from a text
  // field; nullptr when the raster has none.
  virtual TablePtr AttributeTable() = 0;
};

using RasterPtr = std::shared_ptr<IRaster>;

}  // namespace quaro::host
