#pragma once

// Intersect: the polygonal pieces where input and overlay features meet,
// each carrying the input's attributes and then the overlay's, each named
// as a shapefile stores it and apart from every other (a name taken takes
// its "_1" form), so that no field of one layer hides one of the other.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/gdal/notice_log.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// Of the overlay only the selected features take part when it has a
// selection; all input features always do. Where input polygons overlap,
// the later takes the overlap; the object ids of the input features that
// lost area so go into `overlapped` when it is given.
FeatureClassPtr IntersectLayers(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output,
                                const std::string& name, const Progress& progress,
                                const std::shared_ptr<NoticeLog>& notices, std::vector<std::int64_t>* overlapped);

}  // namespace quaro::host::gdal
