#pragma once

// Geoprocessing on GEOS: dissolve, intersect, area, attribute join and
// layer files. Invalid input polygons are repaired and each repair is
// written to the notice log.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/geoprocessing.h"
#include "host/gdal/notice_log.h"
#include "host/gdal/shared_read.h"

namespace quaro::host::gdal {

class GeosGeoprocessor : public IGeoprocessor {
 public:
  // threads: of the dissolve; 0 is one per CPU. The dissolve takes the
  // units from `shared` when the zone conversion kept its read there.
  GeosGeoprocessor(std::shared_ptr<NoticeLog> notices, int threads = 0, std::shared_ptr<SharedRead> shared = nullptr);

  FeatureClassPtr Dissolve(IFeatureLayer& layer, const std::string& field, bool selectedOnly, IWorkspace& output,
                           const std::string& name, const Progress& progress) override;
  FeatureClassPtr DissolveWithFields(IFeatureLayer& layer, const std::string& field, bool selectedOnly,
                                     IWorkspace& output, const std::string& name, const DissolveFields& extra,
                                     const Progress& progress) override;
  FeatureClassPtr Intersect(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output, const std::string& name,
                            const Progress& progress, std::vector<std::int64_t>* overlapped) override;
  double Area(const Geometry& polygon) override;
  // A read-only class whose fields are the layer's followed by the table's
  // (without the table's object id).
  FeatureClassPtr Join(IFeatureLayer& layer, const std::string& layerKey, TablePtr table,
                       const std::string& tableKey) override;
  // JSON with the data source and the renderer; beside a shapefile data
  // source also "<shapefile base>.qml" with the same classes.
  void SaveLayerFile(const IFeatureLayer& layer, const std::string& path, const std::string& dataSourcePath) override;

 private:
  std::shared_ptr<NoticeLog> notices_;
  int threads_;
  std::shared_ptr<SharedRead> shared_;
};

}  // namespace quaro::host::gdal
