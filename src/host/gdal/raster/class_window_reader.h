#pragma once

// Reads windows of a class raster's first band on one thread's own dataset
// handle: the tabulation core's class cells, from GDAL. Windows are of the
// north-up grid (GdalRasterDataset::GetGrid), whichever way the file stores
// its rows. Windows made of whole blocks are read block by block, straight
// from the driver (no block cache, so memory stays at one window); other
// windows go through RasterIO.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gdal.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/grid_orientation.h"
#include "tabulation/class_cells.h"

namespace quaro::host::gdal {

class ClassWindowReader final : public tabulation::ClassCells {
 public:
  explicit ClassWindowReader(const std::string& path);
  // Opens a reader of the raster at path on whichever thread calls it.
  static tabulation::ClassCellsOpener Opener(std::string path);

  bool HoldsBytes() const override { return type_ == GDT_Byte; }
  // Byte rasters only.
  const std::uint8_t* ReadBytes(const tabulation::Window& window) override;
  // Byte rasters only; straight from the decoded block while it is still
  // in cache when the window is made of whole blocks.
  void ReadByteTiles(const tabulation::Window& window,
                     const std::function<void(const tabulation::ByteTile&)>& use) override;
  const double* ReadDoubles(const tabulation::Window& window) override;
  // How the file stores its cells against the north-up windows asked for.
  const StoredOrder& Order() const { return order_; }

 private:
  bool IsBlockAligned(const tabulation::Window& window) const;
  template <class T>
  const T* Read(const tabulation::Window& northUp, GDALDataType type, std::vector<T>& out);
  // A window of the file as stored.
  template <class T>
  void ReadStored(const tabulation::Window& window, GDALDataType type, std::vector<T>& out);

  GdalDatasetPtr dataset_;
  GDALRasterBandH band_ = nullptr;
  GDALDataType type_ = GDT_Unknown;
  int blockWidth_ = 0, blockHeight_ = 0, columns_ = 0, rows_ = 0;
  StoredOrder order_;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> bytes_;
  std::vector<double> doubles_;
};

}  // namespace quaro::host::gdal
