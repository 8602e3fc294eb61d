// Exact coverage: the fraction of each cell's area that a polygon covers, from its edges crossing the grid.
//
// Per row band each edge's part in the band is cut at the cells' vertical
// lines; each piece adds the part of its own cell east of it and its
// height to every cell east of it (the area of polygon and cell is the
// boundary integral of the part of the cell east of the boundary). The
// pieces go straight into a scratch grid over the polygon's envelope, one
// bit a cell marking those met, so that the pieces of a cell add up where
// they fall and no list is sorted; sweeping a row's marked cells from west
// to east gives each boundary cell its exact area, and the cells between
// boundary cells are wholly in or out and come as spans. Holes and parts
// follow the polygon's rings: the first ring is the outer one, the others
// holes, whatever way each runs.

#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "tabulation/scanline_burner.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

// A cell that a polygon's boundary crosses, with the part of it inside.
struct PartialCell {
  int column;       // from the window's left
  Slot slot;
  double fraction;  // (0, 1]
};

class CellCoverage {
 public:
  // The scratch grid holds at most about bandCells cells (16 bytes each);
  // a polygon whose envelope is larger is taken in bands of rows.
  explicit CellCoverage(std::size_t bandCells = std::size_t{1} << 16) : bandCells_(bandCells) {}

  // The polygon's cells in the window, row by row (rows and columns from
  // the window's corner): whole(row, from, to) for runs of whole cells,
  // part(row, column, fraction) for the cells its boundary crosses.
  template <class Whole, class Part>
  void Cover(const PixelPolygon& polygon, const Window& window, Whole&& whole, Part&& part) {
    if (!Prepare(polygon, window)) return;
    for (int top = top_; top < bottom_; top += bandRows_) {
      const int bottom = top + bandRows_ < bottom_ ? top + bandRows_ : bottom_;
      Cut(polygon, window, top, bottom);
      for (int row = top; row < bottom; ++row) Sweep(row, row - top, whole, part);
    }
  }
  // The same appended, per window row, to full (as spans) and partial.
  void Collect(const PixelPolygon& polygon, const Window& window, Slot slot, std::vector<std::vector<Span>>& full,
               std::vector<std::vector<PartialCell>>& partial);

 private:
  // Below this a boundary cell's area is rounding noise of its pieces
  // (their terms are cell-sized, window-local numbers), not area.
  static constexpr double kNoArea = 1e-12;

  // What a boundary cell gathers from its pieces: their parts of the cell
  // east of them and their heights, each signed so that it adds inside.
  struct Gathered {
    double area;
    double height;
  };

  // A band of the scratch as the cutting writes it: row r's place p is
  // cells[r * stride + p], its mark bit p % 64 of marks[r * words + p / 64]. Window
  // column c has place c - west + 1 for c in [west, east); place 0 gathers
  // the heights of pieces west of column west (those west of the window).
  // Copied out of the members so that the cutting's stores leave them in
  // registers.
  struct Band {
    Gathered* cells;
    std::uint64_t* marks;
    std::size_t stride;
    std::size_t words;
    int west;
    double westLine, east;  // west and east as numbers
    double near;            // the fast path's west bound: the column west of west, or 0
  };

  // The envelope's rows and columns in the window, the rings' senses and
  // the scratch; false when the polygon has no cell in the window.
  bool Prepare(const PixelPolygon& polygon, const Window& window);
  // Puts the pieces of window rows [top, bottom) into the scratch.
  void Cut(const PixelPolygon& polygon, const Window& window, int top, int bottom);

  // West to east along the row's marked cells: a cell holds its own
  // pieces' parts and the heights of every piece west of it; the cells
  // between marked cells hold those heights alone: whole or empty, or (a
  // horizontal edge crossing them) each the same part of a cell. The
  // scratch row is left zero.
  template <class Whole, class Part>
  void Sweep(int row, int bandRow, Whole& whole, Part& part) {
    auto between = [&](int from, int to, double fraction) {
      if (from >= to || fraction <= kNoArea) return;
      if (fraction >= 1 - kNoArea) {
        whole(row, from, to);
        return;
      }
      for (int column = from; column < to; ++column) part(row, column, fraction);
    };
    std::uint64_t* marks = marks_.data() + static_cast<std::size_t>(bandRow) * words_;
    Gathered* cells = gathered_.data() + static_cast<std::size_t>(bandRow) * stride_;
    double west = 0;
    int next = west_;  // the first column not yet handed over
    for (std::size_t word = 0; word < words_; ++word) {
      std::uint64_t bits = marks[word];
      if (bits == 0) continue;
      marks[word] = 0;
      do {
        const std::size_t place = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        bits &= bits - 1;
        const Gathered cell = cells[place];
        cells[place] = {0, 0};
        if (place != 0) {
          const int column = west_ - 1 + static_cast<int>(place);
          between(next, column, west);
          const double fraction = cell.area + west;
          if (fraction > kNoArea) part(row, column, fraction < 1 ? fraction : 1.0);
          next = column + 1;
        }
        west += cell.height;
      } while (bits != 0);
    }
    between(next, east_, west);
  }

  std::size_t bandCells_;
  // The polygon being covered: window columns [west_, east_) and rows
  // [top_, bottom_) of its envelope, taken bandRows_ rows at a time.
  int west_ = 0, east_ = 0, top_ = 0, bottom_ = 0, bandRows_ = 0;
  std::size_t stride_ = 0, words_ = 0;
  std::vector<double> senses_;      // per ring: +1 adds its area, -1 takes it away
  std::vector<Gathered> gathered_;  // [band row * stride_ + place], zero between polygons
  std::vector<std::uint64_t> marks_;  // [band row * words_ + place / 64]: the places with pieces
};

// The polygon's fractions over the window, row-major (window.columns per
// row), for checks and small tools; the pass uses Cover.
std::vector<double> CoverageFractions(const PixelPolygon& polygon, const Window& window);

}  // namespace quaro::tabulation
