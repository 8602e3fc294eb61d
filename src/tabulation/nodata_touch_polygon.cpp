/*
 * Gathers a window's no-data cells as column runs per row, then tests polygons against them,
 * cheapest test first. Start must come before runs are added, and a row's runs must arrive west to
 * east, since AnyIn searches them by order. A polygon whose envelope is near no run is dropped;
 * otherwise its interior spans are looked up, then its edges. Runs count rows and columns from the
 * window's corner, the edge walk from the grid's.
 */
#include "tabulation/nodata_touch_polygon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "tabulation/nodata_touch_edges.h"

namespace quaro::tabulation {

// Row lists keep their memory between windows, so lists past window.rows may hold runs of an
// earlier window and must not be read. The box starts inverted, so that the first run sets all
// four sides through min and max.
void NoDataRuns::Start(const Window& window) {
  window_ = window;
  if (rows_.size() < static_cast<std::size_t>(window.rows)) rows_.resize(static_cast<std::size_t>(window.rows));
  for (std::size_t r = 0; r < static_cast<std::size_t>(window.rows); ++r) rows_[r].clear();
  any_ = false;
  top_ = window.rows;
  bottom_ = -1;
  left_ = window.columns;
  right_ = 0;
}

void NoDataRuns::AddRun(int row, int from, int to) {
  auto& runs = rows_[static_cast<std::size_t>(row)];
  // A run that starts where the last one ended extends it: [3, 4) then [4, 5) becomes [3, 5).
  if (!runs.empty() && runs.back().second == from)
    runs.back().second = to;
  else
    runs.emplace_back(from, to);
  any_ = true;
  top_ = std::min(top_, row);
  bottom_ = std::max(bottom_, row);
  left_ = std::min(left_, from);
  right_ = std::max(right_, to);
}

namespace {

// The first of [at, end) that is not the byte, eight at a time where the
// first byte in memory is a word's lowest.
const std::uint8_t* RunEnd(const std::uint8_t* at, const std::uint8_t* end, std::uint8_t byte) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101ULL * byte;
    for (; at + 8 <= end; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      // The lowest set bit of the difference lies in the first byte that differs: bit 17 gives 17
      // / 8, byte 2.
      if (const std::uint64_t differ = word ^ pattern) return at + std::countr_zero(differ) / 8;
    }
  }
  while (at < end && *at == byte) ++at;
  return at;
}

}  // namespace

void NoDataRuns::AddBytes(int row, int column0, const std::uint8_t* cells, int count, std::uint8_t noData) {
  const std::uint8_t* end = cells + count;
  for (const std::uint8_t* at = cells; at < end;) {
    const auto* hit = static_cast<const std::uint8_t*>(std::memchr(at, noData, static_cast<std::size_t>(end - at)));
    if (!hit) return;
    const std::uint8_t* last = RunEnd(hit + 1, end, noData);
    AddRun(row, column0 + static_cast<int>(hit - cells), column0 + static_cast<int>(last - cells));
    at = last;
  }
}

void NoDataRuns::AddTile(int row0, int column0, const std::uint8_t* cells, int rows, int columns, std::size_t stride,
                         std::uint8_t noData) {
  if (stride != static_cast<std::size_t>(columns)) {
    for (int r = 0; r < rows; ++r) AddBytes(row0 + r, column0, cells + r * stride, columns, noData);
    return;
  }
  // Rows follow each other: one search over the tile finds the first row
  // that holds the byte, most tiles hold none.
  const std::size_t size = static_cast<std::size_t>(rows) * stride;
  // AddBytes scans the whole row of a hit, so the search resumes at the next row: with a stride of
  // 256, a hit at 600 is in row 2 and the search goes on at 768.
  for (std::size_t at = 0; at < size;) {
    const auto* hit = static_cast<const std::uint8_t*>(std::memchr(cells + at, noData, size - at));
    if (!hit) return;
    const int r = static_cast<int>(static_cast<std::size_t>(hit - cells) / stride);
    AddBytes(row0 + r, column0, cells + r * stride, columns, noData);
    at = static_cast<std::size_t>(r + 1) * stride;
  }
}

bool NoDataRuns::AnyIn(int row, int from, int to) const {
  if (from >= to) return false;
  const auto& runs = rows_[static_cast<std::size_t>(row)];
  if (runs.empty()) return false;
  // The first run ending after from.
  auto it = std::upper_bound(runs.begin(), runs.end(), from,
                             [](int column, const std::pair<int, int>& run) { return column < run.second; });
  // With runs [2, 5) and [9, 12), asking for [5, 9) finds [9, 12), which starts too late, so the
  // answer is false.
  return it != runs.end() && it->first < to;
}

bool NearNoData(const ZonePolygon& polygon, const NoDataRuns& noData) {
  // The envelope is widened by one cell each way, because a border on a cell's edge also touches
  // the neighbour. With column0 at 0, minX 10.3 and maxX 12.7 give left 9 and right 14; right is
  // exclusive, bottom inclusive.
  const Window& window = noData.GetWindow();
  const int top = std::max(0, static_cast<int>(std::max(-1.0e9, std::floor(static_cast<double>(polygon.minY)))) - 1 -
                                  window.row0);
  const int bottom = std::min(window.rows - 1, static_cast<int>(std::min(1.0e9, std::floor(static_cast<double>(polygon.maxY)))) +
                                                   1 - window.row0);
  const int left = std::max(0, static_cast<int>(std::max(-1.0e9, std::floor(static_cast<double>(polygon.minX)))) - 1 -
                                   window.column0);
  const int right = std::min(window.columns, static_cast<int>(std::min(1.0e9, std::floor(static_cast<double>(polygon.maxX)))) +
                                                 2 - window.column0);
  if (!noData.BoxMeets(top, bottom, left, right)) return false;
  for (int row = top; row <= bottom; ++row)
    if (noData.RowHasAny(row) && noData.AnyIn(row, left, right)) return true;
  return false;
}

bool PolygonTouchesNoData(const ZonePolygons& zones, std::size_t index, const PixelPolygon& pixels,
                          const NoDataRuns& noData, bool insideClear, TouchScratch& scratch) {
  const Window& window = noData.GetWindow();
  if (!NearNoData(zones.polygons[index], noData)) return false;
  if (!insideClear) {
    // Cells whose centre lies inside.
    scratch.burner.CollectSpans(pixels, window, 1, scratch.spans);
    bool inside = false;
    // Rows are emptied even after a hit, so that no span stays in the scratch for the next
    // polygon.
    for (int r = 0; r < window.rows; ++r) {
      auto& row = scratch.spans[static_cast<std::size_t>(r)];
      if (!inside && noData.RowHasAny(r))
        for (const Span& span : row) inside = inside || noData.AnyIn(r, span.from, span.to);
      row.clear();
    }
    if (inside) return true;
  }
  // Cells the border passes through or touches.
  const PixelPoint* world = zones.points.data() + zones.FirstPoint(index);
  const Grid& grid = zones.grid;
  std::size_t from = 0, to = 0;
  // Pixel coordinates only pick candidate cells; the same edge in world coordinates decides,
  // through from and to, which the loop below sets before each walk. The run lookup goes first to
  // spare cells with data the exact test.
  auto meets = [&](int row, int column) {
    return noData.AnyIn(row - window.row0, column - window.column0, column - window.column0 + 1) &&
           SegmentMeetsCell(world[from], world[to], grid, column, row);
  };
  auto rowMayMeet = [&](int row, int first, int last) {
    return noData.AnyIn(row - window.row0, first - window.column0, last + 1 - window.column0);
  };
  std::uint32_t ringStart = 0;
  for (std::uint32_t ringEnd : pixels.ringEnds) {
    for (std::uint32_t i = ringStart; i < ringEnd; ++i) {
      // The ring's first point pairs with its last, which closes the ring.
      from = i == ringStart ? ringEnd - 1 : i - 1;
      to = i;
      if (VisitCellsNearSegment(pixels.points[from], pixels.points[to], window.row0, window.row0 + window.rows,
                                window.column0, window.column0 + window.columns, meets, rowMayMeet))
        return true;
    }
    ringStart = ringEnd;
  }
  return false;
}

}  // namespace quaro::tabulation
