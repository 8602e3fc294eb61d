// Exact coverage: the fraction of each cell's area that a polygon covers, from its edges crossing the grid.
//
// Per row band the edges are cut at the band's lines and at the cells'
// vertical lines; each piece adds its signed trapezoid to its own cell and
// its height to every cell west of it (the area of polygon and cell is the
// boundary integral of the part of the cell west of the boundary). Sweeping
// a row's pieces from east to west gives each boundary cell its exact area;
// the cells between boundary cells are wholly in or out and come as spans.
// Holes and parts follow the polygon's rings: the first ring is the outer
// one, the others holes, whatever way each runs.

#pragma once

#include <cstdint>
#include <utility>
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
  // The polygon's cells in the window, row by row (rows and columns from
  // the window's corner): whole(row, from, to) for runs of whole cells,
  // part(row, column, fraction) for the cells its boundary crosses.
  template <class Whole, class Part>
  void Cover(const PixelPolygon& polygon, const Window& window, Whole&& whole, Part&& part) {
    CutEdges(polygon, window);
    for (int row : touched_) Sweep(row, window.columns, whole, part);
    touched_.clear();
  }
  // The same appended, per window row, to full (as spans) and partial.
  void Collect(const PixelPolygon& polygon, const Window& window, Slot slot, std::vector<std::vector<Span>>& full,
               std::vector<std::vector<PartialCell>>& partial);

 private:
  // Below this a boundary cell's area is rounding noise of its pieces
  // (their terms are cell-sized, window-local numbers), not area.
  static constexpr double kNoArea = 1e-12;

  struct Piece {
    int column;     // window-local; the window's width stands for every column east of it
    double area;    // signed area of the piece's trapezoid inside its cell
    double height;  // signed height of the piece
  };
  void CutEdges(const PixelPolygon& polygon, const Window& window);
  void AddHeight(int row, double height, const Window& window);
  void AddBandPart(int row, double x0, double y0, double x1, double y1, double sign, const Window& window);
  static void SortEastFirst(Piece* pieces, std::size_t count);
  void Push(int row, const Piece& piece) {
    std::uint32_t& count = counts_[static_cast<std::size_t>(row)];
    if (count == 0) touched_.push_back(row);
    if (count == capacity_) Grow();
    flat_[static_cast<std::size_t>(row) * capacity_ + count++] = piece;
  }
  void Grow();

  // East to west along the row: a cell holds its own pieces' areas and the
  // heights of every piece east of it; the cells between boundary cells
  // hold those heights alone: whole or empty, or (a horizontal edge
  // crossing them) each the same part of a cell.
  template <class Whole, class Part>
  void Sweep(int row, int columns, Whole& whole, Part& part) {
    Piece* pieces = flat_.data() + static_cast<std::size_t>(row) * capacity_;
    std::uint32_t& count = counts_[static_cast<std::size_t>(row)];
    if (count == 2) {
      if (pieces[0].column < pieces[1].column) std::swap(pieces[0], pieces[1]);
    } else if (count > 2) {
      SortEastFirst(pieces, count);
    }
    auto between = [&](int from, int to, double fraction) {
      if (from >= to || fraction <= kNoArea) return;
      if (fraction >= 1 - kNoArea) {
        whole(row, from, to);
        return;
      }
      for (int column = from; column < to; ++column) part(row, column, fraction);
    };
    double east = 0;
    int previous = columns;
    for (std::size_t i = 0; i < count;) {
      const int column = pieces[i].column;
      double area = 0, height = 0;
      for (; i < count && pieces[i].column == column; ++i) {
        area += pieces[i].area;
        height += pieces[i].height;
      }
      if (column < columns) {
        between(column + 1, previous, east);
        const double fraction = area + east;
        if (fraction > kNoArea) part(row, column, fraction < 1 ? fraction : 1.0);
        previous = column;
      }
      east += height;
    }
    between(0, previous, east);
    count = 0;
  }

  // Per window row, its pieces so far: capacity_ places a row.
  std::size_t capacity_ = 16;
  std::vector<Piece> flat_;
  std::vector<std::uint32_t> counts_;
  std::vector<int> touched_;  // window rows with pieces
};

// The polygon's fractions over the window, row-major (window.columns per
// row), for checks and small tools; the pass uses Collect.
std::vector<double> CoverageFractions(const PixelPolygon& polygon, const Window& window);

}  // namespace quaro::tabulation
