/*
 * Settles the unit a run computes areas in, by holding the user's choice against the grid's
 * coordinate system, and words what the user is told. The cases are tried in turn and each relies
 * on those before it: a geographic grid, no linear unit, a unit that is neither meters nor feet,
 * no choice, a conflict. At most one of refusal and notice is set.
 */
#include "engine/grid_units.h"

#include "host/units_text.h"
#include "params/run_request.h"

namespace quaro::engine {

namespace {

// Brings its own leading space, so that a grid without a name leaves no gap in the sentence.
std::string SystemOf(const host::SpatialReference& grid) {
  return grid.name.empty() ? std::string() : " (its coordinate system " + grid.name + ")";
}

}  // namespace

GridUnits DecideGridUnits(const std::string& chosen, const std::string& gridName,
                          const host::SpatialReference& grid) {
  const std::string layer = "the Land Cover Layer (" + gridName + ")";
  const std::string Layer = "The Land Cover Layer (" + gridName + ")";
  // Starts from the choice, which a refusal leaves as it was, perhaps empty; refusal is to be
  // tested before units is used.
  GridUnits decision{chosen, std::nullopt, std::nullopt};
  if (grid.units == host::MapUnits::DecimalDegrees) return decision;
  if (grid.linearUnitMetres <= 0) {
    if (chosen.empty()) {
      decision.refusal = Layer + " has no coordinate system to read its unit from.\rChoose the Land Cover Grid Units "
                                 "(Meters or Feet) that its cells are measured in.";
    } else {
      decision.notice = Layer + " has no coordinate system; its cells are taken to be in " + chosen + ".";
    }
    return decision;
  }
  const std::optional<std::string> own = host::UnitsTextOf(grid);
  if (!own) {
    decision.refusal = Layer + " is measured in " + grid.linearUnitName + SystemOf(grid) +
                       ", but areas are computed in meters or feet only.\rProject the grid to a coordinate system in "
                       "meters or feet, then run the analysis again.";
  } else if (chosen.empty()) {
    decision.units = *own;
  } else if (GridUnitOf(chosen) != GridUnitOf(*own)) {
    // Feet chosen for a grid in meters ends here; a choice that agrees is kept as given.
    decision.refusal = "The Land Cover Grid Units are " + chosen + ", but " + layer + " is measured in " +
                       grid.linearUnitName + SystemOf(grid) + ": every area would be wrong.\rChoose " + *own +
                       ", or leave the units to the grid.";
  }
  return decision;
}

}  // namespace quaro::engine
