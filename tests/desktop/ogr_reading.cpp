/*
 * Each reader opens the file afresh through Open, takes its first layer and copies what it needs
 * into Qt and standard types, so no OGR handle outlives the call and no state is kept between
 * calls. A file that cannot be opened, an unknown feature id or a query without a result ends in
 * std::runtime_error.
 */
#include "ogr_reading.h"

#include <gdal.h>
#include <ogr_api.h>

#include <stdexcept>
#include <string>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {

namespace {

// Registering the drivers again on a later call is harmless. GDAL_OF_VECTOR limits the attempt to
// vector drivers.
host::gdal::GdalDatasetPtr Open(const std::filesystem::path& file) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  if (!dataset) throw std::runtime_error("OGR cannot open " + file.string());
  return dataset;
}

}  // namespace

OgrFeature ReadOgrFeature(const std::filesystem::path& file, std::int64_t fid) {
  const auto dataset = Open(file);
  OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
  host::gdal::OgrFeaturePtr feature(OGR_L_GetFeature(layer, fid));
  if (!feature) throw std::runtime_error("no feature " + std::to_string(fid));
  OgrFeature read;
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
    OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
    const QString name = QString::fromUtf8(OGR_Fld_GetNameRef(field));
    // A null pctIS leaves an empty string under its name here but no entry in numbers, so a lookup
    // with at() throws instead of yielding a false 0.
    read.fields[name] = OGR_F_IsFieldSetAndNotNull(feature.get(), i) ? QString::fromUtf8(OGR_F_GetFieldAsString(feature.get(), i)) : QString();
    const OGRFieldType type = OGR_Fld_GetType(field);
    if ((type == OFTReal || type == OFTInteger || type == OFTInteger64) && OGR_F_IsFieldSetAndNotNull(feature.get(), i))
      read.numbers[name] = OGR_F_GetFieldAsDouble(feature.get(), i);
  }
  // The shape is borrowed from the feature, while the point is a new geometry. A centroid could
  // fall outside a concave shape; a point on the surface does not.
  OGRGeometryH shape = OGR_F_GetGeometryRef(feature.get());
  host::gdal::OgrGeometryPtr point(OGR_G_PointOnSurface(shape));
  read.inside = QPointF(OGR_G_GetX(point.get(), 0), OGR_G_GetY(point.get(), 0));
  OGREnvelope envelope;
  OGR_G_GetEnvelope(shape, &envelope);
  read.box = {envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY};
  return read;
}

std::int64_t OgrFeatureCount(const std::filesystem::path& file) {
  const auto dataset = Open(file);
  return OGR_L_GetFeatureCount(GDALDatasetGetLayer(dataset.get(), 0), TRUE);
}

host::Envelope OgrExtent(const std::filesystem::path& file) {
  const auto dataset = Open(file);
  OGREnvelope envelope;
  OGR_L_GetExtent(GDALDatasetGetLayer(dataset.get(), 0), &envelope, TRUE);
  return {envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY};
}

std::vector<QString> OgrOrderBy(const std::filesystem::path& file, const std::string& field, bool descending) {
  const auto dataset = Open(file);
  const std::string layerName = OGR_L_GetName(GDALDatasetGetLayer(dataset.get(), 0));
  const std::string sql = "SELECT \"" + field + "\" FROM \"" + layerName + "\" ORDER BY \"" + field + "\"" +
                          (descending ? " DESC" : " ASC");
  // The result layer belongs to the dataset and must be released before the dataset closes; the
  // features read from it are destroyed one by one first.
  OGRLayerH result = GDALDatasetExecuteSQL(dataset.get(), sql.c_str(), nullptr, nullptr);
  if (result == nullptr) throw std::runtime_error("OGR cannot run " + sql);
  std::vector<QString> values;
  OGR_L_ResetReading(result);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(result)) {
    values.push_back(OGR_F_IsFieldSetAndNotNull(feature, 0) ? QString::fromUtf8(OGR_F_GetFieldAsString(feature, 0)) : QString());
    OGR_F_Destroy(feature);
  }
  GDALDatasetReleaseResultSet(dataset.get(), result);
  return values;
}

}  // namespace quaro::test
