#pragma once

// A feature's outline for the check of a run's units: its envelope, its
// key's presence, and whether its shape covers any area once repaired as
// the run repairs it (a ring whose points lie on one line covers none; a
// bow tie drawn symmetric, whose lobes cancel in its signed area, does).

#include "host/table.h"

namespace quaro::host::gdal {

FeatureOutline OutlineOf(const Row& row, int keyPosition);

// Whether the shape covers any area as a run measures it; true when it
// can't be read (the steps that read it say why).
bool CoversArea(const Geometry& shape);

}  // namespace quaro::host::gdal
