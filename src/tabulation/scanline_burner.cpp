/*
 * Turns polygons into runs of window cells. Both public calls hand Scan an emitter, one painting
 * the runs and one listing them. Scan walks the edges first, passing horizontal ones to
 * BurnHorizontal and storing the others' crossings per row, then sorts each touched row and emits
 * the cells between pairs of crossings.
 */
#include "tabulation/scanline_burner.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

// Cell index of a span end: cells whose centre lies left of or on x come
// before it; floor(x + 0.5) clamped to [lo, hi], the floor taken by
// truncation inside the clamps.
int SpanEnd(double x, int lo, int hi) {
  const double v = x + 0.5;
  if (!(v >= lo + 1.0)) return lo;  // floor(v) <= lo, also NaN
  // The clamps come before the cast, as a double beyond int's range must not be converted. For x =
  // 2.5, v is 3 and cells 0 to 2 come before the end; x = 2.4 gives 2.
  if (v >= hi) return hi;
  const int end = static_cast<int>(v);
  return end > v ? end - 1 : end;
}

// A horizontal edge on a cell-centre line burns the cells its span takes.
template <class Emit>
void BurnHorizontal(PixelPoint a, PixelPoint b, const Window& window, Emit& emit) {
  const double row = a.y - 0.5;
  if (!(row >= window.row0 && row < window.row0 + window.rows) || std::floor(row) != row) return;
  const int columnEnd = window.column0 + window.columns;
  int from = SpanEnd(std::min(a.x, b.x), window.column0, columnEnd) - window.column0;
  int to = SpanEnd(std::max(a.x, b.x), window.column0, columnEnd) - window.column0;
  if (from < to) emit(static_cast<int>(row) - window.row0, from, to, true);
}

}  // namespace

void ScanlineBurner::Burn(const PixelPolygon& polygon, const Window& window, Slot value, Slot* cells) {
  auto fill = [&](int row, int from, int to, bool) {
    Slot* line = cells + static_cast<std::size_t>(row) * window.columns;
    std::fill(line + from, line + to, value);
  };
  Scan(polygon, window, fill);
}

// Spans are appended, never cleared here. A cell can come in two spans: a hole's southern edge on
// a centre line is emitted as border, and the span around the hole covers it too.
void ScanlineBurner::CollectSpans(const PixelPolygon& polygon, const Window& window, Slot value,
                                  std::vector<std::vector<Span>>& rows) {
  if (rows.size() < static_cast<std::size_t>(window.rows)) rows.resize(static_cast<std::size_t>(window.rows));
  auto collect = [&](int row, int from, int to, bool border) {
    rows[static_cast<std::size_t>(row)].push_back({from, to, value, border});
  };
  Scan(polygon, window, collect);
}

void ScanlineBurner::Grow(int rows) {
  const std::size_t capacity = capacity_ * 2;
  std::vector<double> grown(static_cast<std::size_t>(rows) * capacity);
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row)
    std::copy_n(crossings_.begin() + static_cast<std::ptrdiff_t>(row * capacity_), counts_[row],
                grown.begin() + static_cast<std::ptrdiff_t>(row * capacity));
  crossings_ = std::move(grown);
  capacity_ = capacity;
}

template <class Emit>
void ScanlineBurner::Scan(const PixelPolygon& polygon, const Window& window, Emit& emit) {
  const std::size_t rows = static_cast<std::size_t>(window.rows);
  if (counts_.size() < rows) {
    counts_.resize(rows, 0);
    crossings_.assign(rows * capacity_, 0);
  }
  const int rowEnd = window.row0 + window.rows;
  int firstTouched = rowEnd, lastTouched = window.row0 - 1;

  const int columnEnd = window.column0 + window.columns;
  std::uint32_t ringStart = 0;
  for (std::size_t ring = 0; ring < polygon.ringEnds.size(); ++ring) {
    const std::uint32_t ringEnd = polygon.ringEnds[ring];
    for (std::uint32_t i = ringStart; i < ringEnd; ++i) {
      // The last point joins the first, so a ring needs no closing point; a repeated one makes an
      // edge of no length, which burns nothing.
      const std::uint32_t previous = i == ringStart ? ringEnd - 1 : i - 1;
      int first = polygon.pointRows[previous];
      int last = polygon.pointRows[i];
      if (first == last) {  // no centre line strictly inside: most edges end here
        const PixelPoint& a = polygon.points[previous];
        const PixelPoint& b = polygon.points[i];
        if (a.y == b.y && a.y != polygon.ringTops[ring]) BurnHorizontal(a, b, window, emit);
        continue;
      }
      PixelPoint a = polygon.points[previous];
      PixelPoint b = polygon.points[i];
      // With the northern end first, an edge shared by two polygons gives the same crossing
      // whichever way each ring runs, so the half-open spans give a centre on it to just one side.
      if (first > last) {
        std::swap(first, last);
        std::swap(a, b);
      }
      // Rows are clipped but columns are not: a crossing left of the window still decides which
      // cells are inside, and SpanEnd clamps it later.
      first = std::max(first, window.row0);
      last = std::min(last, rowEnd);  // exclusive
      if (first >= last) continue;
      // Locals, so that the stores below are not taken to change them.
      const double ax = a.x, ay = a.y, dx = b.x - a.x, dy = b.y - a.y;
      std::size_t* counts = counts_.data() + (first - window.row0);
      double* xs = crossings_.data() + static_cast<std::size_t>(first - window.row0) * capacity_;
      std::size_t capacity = capacity_;
      for (int row = first; row < last; ++row, ++counts, xs += capacity) {
        // Grow moves the buffer and widens the rows, so xs is found again: row 3 starts at 24 with
        // 8 places a row, at 48 with 16.
        if (*counts == capacity) {
          Grow(window.rows);
          capacity = capacity_;
          xs = crossings_.data() + static_cast<std::size_t>(row - window.row0) * capacity;
        }
        const double y = row + 0.5;
        // dy is not zero, as the ends lie in different rows. An edge from (2, 0) to (6, 4) crosses
        // row 1 at 1.5 * 4 / 4 + 2 = 3.5.
        xs[(*counts)++] = (y - ay) * dx / dy + ax;
      }
      firstTouched = std::min(firstTouched, first);
      lastTouched = std::max(lastTouched, last - 1);
    }
    ringStart = ringEnd;
  }

  double* const crossings = crossings_.data();
  std::size_t* const counts = counts_.data();
  for (int row = firstTouched; row <= lastTouched; ++row) {
    const std::size_t local = static_cast<std::size_t>(row - window.row0);
    double* xs = crossings + local * capacity_;
    const std::size_t count = counts[local];
    if (count == 2) {
      if (xs[0] > xs[1]) std::swap(xs[0], xs[1]);
    } else {
      std::sort(xs, xs + count);
    }
    // Crossings of all rings are paired together, which leaves holes out: 0, 3, 6, 9 give (0, 3]
    // and (6, 9].
    for (std::size_t k = 0; k + 1 < count; k += 2) {
      int from = SpanEnd(xs[k], window.column0, columnEnd) - window.column0;
      int to = SpanEnd(xs[k + 1], window.column0, columnEnd) - window.column0;
      if (from < to) emit(row - window.row0, from, to, false);
    }
    // The next Scan relies on finding zeros here.
    counts[local] = 0;
  }
}

}  // namespace quaro::tabulation
