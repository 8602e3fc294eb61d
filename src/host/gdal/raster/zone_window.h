#pragma once

// One thread's rasterizer of windows: burns the window's polygons in
// feature order and numbers the zones met in the window 1, 2, ... (slots),
// so that counting tables stay as small as the window's zone list.

#include <cstdint>
#include <vector>

#include "host/gdal/raster/scanline_burner.h"
#include "host/gdal/raster/zone_polygons.h"

namespace quaro::host::gdal {

class ZoneWindow {
 public:
  explicit ZoneWindow(std::size_t zoneCount) : slotOfZone_(zoneCount, 0) {}

  // Cells (row-major) hold slots, 0 where no polygon burned.
  const std::vector<std::uint32_t>& Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                         const Window& window);
  // The zone of slot s is ZonesOfSlot()[s - 1].
  const std::vector<std::uint32_t>& ZonesOfSlot() const { return zonesOfSlot_; }

 private:
  ScanlineBurner burner_;
  std::vector<std::uint32_t> cells_;
  std::vector<std::uint32_t> slotOfZone_;
  std::vector<std::uint32_t> zonesOfSlot_;
};

}  // namespace quaro::host::gdal
