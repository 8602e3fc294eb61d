#pragma once

// Whether layers can be laid over one another as their coordinates stand:
// the analysis units over the land-cover grid's cells, the density and
// scenario polygons over the units. Cells in degrees have no area in feet
// or metres.

#include <string>

#include "host/application.h"
#include "host/layer.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

// One coordinate system for the run, by the host's equivalence (however
// each .prj words it). A layer whose system is unknown is taken as it is.
bool SameProjection(const host::IApplication& application, const host::SpatialReference& a,
                    const host::SpatialReference& b);

// The line that tells the two systems apart in a refusal:
// "Analysis Layer: NAD83 / UTM zone 18N; Land Cover Layer: WGS 84".
std::string ProjectionNamesLine(const std::string& firstRole, const host::SpatialReference& first,
                                const std::string& secondRole, const host::SpatialReference& second);

// Shows why and returns false when the run can't go on.
bool CheckLandCoverProjection(ui::Prompts& prompts, const host::IApplication& application,
                              const host::IFeatureLayer& analysis, const host::IRasterLayer& landCover);

}  // namespace quaro::engine
