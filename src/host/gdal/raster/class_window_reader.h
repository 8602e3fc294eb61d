#pragma once

// Reads windows of a class raster's first band on one thread's own dataset
// handle. Windows made of whole blocks are read block by block, straight
// from the driver (no block cache, so memory stays at one window); other
// windows go through RasterIO.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gdal.h>

#include "host/gdal/raster/gdal_handles.h"
#include "host/gdal/raster/scanline_burner.h"

namespace quaro::host::gdal {

// A piece of a window as read, placed by its first row and column inside
// the window; row r of it starts at cells + r * stride.
struct ByteTile {
  int row0 = 0;
  int column0 = 0;
  int rows = 0;
  int columns = 0;
  const std::uint8_t* cells = nullptr;
  std::size_t stride = 0;
};

class ClassWindowReader {
 public:
  explicit ClassWindowReader(const std::string& path);

  GDALDataType DataType() const { return type_; }
  // The window's cells, row-major, as bytes (Byte rasters only).
  const std::uint8_t* ReadBytes(const Window& window);
  // The window's cells as bytes (Byte rasters only), handed to use piece by
  // piece: block by block, straight from the decoded block while it is
  // still in cache, when the window is made of whole blocks; else at once.
  void ReadByteTiles(const Window& window, const std::function<void(const ByteTile&)>& use);
  // The window's cells as doubles (any type).
  const double* ReadDoubles(const Window& window);

 private:
  bool IsBlockAligned(const Window& window) const;
  template <class T>
  const T* Read(const Window& window, GDALDataType type, std::vector<T>& out);

  DatasetHandle dataset_;
  GDALRasterBandH band_ = nullptr;
  GDALDataType type_ = GDT_Unknown;
  int blockWidth_ = 0, blockHeight_ = 0, columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> bytes_;
  std::vector<double> doubles_;
};

}  // namespace quaro::host::gdal
