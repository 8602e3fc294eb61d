#pragma once

// The file types Add Data offers, from GDAL's own list of the drivers it
// opens: every file GDAL reads and layer files first, then vector files,
// raster files, each format by its name, and any file.

#include <QStringList>

namespace quaro::desktop {

// "Caption (*.ext ...)" entries, in the order the dialog lists them.
QStringList AddDataFilters();

}  // namespace quaro::desktop
