// Which zones of a window overlap, by fractions: their parts of one cell add up to more than the cell.
//
// That is two zones' whole cells in one cell, a whole cell of one and a part
// of another, or parts of two or more adding up to more than the cell (an
// overlap within the boundary cells that leaves part of each cell free goes
// unseen). The cells are gathered row by row as the coverage gives them, so
// that what is kept grows with the spans and the boundary cells, not with
// the window.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tabulation/cell_coverage.h"
#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {

class FractionOverlaps {
 public:
  // A window of these rows and slots, nothing gathered yet.
  void Start(int rows, std::size_t slots);
  void Whole(int row, int from, int to, Slot slot) {
    wholes_[static_cast<std::size_t>(row)].push_back({from, to, slot});
  }
  void Part(int row, int column, Slot slot, double fraction) {
    parts_[static_cast<std::size_t>(row)].push_back({column, slot, fraction});
  }
  // Looks at what was gathered; then Overlaps tells the slots found.
  void Finish();
  bool AnyOverlap() const { return anyOverlap_; }
  bool Overlaps(Slot slot) const { return overlapping_[slot] != 0; }

 private:
  void FinishRow(std::vector<Span>& wholes, std::vector<PartialCell>& parts);
  void Mark(Slot a, Slot b) {
    overlapping_[a] = overlapping_[b] = 1;
    anyOverlap_ = true;
  }

  std::vector<std::vector<Span>> wholes_;        // per window row
  std::vector<std::vector<PartialCell>> parts_;  // per window row
  std::vector<Span> reaching_;                   // the whole spans that reach the one looked at
  std::vector<unsigned char> overlapping_;       // [slot]
  bool anyOverlap_ = false;
};

}  // namespace quaro::tabulation
