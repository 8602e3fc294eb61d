#pragma once

// An output shapefile written in memory, then saved into its folder whole:
// GDAL writes a shapefile record by record, and on disk every record costs
// system calls that memory doesn't. On failure nothing of it reaches the
// folder.

#include <functional>
#include <string>
#include <vector>

#include "host/table.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// As WriteOutput (overlay_support.h); the result is the saved feature
// class, opened from the output workspace. A workspace that is no folder
// on disk is written directly.
FeatureClassPtr WriteOutputThroughMemory(IWorkspace& output, const std::string& name,
                                         const std::vector<FieldDef>& fields,
                                         const std::function<void(IFeatureClass&)>& fill);

}  // namespace quaro::host::gdal
