// The counting kernel of byte classes: cells counted per slot of one window, span by span.
//
// The cells of a span all belong to one slot, so each span is counted
// straight into that slot's row of 256 counts and no zone buffer is painted.
// A row keeps four copies of each count, one block of 256 per copy, so that
// runs of one class don't wait on the same counter cell after cell, and a
// cell's counter is found with the byte as a plain scaled index. Handing the counts
// over reads only the byte values met so far (a land-cover grid holds a few
// dozen at most), not all 256 of every row.

#pragma once

#include <cstdint>
#include <vector>

#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {

struct SlotByteCount {
  Slot slot;
  std::uint8_t byte;
  std::uint32_t count;
};

class SlotByteCounts {
 public:
  // Makes room for slots 1..slots, all counts zero.
  void Reset(std::size_t slots);
  // Counts cells [0, length) of cells into the slot.
  void CountSpan(Slot slot, const std::uint8_t* cells, int length) {
    if (length <= 0) return;
    slotCells_[slot] += static_cast<std::uint64_t>(length);
    std::uint32_t* row = counts_.data() + static_cast<std::size_t>(slot) * 256 * kLanes;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
      ++row[cells[i]];
      ++row[256 + cells[i + 1]];
      ++row[512 + cells[i + 2]];
      ++row[768 + cells[i + 3]];
    }
    for (; i < length; ++i) ++row[cells[i]];
  }
  // Every non-zero (slot, byte) count since Reset, by slot; the counts go
  // back to zero.
  const std::vector<SlotByteCount>& Drain();

 private:
  static constexpr std::size_t kLanes = 4;

  std::size_t slots_ = 0;
  std::vector<std::uint32_t> counts_;     // [(slot * kLanes + lane) * 256 + byte], zero between windows
  std::vector<std::uint64_t> slotCells_;  // cells counted per slot
  std::vector<std::uint8_t> known_;       // byte values met so far
  bool isKnown_[256] = {};
  std::vector<SlotByteCount> drained_;
};

}  // namespace quaro::tabulation
