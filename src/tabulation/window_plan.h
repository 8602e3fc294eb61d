// The window plan: the grid cut into windows, each with the polygons that reach it.
//
// Windows are rectangles of whole source blocks where the block layout
// allows; a window's polygons are those whose envelopes reach it, in feature
// order. This bucket list is the spatial index: a window only ever looks at
// its own polygons.

#pragma once

#include <cstdint>
#include <vector>

#include "tabulation/scanline_burner.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

struct WindowSize {
  int rows = 0;
  int columns = 0;
};

// A window size of whole blocks: tiles about 1024 cells wide and high (a
// million cells for 256 x 256 tiles, so that few polygons are cut by a
// window's edges); strips become bands of several strips of about half a
// million cells.
WindowSize WindowSizeForBlocks(int blockWidth, int blockHeight, int gridColumns);

// Windows whose cells are read as doubles (eight bytes a cell, on every
// thread) cut to about a quarter of their rows, still whole blocks.
WindowSize WindowSizeForValues(WindowSize size, int blockHeight);

class WindowPlan {
 public:
  WindowPlan(const ZonePolygons& zones, WindowSize size);

  int WindowCount() const { return static_cast<int>(windows_.size()); }
  const Window& GetWindow(int index) const { return windows_[static_cast<std::size_t>(index)]; }
  const std::vector<std::uint32_t>& Polygons(int index) const { return buckets_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<Window> windows_;
  std::vector<std::vector<std::uint32_t>> buckets_;
};

}  // namespace quaro::tabulation
