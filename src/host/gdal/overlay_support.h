#pragma once

// What dissolve and intersect share: the feature class of a layer (or a
// clear error), rows of the features that take part, the repair notices
// for a layer, and writing an output while keeping nothing half-made.

#include <functional>
#include <memory>
#include <string>

#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/notice_log.h"
#include "host/layer.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// Raises a clear error when the layer's data source is missing.
FeatureClassPtr RequireFeatureClass(const IFeatureLayer& layer);

// The selected features when selectedOnly, all features otherwise.
std::unique_ptr<ICursor> FeaturesOf(IFeatureLayer& layer, bool selectedOnly);

// Records "Layer L, feature N: polygon <repair>" in the log.
RepairNotice NoticeFor(const std::shared_ptr<NoticeLog>& log, const std::string& layerName, const std::int64_t& oid);

// Creates the output, lets `fill` write it and returns it; when fill
// raises (a failure, a cancellation), the half-written output is deleted
// before the error goes on.
FeatureClassPtr WriteOutput(IWorkspace& output, const std::string& name, const std::vector<FieldDef>& fields,
                            const std::function<void(IFeatureClass&)>& fill);

// An output field made like a source field: editable, and a text of
// unknown width (GeoPackage) as wide as a dBASE text can be.
FieldDef OutputFieldLike(const FieldDef& source);

// The object id and "Shape" fields of an output over `source`.
std::vector<FieldDef> OutputBaseFields(const IFeatureClass& source);

}  // namespace quaro::host::gdal
