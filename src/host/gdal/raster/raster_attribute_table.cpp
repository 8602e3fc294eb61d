#include "host/gdal/raster/raster_attribute_table.h"

#include <gdal.h>

#include "host/gdal/raster/gdal_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

TablePtr ReadAttributeTable(const std::string& path) {
  DatasetHandle dataset = OpenRasterReadOnly(path);
  GDALRasterAttributeTableH rat = GDALGetDefaultRAT(GDALGetRasterBand(dataset.get(), 1));
  if (!rat || GDALRATGetRowCount(rat) == 0) return nullptr;
  // Needs the in-memory table; until it lands a table is refused, not faked.
  throw Error(errc::kInternal, kErrorSource, "Raster attribute tables are not supported yet (" + path + ")");
}

}  // namespace quaro::host::gdal
