/*
 * Supplies the tabulation tests with polygons, with class cells read from memory, and with the
 * area a polygon covers of one cell, found by clipping. Rings come in closed; for zones, those in
 * pixel coordinates are turned into world coordinates, checked, and then added just as world rings
 * are. Readers opened from one raster share its cells unchanged but fill buffers of their own, so
 * one does not disturb another.
 */
#include "tabulation_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace quaro::test {
namespace {

using tabulation::ByteTile;
using tabulation::PixelPoint;
using tabulation::Window;

// A returned pointer holds until the next read of the same kind, which resizes and refills the
// same buffer.
class MemoryClassCells final : public tabulation::ClassCells {
 public:
  explicit MemoryClassCells(std::shared_ptr<const MemoryRaster> raster) : raster_(std::move(raster)) {}

  bool HoldsBytes() const override { return raster_->bytes; }

  const std::uint8_t* ReadBytes(const Window& window) override {
    RequireBytes();
    bytes_.resize(static_cast<std::size_t>(window.CellCount()));
    for (int r = 0; r < window.rows; ++r)
      for (int c = 0; c < window.columns; ++c)
        bytes_[static_cast<std::size_t>(r) * window.columns + c] = static_cast<std::uint8_t>(Cell(window, r, c));
    return bytes_.data();
  }

  // One tile per block the window meets, each in a buffer of its own whose
  // rows are longer than the tile's, as a block's are.
  void ReadByteTiles(const Window& window, const std::function<void(const ByteTile&)>& use) override {
    RequireBytes();
    const int bw = raster_->blockWidth, bh = raster_->blockHeight;
    for (int y = window.row0 / bh * bh; y < window.row0 + window.rows; y += bh)
      for (int x = window.column0 / bw * bw; x < window.column0 + window.columns; x += bw) {
        // Positions are relative to the window, and a block is cut to the part inside it. For
        // blocks 4 wide and a window of columns 2 to 6, the block at x = 0 gives column0 0 and 2
        // columns, the one at x = 4 column0 2 and 3 columns.
        const int row0 = std::max(y, window.row0) - window.row0;
        const int column0 = std::max(x, window.column0) - window.column0;
        const int rows = std::min(y + bh, window.row0 + window.rows) - window.row0 - row0;
        const int columns = std::min(x + bw, window.column0 + window.columns) - window.column0 - column0;
        const std::size_t stride = static_cast<std::size_t>(columns) + 3;
        // The three spare bytes of each row keep 0xEE, so a caller that steps by columns instead
        // of stride picks up filler as classes.
        tile_.assign(stride * static_cast<std::size_t>(rows), 0xEE);
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c)
            tile_[r * stride + c] = static_cast<std::uint8_t>(Cell(window, row0 + r, column0 + c));
        // The next block refills tile_, so the callback must finish with the data before it
        // returns.
        use({row0, column0, rows, columns, tile_.data(), stride});
      }
  }

  const double* ReadDoubles(const Window& window) override {
    doubles_.resize(static_cast<std::size_t>(window.CellCount()));
    for (int r = 0; r < window.rows; ++r)
      for (int c = 0; c < window.columns; ++c)
        doubles_[static_cast<std::size_t>(r) * window.columns + c] = Cell(window, r, c);
    return doubles_.data();
  }

 private:
  double Cell(const Window& window, int r, int c) const {
    const int row = window.row0 + r, column = window.column0 + c;
    // Columns are checked apart from rows because the flat index would hide the slip: on a grid 8
    // wide, column 8 of row 0 is also column 0 of row 1.
    if (row < 0 || column < 0 || row >= raster_->grid.rows || column >= raster_->grid.columns)
      throw std::logic_error("a read past the grid");
    return raster_->cells[static_cast<std::size_t>(row) * raster_->grid.columns + column];
  }
  void RequireBytes() const {
    if (!raster_->bytes) throw std::logic_error("bytes read from cells that are not bytes");
  }

  std::shared_ptr<const MemoryRaster> raster_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> tile_;
  std::vector<double> doubles_;
};

}  // namespace

Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

tabulation::PixelPolygon MakePixelPolygon(const std::vector<Ring>& rings) {
  tabulation::PixelPolygon polygon;
  for (const Ring& ring : rings) polygon.AddRing(ring.data(), ring.size());
  return polygon;
}

void AddWorldPolygon(tabulation::ZonePolygons& zones, std::uint32_t zone, const std::vector<Ring>& rings) {
  zones.BeginPolygon(zone);
  for (const Ring& ring : rings) {
    std::vector<double> xs, ys;
    for (const tabulation::PixelPoint& point : ring) {
      xs.push_back(point.x);
      ys.push_back(point.y);
    }
    zones.AddRing(xs.data(), ys.data(), ring.size());
  }
  zones.EndPolygon();
}

void AddPolygon(tabulation::ZonePolygons& zones, std::uint32_t zone, const std::vector<Ring>& rings) {
  const tabulation::Grid& grid = zones.grid;
  const tabulation::PixelTransform toPixels(grid);
  // All rings are converted before the zones are touched, so a throw leaves no half-added polygon.
  std::vector<Ring> world;
  for (const Ring& ring : rings) {
    Ring& out = world.emplace_back();
    for (const tabulation::PixelPoint& p : ring) {
      // Pixel y runs down and world y up: with originY 6 and cell height 1, pixel y 2 becomes
      // world y 4.
      const tabulation::PixelPoint w{grid.originX + p.x * grid.cellWidth, grid.originY - p.y * grid.cellHeight};
      const tabulation::PixelPoint back = toPixels(w);
      // Compared exactly, since a rounding error could push an edge across a cell centre.
      if (back.x != p.x || back.y != p.y) throw std::logic_error("pixel coordinates that the grid does not keep");
      out.push_back(w);
    }
  }
  AddWorldPolygon(zones, zone, world);
}

tabulation::ClassCellsOpener MemoryCells(std::shared_ptr<const MemoryRaster> raster) {
  return [raster]() -> std::unique_ptr<tabulation::ClassCells> { return std::make_unique<MemoryClassCells>(raster); };
}

namespace {

// The part of the ring on the kept side of one line: inside(p) >= 0.
template <class Side, class Cut>
Ring ClipBy(const Ring& ring, Side side, Cut cut) {
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const PixelPoint a = ring[i], b = ring[(i + 1) % ring.size()];
    const bool ina = side(a) >= 0, inb = side(b) >= 0;
    if (ina) out.push_back(a);
    if (ina != inb) out.push_back(cut(a, b));
  }
  return out;
}

double ShoelaceArea(const Ring& ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const PixelPoint a = ring[i], b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

// The area of the ring (open: no repeated point) inside [x0, x0+1] x [y0, y0+1].
double ClippedArea(Ring ring, double x0, double y0) {
  // The cut runs only for an edge whose ends lie on different sides of the line, so b.x differs
  // from a.x and the division is never by zero.
  auto atX = [](double x) {
    return [x](PixelPoint a, PixelPoint b) { return PixelPoint{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](PixelPoint a, PixelPoint b) { return PixelPoint{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
  };
  // Each cut works on what the last one left. A concave ring may come out with edges doubled along
  // the border, which add no area.
  ring = ClipBy(ring, [&](PixelPoint p) { return p.x - x0; }, atX(x0));
  ring = ClipBy(ring, [&](PixelPoint p) { return x0 + 1 - p.x; }, atX(x0 + 1));
  ring = ClipBy(ring, [&](PixelPoint p) { return p.y - y0; }, atY(y0));
  ring = ClipBy(ring, [&](PixelPoint p) { return y0 + 1 - p.y; }, atY(y0 + 1));
  return ring.size() < 3 ? 0 : std::fabs(ShoelaceArea(ring));
}

}  // namespace

double ClippedCellArea(const std::vector<Ring>& rings, int column, int row) {
  double area = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    Ring open(rings[k].begin(), rings[k].end() - 1);
    // Holes are taken off, which holds only if they lie inside the shell and apart: a full cell
    // with a hole over a quarter of it gives 1 - 0.25 = 0.75.
    area += (k == 0 ? 1 : -1) * ClippedArea(open, column, row);
  }
  return area;
}


}  // namespace quaro::test
