#pragma once

// One thread's rasterizer of windows: burns the window's polygons in
// feature order and numbers the zones met in the window 1, 2, ... (slots),
// so that counting tables stay as small as the window's zone list.

#include <cstdint>
#include <string>
#include <vector>

#include "host/gdal/raster/scanline_burner.h"
#include "host/gdal/raster/zone_polygons.h"
#include "util/error.h"

namespace quaro::host::gdal {

class ZoneWindow {
 public:
  explicit ZoneWindow(std::size_t zoneCount) : slotOfZone_(zoneCount, 0) {}

  // Cells (row-major) hold slots, 0 where no polygon burned; nullptr when
  // the polygons hold more zones than there are slots.
  const std::vector<Slot>* Burn(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                const Window& window);
  // The zone of slot s is ZonesOfSlot()[s - 1].
  const std::vector<std::uint32_t>& ZonesOfSlot() const { return zonesOfSlot_; }

 private:
  ScanlineBurner burner_;
  std::vector<Slot> cells_;
  std::vector<std::uint32_t> slotOfZone_;
  std::vector<std::uint32_t> zonesOfSlot_;
};

// The polygons whose envelopes reach the window's cell centres.
std::vector<std::uint32_t> PolygonsReaching(const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                                            const Window& window);

// Burns the window and hands its cells to use(window, slots, zone window);
// a window with more zones than slots is cut in halves, each with the
// polygons that reach it, until each piece fits.
template <class Use>
void BurnInPieces(ZoneWindow& zoneWindow, const ZonePolygons& zones, const std::vector<std::uint32_t>& polygons,
                  const Window& window, Use&& use) {
  if (const std::vector<Slot>* slots = zoneWindow.Burn(zones, polygons, window)) {
    use(window, *slots, zoneWindow);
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
    throw Error(errc::kHost, kErrorSource, "More than " + std::to_string(kMaxSlots) + " zones reach one cell");
  }
  BurnInPieces(zoneWindow, zones, PolygonsReaching(zones, polygons, first), first, use);
  BurnInPieces(zoneWindow, zones, PolygonsReaching(zones, polygons, second), second, use);
}

}  // namespace quaro::host::gdal
