#pragma once

// Layer files: a JSON document with the layer's data source and its
// class-breaks renderer, and, beside a shapefile, a QGIS style file
// ("<shapefile base>.qml") with the same classes so that other desktop
// tools draw the layer alike. The style file adds one rule for the features
// that no class covers (a unit without "pctIS", outside the grid), drawn in
// the neutral symbol that the desktop draws them in; the layer file keeps
// the renderer's classes only, as layer files already stored have them.

#include <string>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/style_qml.h"
#include "host/layer.h"
#include "host/renderer.h"

namespace quaro::host::gdal {

// The layer file's JSON. A data source path that is not UTF-8 is written as
// a file: URI (FileNameText), which the reader turns back into its bytes.
std::string LayerFileJson(const std::string& layerName, const DataSource& source,
                          const std::optional<ClassBreaksRenderer>& renderer);

// Writes the layer file (through a temporary file renamed over the old
// one) and, with a renderer, the style: the .qml beside a shapefile, or
// the GeoPackage's style row and "<layer name>.qml" beside the layer file.
// dataSourcePath names data that is still to be moved: the layer file is
// then to be put in that path's folder too.
void WriteLayerFile(const IFeatureLayer& layer, const std::string& path, const std::string& dataSourcePath = {});

}  // namespace quaro::host::gdal
