#pragma once

// "Meters" or "Feet": the unit the areas are computed in must be the unit
// of the land-cover grid's coordinate system, or every area is wrong by the
// square of the ratio (10.8 for feet taken as metres).

#include <optional>
#include <string>

#include "host/types.h"

namespace quaro::engine {

struct GridUnits {
  std::string units;                  // what the run uses; may be empty for a geographic grid
  std::optional<std::string> refusal;  // the run must not start: why
  std::optional<std::string> notice;   // the run goes on: what the user should know
};

// chosen: "Meters", "Feet", or empty to take the grid's own unit.
// A grid without a coordinate system keeps the choice, with a notice; a
// geographic one is left to the projection check, which refuses it.
GridUnits DecideGridUnits(const std::string& chosen, const std::string& gridName,
                          const host::SpatialReference& grid);

}  // namespace quaro::engine
