#pragma once

// Reading back the layer files that WriteLayerFile writes: the layer's
// name, its data source and its class-breaks renderer, and opening them as
// a feature layer drawn with that renderer.

#include <optional>
#include <string>

#include "host/gdal/gdal_data_source.h"
#include "host/layer.h"
#include "host/renderer.h"

namespace quaro::host::gdal {

struct LayerFileContent {
  std::string name;
  DataSource source;
  std::optional<ClassBreaksRenderer> renderer;
};

// True for a path ending in ".lyr", in any case.
bool IsLayerFilePath(const std::string& path);

// Parses a layer file's text; origin names the file in messages. Raises
// quaro::Error saying what is wrong when the text isn't a layer file.
LayerFileContent ParseLayerFile(const std::string& json, const std::string& origin);

// Reads and parses a layer file. A relative data source is taken from the
// layer file's folder.
LayerFileContent ReadLayerFile(const std::string& path);

// The layer file's data as a feature layer with the file's name and
// renderer. Raises quaro::Error (and opens nothing) when the file is
// malformed, its data can't be opened, or the renderer's field isn't there.
FeatureLayerPtr OpenLayerFile(const std::string& path);

}  // namespace quaro::host::gdal
