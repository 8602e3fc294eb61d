#include "host/gdal/attribute_filter_selection.h"

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/ogr_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

std::vector<std::int64_t> SelectByAttributeFilter(const std::string& source, const std::string& where) {
  DataSource parsed = ParseDataSource(source);
  GdalDatasetPtr dataset(GDALOpenEx(parsed.path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset) throw Error(errc::kFileNotFound, kErrorSource, "Can't open " + source + ": " + CPLGetLastErrorMsg());
  OGRLayerH layer = parsed.layerName.empty() ? GDALDatasetGetLayer(dataset.get(), 0)
                                             : GDALDatasetGetLayerByName(dataset.get(), parsed.layerName.c_str());
  if (!layer) throw Error(errc::kFileNotFound, kErrorSource, "No such layer: " + source);
  if (OGR_L_SetAttributeFilter(layer, where.c_str()) != OGRERR_NONE) {
    throw Error(errc::kInvalidProcedureCall, kErrorSource, std::string("Invalid filter: ") + CPLGetLastErrorMsg());
  }
  std::vector<std::int64_t> oids;
  GdalErrorTrap trap;
  OGR_L_ResetReading(layer);
  // A record OGR can't read ends its reading as the last one would.
  std::optional<std::string> failure;
  while (OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    if ((failure = trap.TakeFailure())) break;
    oids.push_back(OGR_F_GetFID(feature.get()));
  }
  if (!failure) failure = trap.TakeFailure();
  if (failure) {
    const std::string after = oids.empty() ? "" : " after FID " + std::to_string(oids.back());
    throw Error(errc::kHost, kErrorSource, "Cannot read " + source + after + ": " + *failure);
  }
  return oids;
}

}  // namespace quaro::host::gdal
