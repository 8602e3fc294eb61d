// The cells each zone counts in a window, row by row, from the spans its polygons burned.
//
// A zone counts every cell whose centre one of its polygons holds, whatever
// other zones hold the same cell: where a zone's polygons overlap each
// other the cell counts once, and where zones overlap each counts it. The
// polygons of the excluding zone (the cells later scenarios claim) take
// their cells from every other zone. A centre on a horizontal border that
// lies on the centre line is burned by the rasterizer for the polygon on
// either side; where such a border cell is another zone's too, it counts
// for the polygon burned last alone, so that neighbours on a tiling never
// share a cell. On a tiling no row's spans overlap but there, and the
// spans are counted as they were burned, west to east.

#pragma once

#include <cstddef>
#include <cstdint>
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
  // Whether a slot lost a cell whose centre its polygons hold: to the
  // excluding slot, or a shared border cell to the slot burned later.
  bool CellsTaken() const { return cellsTaken_; }
  // Whether slot s (from 1) shares a cell with another slot, the excluding
  // one and shared border cells aside.
  bool Overlaps(Slot slot) const { return overlapping_[slot] != 0; }
  bool AnyOverlap() const { return anyOverlap_; }

 private:
  const std::vector<Span>& ResolveRow(const std::vector<Span>& rowSpans, std::size_t row, Slot excluding);
  // Where spans overlap: from west to east, each stretch of cells that the
  // same spans cover goes to the slots that count it.
  void Sweep(const std::vector<Span>& rowSpans, Slot excluding, std::vector<Span>& out);
  void Give(int from, int to, Slot slot, std::vector<Span>& out);

  struct Edge {
    int column;
    std::uint32_t span;  // its place in burning order
    bool opens;
  };
  std::vector<const std::vector<Span>*> rows_;
  std::vector<std::vector<Span>> resolved_;
  std::vector<Edge> edges_;
  std::vector<std::uint32_t> covering_;     // the spans over the stretch being looked at
  std::vector<Slot> counting_;              // the slots that count it
  std::vector<std::int32_t> lastOfSlot_;    // [slot]: its last span in out, -1 when none
  std::vector<unsigned char> overlapping_;  // [slot]
  bool cellsTaken_ = false;
  bool anyOverlap_ = false;
};

}  // namespace quaro::tabulation
