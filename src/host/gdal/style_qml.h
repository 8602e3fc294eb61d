#pragma once

// The result's classes as a QGIS style file (QML), which QGIS reads beside
// a shapefile or from a GeoPackage's "layer_styles".

#include <string>

#include "host/renderer.h"

namespace quaro::host::gdal {

// The symbol of features without a class: a null value, or one outside
// every class.
inline constexpr Rgb kNoDataColor{200, 200, 200};
inline constexpr const char* kNoDataLabel = "No data";

// One rule per class and an else-rule in the neutral symbol for the units
// without a class.
std::string QgisStyleXml(const ClassBreaksRenderer& renderer);

}  // namespace quaro::host::gdal
