#pragma once

// Dissolve: one polygon per distinct value of a field, the union of the
// polygons that carry it, written in ascending order of the values with
// the caller's extra fields. Only keys of several features are merged, on
// `threads` threads (0: one per CPU); a key of one valid feature keeps
// its polygon as it is. The features are taken from `shared` when it kept
// this layer's read.

#include <memory>
#include <string>

#include "host/gdal/notice_log.h"
#include "host/geoprocessing.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

class SharedRead;

FeatureClassPtr DissolveByField(IFeatureLayer& layer, const std::string& field, bool selectedOnly, IWorkspace& output,
                                const std::string& name, const DissolveFields& extra, int threads,
                                const Progress& progress, const std::shared_ptr<NoticeLog>& notices,
                                SharedRead* shared = nullptr);

// Orders keys: null first, then numbers by value, then texts byte-wise.
struct KeyLess {
  bool operator()(const Value& a, const Value& b) const;
};

}  // namespace quaro::host::gdal
