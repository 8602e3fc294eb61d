#pragma once

// Layer files: a JSON document with the layer's data source and its
// class-breaks renderer, and, beside a shapefile, a QGIS style file
// ("<shapefile base>.qml") with the same classes so that other desktop
// tools draw the layer alike.

#include <string>

#include "host/gdal/gdal_data_source.h"
#include "host/layer.h"
#include "host/renderer.h"

namespace quaro::host::gdal {

std::string LayerFileJson(const std::string& layerName, const DataSource& source,
                          const std::optional<ClassBreaksRenderer>& renderer);
std::string QgisStyleXml(const ClassBreaksRenderer& renderer);

// Writes the layer file (through a temporary file renamed over the old
// one) and, for a shapefile data source with a renderer, the .qml beside it.
void WriteLayerFile(const IFeatureLayer& layer, const std::string& path, const std::string& dataSourcePath = {});

}  // namespace quaro::host::gdal
