#pragma once

// An output shapefile written into its folder through large buffers in
// memory: GDAL writes a shapefile record by record, and on a plain file
// every record costs system calls; a whole output held in memory would
// cost its size. On failure its files are removed from the folder.

#include <functional>
#include <string>
#include <vector>

#include "host/table.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// As WriteOutput (overlay_support.h); the result is the written feature
// class, opened from the output workspace. A workspace that is no folder
// on disk is written directly. A buffer that could not be written raises
// quaro::Error (errc::kDiskFull) naming the file.
// closed, when given, is told the path of the output's .dbf once the
// written files are closed, before they are opened again.
FeatureClassPtr WriteOutputThroughMemory(IWorkspace& output, const std::string& name,
                                         const std::vector<FieldDef>& fields,
                                         const std::function<void(IFeatureClass&)>& fill,
                                         const std::function<void(const std::string& dbfPath)>& closed = {});

// Whether WriteOutputThroughMemory writes this output as a shapefile into
// a folder on disk (the only case in which it tells `closed`).
bool WritesThroughMemory(const IWorkspace& output, const std::string& name);

}  // namespace quaro::host::gdal
