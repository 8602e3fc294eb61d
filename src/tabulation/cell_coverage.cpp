#include "tabulation/cell_coverage.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

// floor and ceil by truncation (std::floor is a call on plain x86-64),
// exact for any coordinate a grid can hold.
double FloorOf(double v) {
  if (!(std::fabs(v) < 4.0e15)) return std::floor(v);
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1 : t;
}
double CeilOf(double v) {
  if (!(std::fabs(v) < 4.0e15)) return std::ceil(v);
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t < v ? t + 1 : t;
}

// Twice the ring's signed area by the boundary integral of x dy, taken
// from its first point to keep the terms small.
double RingArea(const PixelPoint* points, std::size_t count) {
  double sum = 0;
  const double x0 = points[0].x;
  for (std::size_t i = 0; i < count; ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[i + 1 == count ? 0 : i + 1];
    sum += ((a.x - x0) + (b.x - x0)) * (b.y - a.y);
  }
  return sum;
}

}  // namespace

void CellCoverage::AddHeight(int row, double height, const Window& window) {
  if (height == 0) return;
  Push(row, {window.columns, 0, height});
}

void CellCoverage::Grow() {
  const std::size_t capacity = capacity_ * 2;
  std::vector<Piece> grown(counts_.size() * capacity);
  for (int row : touched_)
    std::copy_n(flat_.begin() + static_cast<std::ptrdiff_t>(row * capacity_), counts_[static_cast<std::size_t>(row)],
                grown.begin() + static_cast<std::ptrdiff_t>(row * capacity));
  flat_ = std::move(grown);
  capacity_ = capacity;
}

void CellCoverage::AddBandPart(int row, double xs, double ys, double xe, double ye, double sign,
                               const Window& window) {
  const int width = window.columns;
  auto add = [&](int column, double x0, double y0, double x1, double y1) {
    if (column < 0) return;  // west of the window: no cell of it lies west of the piece
    const double height = sign * (y1 - y0);
    if (height == 0) return;
    if (column >= width) {
      Push(row, {width, 0, height});
      return;
    }
    Push(row, {column, height * (0.5 * (x0 + x1) - column), height});
  };
  const double cs = FloorOf(xs), ce = FloorOf(xe);
  if (cs == ce) {
    add(static_cast<int>(std::clamp(cs, -1.0, static_cast<double>(width))), xs, ys, xe, ye);
    return;
  }
  const double slope = (ye - ys) / (xe - xs);
  double px = xs, py = ys;
  if (xe > xs) {
    // Lines cs + 1 .. ce, each ending the piece of the column west of it;
    // only those that bound a window column matter, the rest fold into one piece.
    const double first = std::max(cs + 1, -1.0), last = std::min(ce, static_cast<double>(width));
    for (double k = first; k <= last; ++k) {
      const double y = k == xe ? ye : ys + (k - xs) * slope;
      add(static_cast<int>(k) - 1, px, py, k, y);
      px = k;
      py = y;
    }
    add(static_cast<int>(std::clamp(ce, -1.0, static_cast<double>(width))), px, py, xe, ye);
  } else {
    const double first = std::min(cs, static_cast<double>(width)), last = std::max(ce + 1, 0.0);
    for (double k = first; k >= last; --k) {
      const double y = k == xe ? ye : ys + (k - xs) * slope;
      add(static_cast<int>(std::clamp(k, -1.0, static_cast<double>(width))), px, py, k, y);
      px = k;
      py = y;
    }
    add(static_cast<int>(std::clamp(ce, -1.0, static_cast<double>(width))), px, py, xe, ye);
  }
}

void CellCoverage::CutEdges(const PixelPolygon& polygon, const Window& window) {
  const std::size_t rows = static_cast<std::size_t>(window.rows);
  if (counts_.size() < rows) {
    counts_.assign(rows, 0);
    flat_.assign(rows * capacity_, Piece{});
  }
  const double rowEnd = window.row0 + window.rows;

  std::uint32_t ringStart = 0;
  for (std::size_t ring = 0; ring < polygon.ringEnds.size(); ++ring) {
    const std::uint32_t ringEnd = polygon.ringEnds[ring];
    const PixelPoint* points = polygon.points.data() + ringStart;
    const std::size_t count = ringEnd - ringStart;
    ringStart = ringEnd;
    const double area = count >= 3 ? RingArea(points, count) : 0;
    if (area == 0) continue;
    // The outer ring adds its area, a hole takes its own away.
    const double sign = (ring == 0) == (area > 0) ? 1.0 : -1.0;
    for (std::size_t i = 0; i < count; ++i) {
      const PixelPoint& a = points[i == 0 ? count - 1 : i - 1];
      const PixelPoint& b = points[i];
      if (a.y == b.y) continue;  // a horizontal edge adds nothing to any cell
      const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
      if (high <= window.row0 || low >= rowEnd) continue;
      const double ax = a.x - window.column0, bx = b.x - window.column0;
      if (ax <= 0 && bx <= 0) continue;  // west of the window: no window cell lies west of it
      const double top = std::max(FloorOf(low), static_cast<double>(window.row0));
      const double bottom = std::min(CeilOf(high), rowEnd);
      if (ax >= window.columns && bx >= window.columns) {  // east of it: its height for every cell
        for (double r = top; r < bottom; ++r) {
          const double ys = std::clamp(a.y, r, r + 1), ye = std::clamp(b.y, r, r + 1);
          AddHeight(static_cast<int>(r) - window.row0, sign * (ye - ys), window);
        }
        continue;
      }
      const double slope = (b.x - a.x) / (b.y - a.y);
      for (double r = top; r < bottom; ++r) {
        const double ys = std::clamp(a.y, r, r + 1), ye = std::clamp(b.y, r, r + 1);
        if (ys == ye) continue;
        const double xs = ys == a.y ? ax : ax + (ys - a.y) * slope;
        const double xe = ye == b.y ? bx : ax + (ye - a.y) * slope;
        AddBandPart(static_cast<int>(r) - window.row0, xs, ys, xe, ye, sign, window);
      }
    }
  }

}

void CellCoverage::Collect(const PixelPolygon& polygon, const Window& window, Slot slot,
                           std::vector<std::vector<Span>>& full, std::vector<std::vector<PartialCell>>& partial) {
  const std::size_t rows = static_cast<std::size_t>(window.rows);
  if (full.size() < rows) full.resize(rows);
  if (partial.size() < rows) partial.resize(rows);
  Cover(
      polygon, window, [&](int row, int from, int to) { full[static_cast<std::size_t>(row)].push_back({from, to, slot}); },
      [&](int row, int column, double fraction) {
        partial[static_cast<std::size_t>(row)].push_back({column, slot, fraction});
      });
}

void CellCoverage::SortEastFirst(Piece* pieces, std::size_t count) {
  auto eastFirst = [](const Piece& a, const Piece& b) { return a.column > b.column; };
  if (count > 16) {
    std::sort(pieces, pieces + count, eastFirst);
    return;
  }
  // A row mostly holds a few pieces: sorted in place.
  for (std::size_t i = 1; i < count; ++i)
    for (std::size_t j = i; j > 0 && eastFirst(pieces[j], pieces[j - 1]); --j) std::swap(pieces[j - 1], pieces[j]);
}

std::vector<double> CoverageFractions(const PixelPolygon& polygon, const Window& window) {
  std::vector<std::vector<Span>> full;
  std::vector<std::vector<PartialCell>> partial;
  CellCoverage coverage;
  coverage.Collect(polygon, window, 1, full, partial);
  std::vector<double> fractions(static_cast<std::size_t>(window.CellCount()), 0.0);
  for (std::size_t row = 0; row < full.size(); ++row) {
    double* line = fractions.data() + row * static_cast<std::size_t>(window.columns);
    for (const Span& span : full[row])
      for (int c = span.from; c < span.to; ++c) line[c] += 1;
    for (const PartialCell& cell : partial[row]) line[cell.column] += cell.fraction;
  }
  return fractions;
}

}  // namespace quaro::tabulation
