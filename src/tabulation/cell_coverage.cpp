#include "tabulation/cell_coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
// from its first point to keep the terms small, and the ring's envelope
// grown by its points on the way.
double RingArea(const PixelPoint* points, std::size_t count, double envelope[4]) {
  double sum = 0;
  const double x0 = points[0].x;
  for (std::size_t i = 0; i < count; ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[i + 1 == count ? 0 : i + 1];
    sum += ((a.x - x0) + (b.x - x0)) * (b.y - a.y);
    envelope[0] = std::min(envelope[0], a.x);
    envelope[1] = std::min(envelope[1], a.y);
    envelope[2] = std::max(envelope[2], a.x);
    envelope[3] = std::max(envelope[3], a.y);
  }
  return sum;
}

int ClampToInt(double v, int low, int high) { return static_cast<int>(std::clamp(v, double(low), double(high))); }

// Selects that compile to minsd and maxsd, not to branches: the
// cutting's comparisons follow the polygon's shape, which no branch
// predictor guesses.
double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }

// floor for the cutting, held within +-4e15 first so that any value
// converts: exact there, and far beyond any window outside it (NaN goes
// far east).
double FloorNear(double v) {
  const double held = v < 4.0e15 ? (v > -4.0e15 ? v : -4.0e15) : 4.0e15;
  const double t = static_cast<double>(static_cast<std::int64_t>(held));
  return t > held ? t - 1 : t;
}

}  // namespace

bool CellCoverage::Prepare(const PixelPolygon& polygon, const Window& window) {
  senses_.clear();
  const double none = std::numeric_limits<double>::infinity();
  double envelope[4] = {none, none, -none, -none}, ringEnvelope[4];
  std::uint32_t start = 0;
  for (std::size_t ring = 0; ring < polygon.ringEnds.size(); ++ring) {
    const std::uint32_t end = polygon.ringEnds[ring];
    const std::size_t count = end - start;
    std::copy_n(envelope, 4, ringEnvelope);
    const double area = count >= 3 ? RingArea(polygon.points.data() + start, count, ringEnvelope) : 0;
    start = end;
    // The outer ring adds its area, a hole takes its own away; a ring
    // without area adds nothing, not even to the envelope.
    senses_.push_back(area == 0 ? 0.0 : (ring == 0) == (area > 0) ? 1.0 : -1.0);
    if (area != 0) std::copy_n(ringEnvelope, 4, envelope);
  }
  const double minX = envelope[0], minY = envelope[1], maxX = envelope[2], maxY = envelope[3];
  if (!(minX <= maxX)) return false;
  // Every piece lies in a column from floor(minX) to floor(maxX), give or
  // take a rounding: the scratch spans those within the window, a place
  // for all west of them and a spare one east, so that a piece may write
  // its eastern neighbour.
  west_ = ClampToInt(FloorOf(minX - window.column0), 0, window.columns);
  east_ = ClampToInt(FloorOf(maxX - window.column0) + 1, 0, window.columns);
  top_ = ClampToInt(FloorOf(minY - window.row0), 0, window.rows);
  bottom_ = ClampToInt(CeilOf(maxY - window.row0), 0, window.rows);
  if (west_ >= east_ || top_ >= bottom_) return false;
  stride_ = static_cast<std::size_t>(east_ - west_) + 2;
  words_ = (stride_ + 63) / 64;
  bandRows_ = static_cast<int>(std::clamp<std::size_t>(bandCells_ / stride_, 1, static_cast<std::size_t>(bottom_ - top_)));
  const auto rows = static_cast<std::size_t>(bandRows_);
  if (gathered_.size() < rows * stride_) gathered_.resize(rows * stride_, Gathered{0, 0});
  if (marks_.size() < rows * words_) marks_.resize(rows * words_, 0);
  return true;
}

namespace {

// One edge's part in a row band, from left to right, of signed height and
// height per unit of width (a straight piece's height is its width's share
// of the part's): its pieces, each into its own cell.
template <class Band>
inline void AddBandPart(const Band& band, std::size_t bandRow, double left, double right, double height,
                        double perWidth) {
  auto* cells = band.cells + bandRow * band.stride;
  std::uint64_t* marks = band.marks + bandRow * band.words;
  auto add = [&](std::size_t place, double area, double pieceHeight) {
    cells[place].area += area;
    cells[place].height += pieceHeight;
    marks[place >> 6] |= std::uint64_t{1} << (place & 63);
  };
  // Within the window, and no further west than the column west of the
  // envelope (whose sliver of rounding place 0 takes).
  if (left >= band.near && right < band.east) {
    const int column = static_cast<int>(left);  // the floor: left is no less than 0
    const double first = column;
    if (right <= first + 2) {
      // The common part: one or two columns, without branches; a part
      // within one column adds nothing to its neighbour.
      const double split = Min(right, first + 1), eastWidth = right - split;
      const double eastHeight = perWidth * eastWidth;  // 0 for a part within one column
      const double westHeight = height - eastHeight;
      const auto place = static_cast<std::size_t>(column - band.west + 1);
      cells[place].area += westHeight * (first + 1 - 0.5 * (left + split));
      cells[place].height += westHeight;
      cells[place + 1].area += eastHeight * (first + 2 - 0.5 * (split + right));
      cells[place + 1].height += eastHeight;
      marks[place >> 6] |= std::uint64_t{1} << (place & 63);
      marks[(place + 1) >> 6] |= static_cast<std::uint64_t>(eastWidth > 0) << ((place + 1) & 63);
      return;
    }
  }
  // Any part: what lies west of the envelope adds its height to every
  // cell, what lies east of the window nothing, the rest column by column.
  if (left < band.westLine) {
    const bool wholly = right <= band.westLine;
    add(0, 0, wholly ? height : perWidth * (band.westLine - left));
    if (wholly) return;
  }
  const double first = FloorNear(left), last = Min(Max(-FloorNear(-right) - 1, first), band.east - 1);
  for (double column = Max(first, band.westLine); column <= last; ++column) {
    const double low = Max(left, column), high = Min(right, column + 1);
    const double piece = perWidth * (high - low);
    add(static_cast<std::size_t>(static_cast<int>(column) - band.west + 1), piece * (column + 1 - 0.5 * (low + high)), piece);
  }
}

}  // namespace

void CellCoverage::Cut(const PixelPolygon& polygon, const Window& window, int top, int bottom) {
  const Band band{gathered_.data(), marks_.data(), stride_, words_, west_, double(west_), double(east_), double(std::max(west_ - 1, 0))};
  const double width = window.columns, row0 = window.row0, column0 = window.column0;
  const double bandTop = top, bandBottom = bottom;
  std::uint32_t start = 0;
  for (std::size_t ring = 0; ring < polygon.ringEnds.size(); ++ring) {
    const std::uint32_t end = polygon.ringEnds[ring];
    const PixelPoint* points = polygon.points.data() + start;
    const std::size_t count = end - start;
    start = end;
    const double sense = senses_[ring];
    if (sense == 0) continue;
    PixelPoint a = points[count - 1];
    for (std::size_t i = 0; i < count; a = points[i++]) {
      const PixelPoint b = points[i];
      if (a.y == b.y) continue;  // a horizontal edge adds nothing to any cell
      const double ay = a.y - row0, by = b.y - row0;
      const bool south = by > ay;
      const double low = south ? ay : by, high = south ? by : ay;
      if (!(high > bandTop) || !(low < bandBottom)) continue;
      const double ax = a.x - column0, bx = b.x - column0;
      if (ax >= width && bx >= width) continue;  // east of the window: no window cell lies east of it
      // Heights run against the edge: northwards adds for an outer ring.
      const double sign = south ? -sense : sense;
      // Rows by truncation: both ends lie in the band, which is no less than 0.
      const double firstRow = static_cast<int>(Max(low, bandTop));
      const double lastY = Min(high, bandBottom);
      const double rowEnd = static_cast<int>(lastY) + (static_cast<int>(lastY) < lastY ? 1 : 0);
      if (ax <= 0 && bx <= 0) {  // west of it: its height for every cell
        for (double row = firstRow; row < rowEnd; ++row) {
          const auto bandRow = static_cast<std::size_t>(row - bandTop);
          band.cells[bandRow * band.stride].height += sign * (Min(high, row + 1) - Max(low, row));
          band.marks[bandRow * band.words] |= 1;
        }
        continue;
      }
      const double xLow = south ? ax : bx, xHigh = south ? bx : ax;
      const double slope = (xHigh - xLow) / (high - low);
      // Finite even for a vertical edge, which never needs it.
      const double perWidth = sign * Min(1 / std::fabs(slope), 1e300);
      // Rounding may take this a unit in the last place beyond the edge's
      // ends, so a piece may fall a column outside the envelope: the
      // scratch has a place on either side for it.
      auto xAt = [&](double y) { return xLow + (y - low) * slope; };
      // The ends' own x where the edge ends in the band, else the line's.
      double ys = Max(low, firstRow);
      double xs = ys == low ? xLow : xAt(ys);
      const double lastX = lastY == high ? xHigh : xAt(lastY);
      double row = firstRow;
      for (; row + 1 < rowEnd; ++row) {
        const double xe = xAt(row + 1);
        AddBandPart(band, static_cast<std::size_t>(row - bandTop), Min(xs, xe), Max(xs, xe), sign * (row + 1 - ys), perWidth);
        ys = row + 1;
        xs = xe;
      }
      AddBandPart(band, static_cast<std::size_t>(row - bandTop), Min(xs, lastX), Max(xs, lastX), sign * (lastY - ys),
                  perWidth);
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

std::vector<double> CoverageFractions(const PixelPolygon& polygon, const Window& window) {
  std::vector<double> fractions(static_cast<std::size_t>(window.CellCount()), 0.0);
  CellCoverage coverage;
  auto at = [&](int row, int column) -> double& {
    return fractions[static_cast<std::size_t>(row) * static_cast<std::size_t>(window.columns) +
                     static_cast<std::size_t>(column)];
  };
  coverage.Cover(
      polygon, window,
      [&](int row, int from, int to) {
        for (int c = from; c < to; ++c) at(row, c) += 1;
      },
      [&](int row, int column, double fraction) { at(row, column) += fraction; });
  return fractions;
}

}  // namespace quaro::tabulation
