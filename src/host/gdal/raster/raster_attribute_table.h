#pragma once

// A raster's attribute table read through GDAL, as a contract table.

#include <string>

#include "host/table.h"

namespace quaro::host::gdal {

// The raster's attribute table (GDAL RAT of band 1) as a contract table;
// nullptr when the raster has none.
TablePtr ReadAttributeTable(const std::string& path);

}  // namespace quaro::host::gdal
