// The scanline burner: polygons filled into a window of cells by the cell-centre rule.
//
// A cell is burned when the scanline through its centre has an odd number of
// polygon edges to its left. An edge crosses a scanline y when y0 <= y < y1
// for its ends y0 < y1 (y grows southwards); a span between crossings a and
// b takes the cells whose centres lie in (a, b]. A horizontal edge lying on
// a scanline burns its own cells too, unless it is on its ring's northmost
// line. These are the rules by which gdal_rasterize burns polygons in its
// default mode, centres exactly on edges included (checked against it).

#pragma once

#include <cstdint>
#include <vector>

#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

// What a window cell holds: 0 for no polygon, else the number of the
// window's zone (a slot). Two bytes a cell keep windows small in cache. A
// window of more than one cell holds at most kWindowSlots zones, which
// keeps a thread's counting table within 2 MiB (windows with more are cut);
// a single cell takes up to kMaxSlots.
using Slot = std::uint16_t;
inline constexpr std::size_t kMaxSlots = 2048;
inline constexpr std::size_t kWindowSlots = 512;

// A rectangle of cells of the zone grid.
struct Window {
  int row0 = 0;
  int column0 = 0;
  int rows = 0;
  int columns = 0;
  std::int64_t CellCount() const { return static_cast<std::int64_t>(rows) * columns; }
};

// Cells [from, to) of a window row (columns counted from the window's left).
struct Span {
  int from;
  int to;
  Slot slot;
  // Burned by a horizontal edge on the cells' centre line: their centres
  // lie on the polygon's border, which a neighbour may share.
  bool border = false;
};

class ScanlineBurner {
 public:
  // Writes value into window cells (row-major, window.columns per row)
  // whose centres the polygon contains.
  void Burn(const PixelPolygon& polygon, const Window& window, Slot value, Slot* cells);
  // The same cells as spans, appended to each window row's list.
  void CollectSpans(const PixelPolygon& polygon, const Window& window, Slot value, std::vector<std::vector<Span>>& rows);

 private:
  template <class Emit>
  void Scan(const PixelPolygon& polygon, const Window& window, Emit& emit);

  void Grow(int rows);

  // Per window row, the crossings so far: capacity_ places a row.
  std::size_t capacity_ = 8;
  std::vector<double> crossings_;
  std::vector<std::size_t> counts_;
};

}  // namespace quaro::tabulation
