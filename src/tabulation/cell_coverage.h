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
  // Appends, per window row, the polygon's whole cells to full (as spans)
  // and its boundary cells to partial.
  void Collect(const PixelPolygon& polygon, const Window& window, Slot slot, std::vector<std::vector<Span>>& full,
               std::vector<std::vector<PartialCell>>& partial);

 private:
  struct Piece {
    int column;     // window-local; the window's width stands for every column east of it
    double area;    // signed area of the piece's trapezoid inside its cell
    double height;  // signed height of the piece
  };
  void AddBandPart(int row, double x0, double y0, double x1, double y1, double sign, const Window& window);

  std::vector<std::vector<Piece>> pieces_;  // per window row
  std::vector<int> touched_;               // window rows with pieces
};

// The polygon's fractions over the window, row-major (window.columns per
// row), for checks and small tools; the pass uses Collect.
std::vector<double> CoverageFractions(const PixelPolygon& polygon, const Window& window);

}  // namespace quaro::tabulation
