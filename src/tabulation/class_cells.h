// The class cells: how the tabulation reads a class raster, window by window, on each thread.
//
// A reader belongs to one thread (a dataset handle of its own and its
// buffers); a pass opens one per worker on the worker's thread. What a
// read returns stays valid until the reader's next read.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {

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

class ClassCells {
 public:
  virtual ~ClassCells() = default;

  // Whether the cells are bytes; only then may they be read as bytes.
  virtual bool HoldsBytes() const = 0;
  // The window's cells, row-major, as bytes.
  virtual const std::uint8_t* ReadBytes(const Window& window) = 0;
  // The window's cells as bytes, handed to use piece by piece (block by
  // block where the source allows, else at once) and covering the window.
  virtual void ReadByteTiles(const Window& window, const std::function<void(const ByteTile&)>& use) = 0;
  // The window's cells, row-major, as doubles (any cell type).
  virtual const double* ReadDoubles(const Window& window) = 0;
};

// Opens a reader of the class raster for the calling thread.
using ClassCellsOpener = std::function<std::unique_ptr<ClassCells>()>;

}  // namespace quaro::tabulation
