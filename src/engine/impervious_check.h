#pragma once

// The impervious grid a run measures: found in the map and checked against
// the land cover before anything is written.

#include <string>

#include "host/application.h"
#include "host/layer.h"
#include "host/map.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

// The grid's file; empty after a refusal already shown.
std::string CheckImperviousLayer(ui::Prompts& prompts, host::IApplication& application, host::IMap& map,
                                 const std::string& layerName, const host::IRasterLayer& landCover);

// The notice for classified cells without an impervious value; empty when there are none.
std::string ImperviousNoDataNotice(double cells);

}  // namespace quaro::engine
