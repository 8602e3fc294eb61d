#pragma once

// The part of a grid that a set of features can reach, widened to whole
// cells so that zone cells still coincide with the grid's cells. Rasterizing
// and tabulating over it reads only the blocks the features cover.

#include "host/types.h"

namespace quaro::engine {

// gridExtent clipped to area and snapped outwards to the cell lines of a
// grid with the given cell sizes (anchored at the grid's west and north
// edges); the whole grid when area misses it or is empty.
host::Envelope SnappedExtent(const host::Envelope& gridExtent, double cellSizeX, double cellSizeY,
                             const host::Envelope& area);

}  // namespace quaro::engine
