#pragma once

// Files the user adds as layers: which layers a vector file holds, the
// order command-line files go into the map, and the map units as text.

#include <QString>
#include <QStringList>

#include "host/types.h"

namespace quaro::desktop {

// The vector layers of a file (several for a GeoPackage); empty for a file
// that GDAL opens only as a raster, or not at all.
QStringList VectorLayerNames(const QString& path);

// True when GDAL opens the file as a raster and not as vector data.
bool IsRasterFile(const QString& path);

// The order in which files are added, each on top of the ones before:
// rasters first, then everything else, each group in the order given. So
// the last file ends on top, except that polygons are never hidden under a
// raster.
QStringList AddingOrder(const QStringList& paths);

QString MapUnitsText(host::MapUnits units);

}  // namespace quaro::desktop
