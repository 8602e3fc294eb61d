// One polygon against one window's no-data cells: whether it, closed, meets the closed square of one of them.
//
// The window's no-data cells are kept as runs along each row, gathered
// while the cells are decoded, so that a window costs memory by its
// no-data runs only and a span or a cell is answered by a short search.
// Cells whose centre the polygon holds are found by its scanlines; cells
// its border passes through or touches by the exact edge tests.

#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tabulation/scanline_burner.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

class NoDataRuns {
 public:
  void Start(const Window& window);
  const Window& GetWindow() const { return window_; }
  // Cells [from, to) of a window row hold no data; runs of a row are added
  // from west to east.
  void AddRun(int row, int from, int to);
  // The cells of a row piece that equal the byte (a tile's row).
  void AddBytes(int row, int column0, const std::uint8_t* cells, int count, std::uint8_t noData);
  // The same for a tile: rows of columns cells, row r at cells + r * stride.
  void AddTile(int row0, int column0, const std::uint8_t* cells, int rows, int columns, std::size_t stride,
               std::uint8_t noData);
  bool Any() const { return any_; }
  bool RowHasAny(int row) const { return !rows_[static_cast<std::size_t>(row)].empty(); }
  // Window-relative row and columns [from, to).
  bool AnyIn(int row, int from, int to) const;
  // Whether rows [top, bottom] and columns [left, right) may hold a run:
  // they meet the box around all of them.
  bool BoxMeets(int top, int bottom, int left, int right) const {
    return any_ && top <= bottom_ && bottom >= top_ && left < right_ && right > left_;
  }

 private:
  Window window_;
  std::vector<std::vector<std::pair<int, int>>> rows_;  // per row, [from, to) ascending
  bool any_ = false;
  int top_ = 0, bottom_ = -1, left_ = 0, right_ = 0;   // the box around every run
};

// Whether a no-data cell of the runs' window lies within a cell of the
// polygon's envelope; if none does, the polygon touches none there.
bool NearNoData(const ZonePolygon& polygon, const NoDataRuns& noData);

// Scratch buffers of one thread's tests.
struct TouchScratch {
  ScanlineBurner burner;
  std::vector<std::vector<Span>> spans;
};

// Whether polygon index of the zones (pixels: the same polygon in pixel
// coordinates) meets a no-data cell of the runs' window. insideClear: its
// cells whose centre it holds are known to hold data.
bool PolygonTouchesNoData(const ZonePolygons& zones, std::size_t index, const PixelPolygon& pixels,
                          const NoDataRuns& noData, bool insideClear, TouchScratch& scratch);

}  // namespace quaro::tabulation
