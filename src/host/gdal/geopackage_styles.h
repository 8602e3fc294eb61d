#pragma once

// A layer's style stored in its GeoPackage, in the "layer_styles" table as
// QGIS keeps it there, so that QGIS opens the layer styled with no file
// beside it.

#include <string>

#include <gdal.h>

namespace quaro::host::gdal {

struct GeoPackageStyle {
  std::string tableName;       // the layer the style draws
  std::string geometryColumn;  // its geometry column
  std::string styleName;
  std::string qml;
  std::string sld;
  std::string description;
};

class GeoPackageTransaction;

// Makes the table when missing, replaces a style of that name for the
// layer and makes it the layer's default, the layer's other styles kept
// but no longer default. Written through the dataset as it stands; inside
// the caller's transaction when given, each statement checked by it.
// Raises quaro::Error with GDAL's message when it can't.
void WriteGeoPackageStyle(GDALDatasetH dataset, const GeoPackageStyle& style,
                          GeoPackageTransaction* transaction = nullptr);

}  // namespace quaro::host::gdal
