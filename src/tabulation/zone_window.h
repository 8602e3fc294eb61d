// The zone window: one thread's rasterizer of windows, numbering the zones it meets.
//
// It burns the window's polygons in feature order and numbers the zones met
// in the window 1, 2, ... (slots), so that counting tables stay as small as
// the window's zone list; nothing it keeps grows with the number of zones.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tabulation/cell_coverage.h"
#include "tabulation/scanline_burner.h"
#include "tabulation/zone_polygons.h"
#include "tabulation/tabulation_error.h"

namespace quaro::tabulation {

class ZoneWindow {
 public:
  explicit ZoneWindow(const Grid& grid) : toPixels_(grid) {}

  // Cells (row-major) hold slots, 0 where no polygon burned, the later
  // polygon's where two did (a picture of the zones, as a zone raster
  // file holds them); nullptr when the polygons hold more zones than the
  // window may have slots.
  const std::vector<Slot>* Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                const Window& window);
  // The same, as spans per window row in burning order (CountedSpans tells
  // what each zone counts of them); nullptr when the zones don't fit the slots.
  const std::vector<std::vector<Span>>* CollectSpans(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                                     const Window& window);
  // Slots for the polygons' exact coverage; false when the zones don't fit.
  bool PrepareCoverage(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons, const Window& window) {
    return AssignSlots(zones, polygons, window);
  }
  // The k-th polygon of the prepared list (index into zones) covering the
  // window: whole(row, from, to, slot) and part(row, column, slot, fraction),
  // as CellCoverage::Cover gives them. Each polygon counts for its own
  // zone, where it overlaps another too.
  template <class Whole, class Part>
  void Cover(const ZonePolygons& zones, std::uint32_t polygon, std::size_t k, const Window& window, Whole&& whole,
             Part&& part) {
    pixels_.Assign<false>(zones, polygon, toPixels_);
    const Slot slot = slotOfPolygon_[k];
    coverage_.Cover(
        pixels_, window, [&](int row, int from, int to) { whole(row, from, to, slot); },
        [&](int row, int column, double fraction) { part(row, column, slot, fraction); });
  }
  // The zone of slot s is ZonesOfSlot()[s - 1].
  const std::vector<std::uint32_t>& ZonesOfSlot() const { return zonesOfSlot_; }
  // The zones of the last window's slots s for which marked(s) holds.
  template <class Marked>
  std::vector<std::uint32_t> ZonesWhere(Marked&& marked) const {
    std::vector<std::uint32_t> zones;
    for (std::size_t slot = 1; slot <= zonesOfSlot_.size(); ++slot)
      if (marked(static_cast<Slot>(slot))) zones.push_back(zonesOfSlot_[slot - 1]);
    return zones;
  }
  // The slot of the zones' excluding zone in the last window, 0 when it has
  // none (slots ascend with zones: it is the last one).
  Slot ExcludingSlot(const ZonePolygons& zones) const {
    return !zonesOfSlot_.empty() && zonesOfSlot_.back() == zones.excludingZone ? static_cast<Slot>(zonesOfSlot_.size())
                                                                                : Slot{0};
  }
  // The slot of the k-th polygon of the last window's list.
  Slot SlotOfPolygon(std::size_t k) const { return slotOfPolygon_[k]; }

 private:
  bool AssignSlots(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons, const Window& window);

  PixelTransform toPixels_;
  PixelPolygon pixels_;
  ScanlineBurner burner_;
  CellCoverage coverage_;
  std::vector<std::vector<Span>> spans_;
  std::vector<Slot> cells_;
  std::vector<std::uint64_t> byZone_;  // zone << 32 | position in the list
  std::vector<Slot> slotOfPolygon_;
  std::vector<std::uint32_t> zonesOfSlot_;
};

// The polygons whose envelopes reach the window's cell centres.
std::vector<std::uint32_t> PolygonsReaching(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                            const Window& window);

// Runs attempt(window, polygons), which gives nullptr when the window holds
// more zones than slots, and hands a result to use(window, *result); a
// window that doesn't fit is cut in halves, each with the polygons that
// reach it, until each piece fits.
template <class Attempt, class Use>
void InPieces(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons, const Window& window,
              Attempt&& attempt, Use&& use) {
  if (const auto* result = attempt(window, polygons)) {
    use(window, *result);
    return;
  }
  Window first = window, second = window;
  if (window.rows > 1) {
    first.rows = window.rows / 2;
    second.row0 += first.rows;
    second.rows -= first.rows;
  } else if (window.columns > 1) {
    first.columns = window.columns / 2;
    second.column0 += first.columns;
    second.columns -= first.columns;
  } else {
    throw TabulationError(TabulationError::Kind::TooManyZones,
                          "More than " + std::to_string(kMaxSlots) + " zones reach one cell");
  }
  InPieces(zones, PolygonsReaching(zones, polygons, first), first, attempt, use);
  InPieces(zones, PolygonsReaching(zones, polygons, second), second, attempt, use);
}

// Burns the window's cells, in pieces when needed: use(window, slots, zoneWindow).
template <class Use>
void BurnInPieces(ZoneWindow& zoneWindow, const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                  const Window& window, Use&& use) {
  InPieces(
      zones, polygons, window,
      [&](const Window& piece, const std::vector<std::uint32_t>& reaching) { return zoneWindow.Burn(zones, reaching, piece); },
      [&](const Window& piece, const std::vector<Slot>& slots) { use(piece, slots, zoneWindow); });
}

}  // namespace quaro::tabulation
