/*
 * Hands dissolve, intersect, join and layer file calls to the functions and classes that do the
 * work, adding the state held here. Both dissolve methods end in DissolveByField with the thread
 * count, notice log and shared read; Intersect passes on the log alone. Area is worked out here,
 * in a GEOS context made for each call.
 */
#include "host/gdal/gdal_geoprocessor.h"

#include "host/gdal/dissolve.h"
#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/intersect.h"
#include "host/gdal/joined_feature_class.h"
#include "host/gdal/layer_file.h"
#include "host/gdal/overlay_support.h"
#include "util/error.h"

namespace quaro::host::gdal {

GeosGeoprocessor::GeosGeoprocessor(std::shared_ptr<NoticeLog> notices, int threads, std::shared_ptr<SharedRead> shared)
    : notices_(std::move(notices)), threads_(threads), shared_(std::move(shared)) {}

FeatureClassPtr GeosGeoprocessor::Dissolve(IFeatureLayer& layer, const std::string& field, bool selectedOnly,
                                           IWorkspace& output, const std::string& name, const Progress& progress) {
  // The empty braces stand for the extra fields, so this is DissolveWithFields without any. The
  // shared read is passed as a plain pointer, null when none was given to the constructor.
  return DissolveByField(layer, field, selectedOnly, output, name, {}, threads_, progress, notices_, shared_.get());
}

FeatureClassPtr GeosGeoprocessor::DissolveWithFields(IFeatureLayer& layer, const std::string& field,
                                                     bool selectedOnly, IWorkspace& output, const std::string& name,
                                                     const DissolveFields& extra, const Progress& progress) {
  return DissolveByField(layer, field, selectedOnly, output, name, extra, threads_, progress, notices_, shared_.get());
}

FeatureClassPtr GeosGeoprocessor::Intersect(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output,
                                            const std::string& name, const Progress& progress,
                                            std::vector<std::int64_t>* overlapped) {
  return IntersectLayers(input, overlay, output, name, progress, notices_, overlapped);
}

double GeosGeoprocessor::Area(const Geometry& polygon) {
  if (polygon.IsEmpty()) return 0;
  // Declared before the shape, so it is destroyed after it: a GEOS geometry must not outlive the
  // context it was made in.
  GeosContext context;
  GeomPtr shape = ReadPolygon(context, polygon, {});
  double area = 0;
  // GEOSArea_r returns 0 on failure and hands the area back through the pointer. A null shape
  // skips the call and leaves the area at 0.
  if (shape && !GEOSArea_r(context.Handle(), shape.get(), &area))
    throw Error(errc::kHost, kErrorSource, "Area failed: " + context.TakeError());
  return area;
}

FeatureClassPtr GeosGeoprocessor::Join(IFeatureLayer& layer, const std::string& layerKey, TablePtr table,
                                       const std::string& tableKey) {
  // Takes no output workspace, unlike dissolve and intersect: the result is an object built over
  // the layer's feature class and the table.
  return std::make_shared<JoinedFeatureClass>(RequireFeatureClass(layer), layerKey, std::move(table), tableKey);
}

void GeosGeoprocessor::SaveLayerFile(const IFeatureLayer& layer, const std::string& path,
                                     const std::string& dataSourcePath) {
  WriteLayerFile(layer, path, dataSourcePath);
}

}  // namespace quaro::host::gdal
