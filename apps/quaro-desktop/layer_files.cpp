/*
 * Probes files through GDAL to tell vector data from rasters, and uses the answer to list layers
 * and to decide the order of adding. Each question opens the file afresh, so nothing is kept
 * between calls.
 */
#include "layer_files.h"

#include <gdal.h>
#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"

namespace quaro::desktop {

namespace {

using DatasetPtr = host::gdal::GdalDatasetPtr;

DatasetPtr Open(const QString& path, unsigned int kind) {
  // Drivers must be registered before the first open; repeating the call does no harm.
  GDALAllRegister();
  // Probing a file that isn't of this kind is no error worth printing.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  DatasetPtr dataset(GDALOpenEx(path.toUtf8().constData(), kind | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  // Each push needs its pop, or later GDAL errors on this thread would stay silent.
  CPLPopErrorHandler();
  return dataset;
}

}  // namespace

QStringList VectorLayerNames(const QString& path) {
  QStringList names;
  const DatasetPtr dataset = Open(path, GDAL_OF_VECTOR);
  if (!dataset) return names;
  for (int i = 0; i < GDALDatasetGetLayerCount(dataset.get()); ++i) {
    names << QString::fromUtf8(OGR_L_GetName(GDALDatasetGetLayer(dataset.get(), i)));
  }
  return names;
}

bool IsRasterFile(const QString& path) {
  // Vector data wins: a file holding both vector layers and a raster is not a raster here.
  if (!VectorLayerNames(path).isEmpty()) return false;
  return Open(path, GDAL_OF_RASTER) != nullptr;
}

QStringList AddingOrder(const QStringList& paths) {
  QStringList rasters;
  QStringList others;
  // For a.shp, b.tif, c.shp the result is b.tif, a.shp, c.shp. A file that GDAL can't open goes
  // with the others.
  for (const QString& path : paths) (IsRasterFile(path) ? rasters : others) << path;
  return rasters + others;
}

QString MapUnitsText(host::MapUnits units) {
  switch (units) {
    case host::MapUnits::Feet:
      return "Feet";
    case host::MapUnits::Meters:
      return "Meters";
    case host::MapUnits::DecimalDegrees:
      return "Decimal Degrees";
    case host::MapUnits::Unknown:
      return "Unknown Units";
    default:
      return QString("Units %1").arg(static_cast<int>(units));
  }
}

}  // namespace quaro::desktop
