// The cells each zone counts in a window, row by row, from the spans its polygons burned.
//
// A zone counts every cell whose centre one of its polygons holds, whatever
// other zones hold the same cell: where a zone's polygons overlap each
// other the cell counts once, and where zones overlap each counts it. The
// polygons of the excluding zone (the cells later scenarios claim) take
// their cells from every other zone. On a tiling no row's spans overlap and
// the spans are counted as they were burned, west to east.

#pragma once

#include <cstddef>
#include <vector>

#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {

// mark(a, b) for each two spans of different slots that share a cell, of
// spans sorted west to east; spans of slot skip (0: none) take no part.
template <class Mark>
void MarkSharedCells(const std::vector<Span>& sorted, Slot skip, std::vector<Span>& reaching, Mark&& mark) {
  reaching.clear();
  for (const Span& span : sorted) {
    if (skip != 0 && span.slot == skip) continue;
    std::erase_if(reaching, [&](const Span& r) { return r.to <= span.from; });
    for (const Span& other : reaching)
      if (other.slot != span.slot) mark(other.slot, span.slot);
    reaching.push_back(span);
  }
}

class CountedSpans {
 public:
  // From the spans of each window row (rows of them, in burning order);
  // excluding is the slot of the excluding zone, 0 when the window has none.
  void Resolve(const std::vector<std::vector<Span>>& spans, int rows, Slot excluding, std::size_t slots);

  // Row r's spans west to east: each slot's disjoint (the excluding slot's
  // too); spans of different slots may overlap.
  const std::vector<Span>& Row(std::size_t row) const { return *rows_[row]; }
  // Whether the excluding slot took any cell from another slot.
  bool TookExcludedCells() const { return tookExcluded_; }
  // Whether slot s (from 1) shares a cell with another slot other than
  // the excluding one.
  bool Overlaps(Slot slot) const { return overlapping_[slot] != 0; }
  bool AnyOverlap() const { return anyOverlap_; }

 private:
  const std::vector<Span>& ResolveRow(const std::vector<Span>& rowSpans, std::size_t row, Slot excluding);
  // Each slot's spans merged (sorted by slot, then west to east).
  void MergeBySlot(std::vector<Span>& spans);
  // The excluding slot's cells taken from the other slots of merged.
  void TakeExcluded(const std::vector<Span>& merged, Slot excluding, std::vector<Span>& out);

  std::vector<const std::vector<Span>*> rows_;
  std::vector<std::vector<Span>> resolved_;
  std::vector<Span> merged_;
  std::vector<Span> reaching_;  // the spans that reach the span being looked at
  std::vector<unsigned char> overlapping_;  // [slot]
  bool tookExcluded_ = false;
  bool anyOverlap_ = false;
};

}  // namespace quaro::tabulation
