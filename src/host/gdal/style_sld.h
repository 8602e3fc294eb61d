#pragma once

// The result's classes as a Styled Layer Descriptor (SLD 1.1 with
// Symbology Encoding), the form QGIS stores beside the QML in a
// GeoPackage's "layer_styles", for programs that read SLD rather than QML.

#include <string>

#include "host/renderer.h"

namespace quaro::host::gdal {

// One rule per class (its bounds as the QML's rules take them) and an
// else-rule in the neutral symbol for the units without a class.
std::string StyleSld(const std::string& layerName, const ClassBreaksRenderer& renderer);

}  // namespace quaro::host::gdal
