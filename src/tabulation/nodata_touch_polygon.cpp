#include "tabulation/nodata_touch_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tabulation/nodata_touch_edges.h"

namespace quaro::tabulation {

void NoDataRuns::Start(const Window& window) {
  window_ = window;
  if (rows_.size() < static_cast<std::size_t>(window.rows)) rows_.resize(static_cast<std::size_t>(window.rows));
  for (std::size_t r = 0; r < static_cast<std::size_t>(window.rows); ++r) rows_[r].clear();
  any_ = false;
}

void NoDataRuns::AddRun(int row, int from, int to) {
  auto& runs = rows_[static_cast<std::size_t>(row)];
  if (!runs.empty() && runs.back().second == from)
    runs.back().second = to;
  else
    runs.emplace_back(from, to);
  any_ = true;
}

void NoDataRuns::AddBytes(int row, int column0, const std::uint8_t* cells, int count, std::uint8_t noData) {
  const std::uint8_t* end = cells + count;
  for (const std::uint8_t* at = cells; at < end;) {
    const auto* hit = static_cast<const std::uint8_t*>(std::memchr(at, noData, static_cast<std::size_t>(end - at)));
    if (!hit) return;
    const std::uint8_t* last = hit + 1;
    while (last < end && *last == noData) ++last;
    AddRun(row, column0 + static_cast<int>(hit - cells), column0 + static_cast<int>(last - cells));
    at = last;
  }
}

bool NoDataRuns::AnyIn(int row, int from, int to) const {
  if (from >= to) return false;
  const auto& runs = rows_[static_cast<std::size_t>(row)];
  if (runs.empty()) return false;
  // The first run ending after from.
  auto it = std::upper_bound(runs.begin(), runs.end(), from,
                             [](int column, const std::pair<int, int>& run) { return column < run.second; });
  return it != runs.end() && it->first < to;
}

bool PolygonTouchesNoData(const ZonePolygons& zones, std::size_t index, const PixelPolygon& pixels,
                          const NoDataRuns& noData, bool insideClear, TouchScratch& scratch) {
  const Window& window = noData.GetWindow();
  const ZonePolygon& polygon = zones.polygons[index];
  // Nothing within a cell of the envelope: nothing to meet.
  {
    const int top = std::max(window.row0, static_cast<int>(std::max(-1.0e9, std::floor(polygon.minY))) - 1);
    const int bottom = std::min(window.row0 + window.rows - 1, static_cast<int>(std::min(1.0e9, std::floor(polygon.maxY))) + 1);
    const int left = static_cast<int>(std::max(-1.0e9, std::floor(polygon.minX))) - 1 - window.column0;
    const int right = static_cast<int>(std::min(1.0e9, std::floor(polygon.maxX))) + 2 - window.column0;
    bool near = false;
    for (int row = top; row <= bottom && !near; ++row)
      near = noData.AnyIn(row - window.row0, std::max(0, left), std::min(window.columns, right));
    if (!near) return false;
  }
  if (!insideClear) {
    // Cells whose centre lies inside.
    scratch.burner.CollectSpans(pixels, window, 1, scratch.spans);
    bool inside = false;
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
