/*
 * Paints a window's polygons into a reused cell buffer, giving each zone its slot when its first
 * polygon comes up.
 */
#include "host/gdal/raster/zone_window.h"

#include <algorithm>

namespace quaro::host::gdal {

const std::vector<std::uint32_t>& ZoneWindow::Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                                   const Window& window) {
  // Must precede the clear: the old list names the only entries to reset, which spares a pass over
  // all zones.
  for (std::uint32_t zone : zonesOfSlot_) slotOfZone_[zone] = 0;
  zonesOfSlot_.clear();
  cells_.assign(static_cast<std::size_t>(window.CellCount()), 0);
  for (std::uint32_t index : polygons) {
    const ZonePolygon& polygon = zones.polygons[index];
    std::uint32_t& slot = slotOfZone_[polygon.zone];
    if (slot == 0) {
      zonesOfSlot_.push_back(polygon.zone);
      slot = static_cast<std::uint32_t>(zonesOfSlot_.size());
    }
    burner_.Burn(polygon, window, slot, cells_.data());
  }
  return cells_;
}

}  // namespace quaro::host::gdal
