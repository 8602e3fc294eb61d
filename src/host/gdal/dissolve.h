#pragma once

// Dissolve: one polygon per distinct value of a field, the union of the
// polygons that carry it, written in ascending order of the values.

#include <memory>
#include <string>

#include "host/gdal/notice_log.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

FeatureClassPtr DissolveByField(IFeatureLayer& layer, const std::string& field, bool selectedOnly, IWorkspace& output,
                                const std::string& name, const Progress& progress,
                                const std::shared_ptr<NoticeLog>& notices);

// Orders keys: null first, then numbers by value, then texts byte-wise.
struct KeyLess {
  bool operator()(const Value& a, const Value& b) const;
};

}  // namespace quaro::host::gdal
