/*
 * Rasterizes a window's polygons into either a grid of slots or spans per row. Both ways first
 * number the window's zones with small slots from 1, then convert each polygon to pixels and hand
 * it to the burner under its zone's slot. The results live in members that the next call
 * overwrites, and a null result means the window meets more zones than it has slots.
 */
#include "tabulation/zone_window.h"

#include <algorithm>

namespace quaro::tabulation {

// Slots in ascending zone order, found by sorting the window's list.
bool ZoneWindow::AssignSlots(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                             const Window& window) {
  // A single cell cannot be cut into smaller windows, so it has a limit of its own.
  const std::size_t slots = window.CellCount() > 1 ? kWindowSlots : kMaxSlots;
  zonesOfSlot_.clear();
  byZone_.clear();
  // The zone fills the upper 32 bits and the list position the lower, so sorting groups a zone's
  // polygons.
  for (std::size_t k = 0; k < polygons.size(); ++k)
    byZone_.push_back(static_cast<std::uint64_t>(zones.polygons[polygons[k]].zone) << 32 | k);
  std::sort(byZone_.begin(), byZone_.end());
  slotOfPolygon_.resize(polygons.size());
  // Polygons of zones 7, 3, 7 sort to 3, 7, 7: zone 3 gets slot 1, zone 7 slot 2, and
  // slotOfPolygon_ becomes 2, 1, 2.
  for (std::uint64_t entry : byZone_) {
    const auto zone = static_cast<std::uint32_t>(entry >> 32);
    if (zonesOfSlot_.empty() || zonesOfSlot_.back() != zone) {
      if (zonesOfSlot_.size() == slots) return false;
      zonesOfSlot_.push_back(zone);
    }
    slotOfPolygon_[static_cast<std::uint32_t>(entry)] = static_cast<Slot>(zonesOfSlot_.size());
  }
  return true;
}

const std::vector<Slot>* ZoneWindow::Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                          const Window& window) {
  if (!AssignSlots(zones, polygons, window)) return nullptr;
  // 0 is free to mean no zone, as slots start at 1.
  cells_.assign(static_cast<std::size_t>(window.CellCount()), 0);
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    pixels_.Assign(zones, polygons[k], toPixels_);
    burner_.Burn(pixels_, window, slotOfPolygon_[k], cells_.data());
  }
  return &cells_;
}

const std::vector<std::vector<Span>>* ZoneWindow::CollectSpans(const ZonePolygons& zones,
                                                               const std::vector<std::uint32_t>& polygons,
                                                               const Window& window) {
  if (!AssignSlots(zones, polygons, window)) return nullptr;
  // Only ever grows, so there may be more rows than the window has; readers must go by
  // window.rows.
  if (spans_.size() < static_cast<std::size_t>(window.rows)) spans_.resize(static_cast<std::size_t>(window.rows));
  for (std::size_t row = 0; row < static_cast<std::size_t>(window.rows); ++row) spans_[row].clear();
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    pixels_.Assign(zones, polygons[k], toPixels_);
    burner_.CollectSpans(pixels_, window, slotOfPolygon_[k], spans_);
  }
  return &spans_;
}

std::vector<std::uint32_t> PolygonsReaching(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                            const Window& window) {
  std::vector<std::uint32_t> reaching;
  for (std::uint32_t index : polygons) {
    const ZonePolygon& p = zones.polygons[index];
    // A centre c + 0.5 can only be burned inside [min - 0.5, max + 0.5].
    if (p.maxY + 0.5 < window.row0 || p.minY - 0.5 > window.row0 + window.rows) continue;
    // Borderline polygons are kept: for columns 0 to 9, a minX of 10.5 stays and 10.6 is skipped.
    if (p.maxX + 0.5 < window.column0 || p.minX - 0.5 > window.column0 + window.columns) continue;
    reaching.push_back(index);
  }
  return reaching;
}

}  // namespace quaro::tabulation
