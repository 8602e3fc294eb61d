/*
 * Prepares and empties the count table around a window's CountSpan calls. Reset clears only the
 * per-slot totals and relies on Drain having zeroed the counts of the window before.
 */
#include "tabulation/slot_byte_counts.h"

namespace quaro::tabulation {

void SlotByteCounts::Reset(std::size_t slots) {
  slots_ = slots;
  const std::size_t size = (slots + 1) * 256 * kLanes;
  if (counts_.size() < size) counts_.resize(size, 0);
  slotCells_.assign(slots + 1, 0);
}

const std::vector<SlotByteCount>& SlotByteCounts::Drain() {
  auto sum = [](const std::uint32_t* at) { return at[0] + at[256] + at[512] + at[768]; };
  drained_.clear();
  for (std::size_t slot = 1; slot <= slots_; ++slot) {
    if (slotCells_[slot] == 0) continue;
    std::uint32_t* row = counts_.data() + slot * 256 * kLanes;
    std::uint64_t found = 0;
    for (std::uint8_t byte : known_) found += sum(row + byte);
    // The slot's total shows whether the known bytes cover it: 90 found of 100 cells means a new
    // value, and only then are all 256 searched. known_ lasts across windows.
    if (found != slotCells_[slot])  // some value not met before: look for it
      for (int byte = 0; byte < 256; ++byte)
        if (!isKnown_[byte] && sum(row + byte) != 0) {
          isKnown_[byte] = true;
          known_.push_back(static_cast<std::uint8_t>(byte));
        }
    for (std::uint8_t byte : known_) {
      std::uint32_t* at = row + byte;
      if (const std::uint32_t count = sum(at)) drained_.push_back({static_cast<Slot>(slot), byte, count});
      at[0] = at[256] = at[512] = at[768] = 0;
    }
  }
  return drained_;
}

}  // namespace quaro::tabulation
