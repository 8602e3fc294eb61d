#include "tabulation/cell_coverage.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

// Below this a boundary cell's area is rounding noise of its pieces (their
// terms are cell-sized, window-local numbers), not area.
constexpr double kNoArea = 1e-12;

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

// Cells [from, to) between boundary pieces, all holding the heights east
// of them: whole or empty, or (a horizontal edge crossing them) each the
// same part of a cell.
void Between(int from, int to, double fraction, Slot slot, std::vector<Span>& spans, std::vector<PartialCell>& cells) {
  if (from >= to || fraction <= kNoArea) return;
  if (fraction >= 1 - kNoArea) {
    spans.push_back({from, to, slot});
    return;
  }
  for (int column = from; column < to; ++column) cells.push_back({column, slot, fraction});
}

}  // namespace

void CellCoverage::AddBandPart(int row, double xs, double ys, double xe, double ye, double sign,
                               const Window& window) {
  std::vector<Piece>& pieces = pieces_[static_cast<std::size_t>(row)];
  if (pieces.empty()) touched_.push_back(row);
  const int width = window.columns;
  auto add = [&](int column, double x0, double y0, double x1, double y1) {
    if (column < 0) return;  // west of the window: no cell of it lies west of the piece
    const double height = sign * (y1 - y0);
    if (height == 0) return;
    if (column >= width) {
      pieces.push_back({width, 0, height});
      return;
    }
    pieces.push_back({column, height * (0.5 * (x0 + x1) - column), height});
  };
  const double cs = std::floor(xs), ce = std::floor(xe);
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

void CellCoverage::Collect(const PixelPolygon& polygon, const Window& window, Slot slot,
                           std::vector<std::vector<Span>>& full, std::vector<std::vector<PartialCell>>& partial) {
  const std::size_t rows = static_cast<std::size_t>(window.rows);
  if (pieces_.size() < rows) pieces_.resize(rows);
  if (full.size() < rows) full.resize(rows);
  if (partial.size() < rows) partial.resize(rows);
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
      const double top = std::max(std::floor(std::min(a.y, b.y)), static_cast<double>(window.row0));
      const double bottom = std::min(std::ceil(std::max(a.y, b.y)), rowEnd);
      const double ax = a.x - window.column0, bx = b.x - window.column0;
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

  // East to west along each row: a cell holds its own pieces' areas and the
  // heights of every piece east of it.
  for (int row : touched_) {
    std::vector<Piece>& pieces = pieces_[static_cast<std::size_t>(row)];
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.column > b.column; });
    std::vector<Span>& spans = full[static_cast<std::size_t>(row)];
    std::vector<PartialCell>& cells = partial[static_cast<std::size_t>(row)];
    double east = 0;  // the heights east of the current column
    int previous = window.columns;
    for (std::size_t i = 0; i < pieces.size();) {
      const int column = pieces[i].column;
      double area = 0, height = 0;
      for (; i < pieces.size() && pieces[i].column == column; ++i) {
        area += pieces[i].area;
        height += pieces[i].height;
      }
      if (column < window.columns) {
        Between(column + 1, previous, east, slot, spans, cells);
        const double fraction = area + east;
        if (fraction > kNoArea) cells.push_back({column, slot, std::min(fraction, 1.0)});
        previous = column;
      }
      east += height;
    }
    Between(0, previous, east, slot, spans, cells);
    pieces.clear();
  }
  touched_.clear();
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
