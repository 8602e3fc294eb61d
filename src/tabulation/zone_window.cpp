#include "tabulation/zone_window.h"

#include <algorithm>

namespace quaro::tabulation {

bool ZoneWindow::AssignSlots(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons) {
  for (std::uint32_t zone : zonesOfSlot_) slotOfZone_[zone] = 0;
  zonesOfSlot_.clear();
  for (std::uint32_t index : polygons) {
    std::uint32_t& slot = slotOfZone_[zones.polygons[index].zone];
    if (slot != 0) continue;
    if (zonesOfSlot_.size() == kMaxSlots) return false;
    zonesOfSlot_.push_back(zones.polygons[index].zone);
    slot = static_cast<std::uint32_t>(zonesOfSlot_.size());
  }
  return true;
}

const std::vector<Slot>* ZoneWindow::Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                          const Window& window) {
  if (!AssignSlots(zones, polygons)) return nullptr;
  cells_.assign(static_cast<std::size_t>(window.CellCount()), 0);
  for (std::uint32_t index : polygons) {
    const ZonePolygon& polygon = zones.polygons[index];
    burner_.Burn(polygon, window, static_cast<Slot>(slotOfZone_[polygon.zone]), cells_.data());
  }
  return &cells_;
}

const std::vector<std::vector<Span>>* ZoneWindow::CollectSpans(const ZonePolygons& zones,
                                                               const std::vector<std::uint32_t>& polygons,
                                                               const Window& window) {
  if (!AssignSlots(zones, polygons)) return nullptr;
  if (spans_.size() < static_cast<std::size_t>(window.rows)) spans_.resize(static_cast<std::size_t>(window.rows));
  for (std::size_t row = 0; row < static_cast<std::size_t>(window.rows); ++row) spans_[row].clear();
  for (std::uint32_t index : polygons) {
    const ZonePolygon& polygon = zones.polygons[index];
    burner_.CollectSpans(polygon, window, static_cast<Slot>(slotOfZone_[polygon.zone]), spans_);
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
    if (p.maxX + 0.5 < window.column0 || p.minX - 0.5 > window.column0 + window.columns) continue;
    reaching.push_back(index);
  }
  return reaching;
}

}  // namespace quaro::tabulation
