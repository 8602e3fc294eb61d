/*
 * Serves windows of a raster's first band as bytes, doubles or byte tiles, always in north-up
 * order. ReadBytes and ReadDoubles share Read, which finds the window's place in the file, fills a
 * member buffer and turns the cells. ReadByteTiles skips that copy where it can and hands out
 * decoded blocks. The buffers are reused, so a returned pointer holds only until the next read
 * that fills the same buffer, and two threads must not share a reader.
 */
#include "host/gdal/raster/class_window_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/gdal/raster/gdal_open.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::ByteTile;
using tabulation::Window;

namespace {

// GDAL's message names no file ("TIFFReadEncodedStrip() failed.").
std::string ReadFailure(GDALDatasetH dataset) {
  return LastGdalMessage("Reading the class raster failed") + " (" + GDALGetDescription(dataset) + ")";
}

}  // namespace

ClassWindowReader::ClassWindowReader(const std::string& path) : dataset_(OpenRasterReadOnly(path)) {
  // OpenRasterReadOnly refuses a dataset without bands, so band 1 exists.
  band_ = GDALGetRasterBand(dataset_.get(), 1);
  type_ = GDALGetRasterDataType(band_);
  GDALGetBlockSize(band_, &blockWidth_, &blockHeight_);
  columns_ = GDALGetRasterXSize(dataset_.get());
  rows_ = GDALGetRasterYSize(dataset_.get());
  order_ = ReadNorthUpLayout(dataset_.get(), path).order;
}

tabulation::ClassCellsOpener ClassWindowReader::Opener(std::string path) {
  // The path is held by value, so the opener may outlive the string it was made from. A file that
  // can't be opened throws when the opener is called, not when it is made.
  return [path = std::move(path)]() -> std::unique_ptr<tabulation::ClassCells> {
    return std::make_unique<ClassWindowReader>(path);
  };
}

bool ClassWindowReader::IsBlockAligned(const Window& window) const {
  auto fits = [](int start, int length, int block, int total) {
    // With blocks of 256 in 1000 columns, start 768 and length 232 fit because the window ends at
    // the raster's edge; start 768 and length 100 don't.
    return start % block == 0 && (length % block == 0 || start + length == total);
  };
  return blockWidth_ > 0 && blockHeight_ > 0 && fits(window.column0, window.columns, blockWidth_, columns_) &&
         fits(window.row0, window.rows, blockHeight_, rows_);
}

template <class T>
const T* ClassWindowReader::Read(const Window& northUp, GDALDataType type, std::vector<T>& out) {
  // ReadStored works in the file's own rows and columns, so the window is mapped before reading
  // and the cells are turned afterwards.
  const Window window = order_.Stored(northUp, columns_, rows_);
  ReadStored(window, type, out);
  order_.ToNorthUp(out.data(), window);
  return out.data();
}

template <class T>
void ClassWindowReader::ReadStored(const Window& window, GDALDataType type, std::vector<T>& out) {
  out.resize(static_cast<std::size_t>(window.CellCount()));
  if (!IsBlockAligned(window)) {
    if (GDALRasterIO(band_, GF_Read, window.column0, window.row0, window.columns, window.rows, out.data(),
                     window.columns, window.rows, type, 0, 0) != CE_None)
      throw Error(errc::kHost, kErrorSource, ReadFailure(dataset_.get()));
    return;
  }
  // GDALReadBlock gives cells in the band's own type, whatever type was asked for, so the block
  // buffer is sized by that type and not by T.
  const int typeSize = GDALGetDataTypeSizeBytes(type_);
  block_.resize(static_cast<std::size_t>(blockWidth_) * blockHeight_ * typeSize);
  for (int by = window.row0 / blockHeight_; by * blockHeight_ < window.row0 + window.rows; ++by)
    for (int bx = window.column0 / blockWidth_; bx * blockWidth_ < window.column0 + window.columns; ++bx) {
      if (GDALReadBlock(band_, bx, by, block_.data()) != CE_None)
        throw Error(errc::kHost, kErrorSource, ReadFailure(dataset_.get()));
      const int x0 = bx * blockWidth_, y0 = by * blockHeight_;
      // Blocks at the right and bottom edges reach past the raster. With 1000 columns in blocks of
      // 256, the last block starts at 768 and only 232 of its columns are real.
      const int width = std::min(blockWidth_, columns_ - x0);
      const int height = std::min(blockHeight_, rows_ - y0);
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = block_.data() + static_cast<std::size_t>(y) * blockWidth_ * typeSize;
        // Source rows lie a block's width apart, target rows a window's width. For a window of 512
        // columns from column 256, row 1 of the block at column 512 goes to 1 * 512 + 256 = 768.
        T* to = out.data() + static_cast<std::size_t>(y0 + y - window.row0) * window.columns + (x0 - window.column0);
        // The plain copy relies on T being the C++ type that matches type, as ReadBytes and
        // ReadDoubles pass it.
        if (type == type_)
          std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof(T));
        else
          GDALCopyWords(from, type_, typeSize, to, type, static_cast<int>(sizeof(T)), width);
      }
    }
}

void ClassWindowReader::ReadByteTiles(const Window& window, const std::function<void(const ByteTile&)>& use) {
  // Blocks of a file stored the other way round would need turning: read whole.
  if (type_ != GDT_Byte || order_.Flipped() || !IsBlockAligned(window)) {
    // One tile covers the whole window, its rows packed without gaps.
    use({0, 0, window.rows, window.columns, ReadBytes(window), static_cast<std::size_t>(window.columns)});
    return;
  }
  block_.resize(static_cast<std::size_t>(blockWidth_) * blockHeight_);
  for (int by = window.row0 / blockHeight_; by * blockHeight_ < window.row0 + window.rows; ++by)
    for (int bx = window.column0 / blockWidth_; bx * blockWidth_ < window.column0 + window.columns; ++bx) {
      if (GDALReadBlock(band_, bx, by, block_.data()) != CE_None)
        throw Error(errc::kHost, kErrorSource, ReadFailure(dataset_.get()));
      const int x0 = bx * blockWidth_, y0 = by * blockHeight_;
      // The tile points into block_, which the next block overwrites, so use must be done with it
      // on return. Its position is relative to the window, and its stride stays the full block
      // width even where an edge tile is narrower.
      use({y0 - window.row0, x0 - window.column0, std::min(blockHeight_, rows_ - y0), std::min(blockWidth_, columns_ - x0),
           block_.data(), static_cast<std::size_t>(blockWidth_)});
    }
}

const std::uint8_t* ClassWindowReader::ReadBytes(const Window& window) { return Read(window, GDT_Byte, bytes_); }

const double* ClassWindowReader::ReadDoubles(const Window& window) { return Read(window, GDT_Float64, doubles_); }

}  // namespace quaro::host::gdal
