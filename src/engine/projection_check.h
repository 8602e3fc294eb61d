#pragma once

// Whether the land-cover grid can measure the analysis units: the units are
// laid over the grid's cells as their coordinates stand, so both must be in
// one projection, and cells in degrees have no area in feet or metres.

#include "host/layer.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

// Shows why and returns false when the run can't go on. A layer whose
// projection is unknown is taken as it is.
bool CheckLandCoverProjection(ui::Prompts& prompts, const host::IFeatureLayer& analysis,
                              const host::IRasterLayer& landCover);

}  // namespace quaro::engine
