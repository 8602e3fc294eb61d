/*
 * Chooses a window size from the raster's block layout, cuts the grid into windows of that size in
 * row-major order, and lists for each window the polygons whose widened envelopes reach it.
 */
#include "tabulation/window_plan.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

constexpr int kTargetRows = 1024;
constexpr int kTargetColumns = 1024;
constexpr std::int64_t kTargetStripCells = 1 << 19;

// The range of window indices [first, last] that cells [lo, hi] of one axis fall in.
bool WindowRange(double lo, double hi, int cells, int windowCells, int& first, int& last) {
  double from = std::floor(lo), to = std::floor(hi);
  // Tested as doubles, before any cast, so that NaN and values beyond int's range never reach
  // static_cast.
  if (!(to >= 0) || !(from < cells)) return false;
  int a = from < 0 ? 0 : static_cast<int>(from);
  int b = to >= cells ? cells - 1 : static_cast<int>(to);
  first = a / windowCells;
  last = b / windowCells;
  return true;
}

}  // namespace

WindowSize WindowSizeForBlocks(int blockWidth, int blockHeight, int gridColumns) {
  blockWidth = std::max(1, blockWidth);
  blockHeight = std::max(1, blockHeight);
  if (blockWidth >= gridColumns) {
    std::int64_t rows = kTargetStripCells / std::max(1, gridColumns);
    // Whole blocks, at least one: 10000 columns allow 52 rows, which 16-row strips turn into 3 *
    // 16 = 48.
    rows = std::max<std::int64_t>(1, rows / blockHeight) * blockHeight;
    return {static_cast<int>(std::min<std::int64_t>(rows, 1 << 20)), gridColumns};
  }
  int rows = std::max(1, kTargetRows / blockHeight) * blockHeight;
  int columns = std::max(1, kTargetColumns / blockWidth) * blockWidth;
  return {rows, std::min(columns, gridColumns)};
}

WindowSize WindowSizeForValues(WindowSize size, int blockHeight) {
  blockHeight = std::max(1, blockHeight);
  // 1024 rows of 256-row blocks become 256; with 512-row blocks the quarter holds no whole block,
  // so one block, 512 rows, is taken. The size is never raised.
  const int rows = std::max(1, size.rows / 4 / blockHeight) * blockHeight;
  if (rows < size.rows) size.rows = rows;
  return size;
}

WindowPlan::WindowPlan(const ZonePolygons& zones, WindowSize size) {
  const Grid& grid = zones.grid;
  if (grid.columns <= 0 || grid.rows <= 0) return;
  size.rows = std::max(1, std::min(size.rows, grid.rows));
  size.columns = std::max(1, std::min(size.columns, grid.columns));
  // Rounded up, so the last window may be smaller: 2500 rows at 1024 give 3 windows, the last of
  // 452 rows.
  const int windowRows = (grid.rows + size.rows - 1) / size.rows;
  const int windowColumns = (grid.columns + size.columns - 1) / size.columns;
  windows_.reserve(static_cast<std::size_t>(windowRows) * windowColumns);
  for (int wr = 0; wr < windowRows; ++wr)
    for (int wc = 0; wc < windowColumns; ++wc) {
      Window window{wr * size.rows, wc * size.columns, 0, 0};
      window.rows = std::min(size.rows, grid.rows - window.row0);
      window.columns = std::min(size.columns, grid.columns - window.column0);
      windows_.push_back(window);
    }
  buckets_.resize(windows_.size());

  for (std::uint32_t index = 0; index < zones.polygons.size(); ++index) {
    const ZonePolygon& polygon = zones.polygons[index];
    // A cell takes part when its centre can lie inside: widen by half a cell.
    int r0, r1, c0, c1;
    // The widening may add a window too many but misses none: minY = 1024.3 becomes 1023.8 and
    // also reaches the window ending at row 1023.
    if (!WindowRange(polygon.minY - 0.5, polygon.maxY + 0.5, grid.rows, size.rows, r0, r1)) continue;
    if (!WindowRange(polygon.minX - 0.5, polygon.maxX + 0.5, grid.columns, size.columns, c0, c1)) continue;
    for (int wr = r0; wr <= r1; ++wr)
      for (int wc = c0; wc <= c1; ++wc) buckets_[static_cast<std::size_t>(wr) * windowColumns + wc].push_back(index);
  }
}

}  // namespace quaro::tabulation
