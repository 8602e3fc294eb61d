#include "host/gdal/attribute_filter_selection.h"

#include <algorithm>
#include <optional>

#include <ogr_feature.h>
#include <ogrsf_frmts.h>

#include "host/gdal/filter_functions.h"
#include "host/gdal/gdal_data_source.h"
#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/ogr_handles.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kMessage = "Selecting features";
// A filter can cost milliseconds a feature (a LIKE with several wildcards on
// long text): the cancel check comes often.
constexpr std::int64_t kFeaturesBetweenChecks = 16;

[[noreturn]] void RefuseFilter(const std::string& why) {
  throw Error(errc::kInvalidProcedureCall, kErrorSource, "Invalid filter: " + why);
}

// The expression, compiled by OGR's own SQL parser: one expression, never
// a statement, whatever the layer's driver would make of it.
void Compile(OGRFeatureQuery& query, OGRLayerH layer, const std::string& where) {
  if (std::optional<std::string> function = ForeignFunctionIn(where))
    RefuseFilter(*function + "() is not a function of OGR SQL, in which the filter is read for every format "
                             "(a GeoPackage's too, so SQLite's own functions are not available); OGR SQL's are "
                             "CAST, SUBSTR, CONCAT and HSTORE_GET_VALUE");
  GdalErrorTrap trap;
  if (query.Compile(OGRLayer::FromHandle(layer), where.c_str()) != OGRERR_NONE)
    RefuseFilter(trap.TakeFailure().value_or("the expression cannot be read"));
}

// Only the fields the expression reads are fetched; the geometry only when
// it reads one of OGR's geometry fields.
void IgnoreUnusedFields(OGRFeatureQuery& query, OGRLayerH layer) {
  StringListPtr used(query.GetUsedFields());
  auto isUsed = [&](const char* name) {
    for (char** field = used.get(); field && *field; ++field)
      if (SameTextIgnoringCase(*field, name)) return true;
    return false;
  };
  bool readsGeometry = false;
  for (char** field = used.get(); field && *field; ++field)
    readsGeometry |= SameTextIgnoringCase(std::string(*field).substr(0, 8), "OGR_GEOM");
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  std::vector<const char*> ignored;
  for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
    const char* name = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i));
    if (!isUsed(name)) ignored.push_back(name);
  }
  if (!readsGeometry) ignored.push_back("OGR_GEOMETRY");
  if (!isUsed("OGR_STYLE")) ignored.push_back("OGR_STYLE");
  ignored.push_back(nullptr);
  OGR_L_SetIgnoredFields(layer, ignored.data());  // a driver that can't ignore fields reads them all
}

}  // namespace

std::vector<std::int64_t> SelectByAttributeFilter(const std::string& source, const std::string& where,
                                                  const Progress& progress) {
  DataSource parsed = ParseDataSource(source);
  GdalDatasetPtr dataset(GDALOpenEx(parsed.path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset) throw Error(errc::kFileNotFound, kErrorSource, "Can't open " + source + ": " + CPLGetLastErrorMsg());
  OGRLayerH layer = parsed.layerName.empty() ? GDALDatasetGetLayer(dataset.get(), 0)
                                             : GDALDatasetGetLayerByName(dataset.get(), parsed.layerName.c_str());
  if (!layer) throw Error(errc::kFileNotFound, kErrorSource, "No such layer: " + source);
  OGRFeatureQuery query;
  Compile(query, layer, where);
  IgnoreUnusedFields(query, layer);

  const double total = static_cast<double>(std::max<GIntBig>(1, OGR_L_GetFeatureCount(layer, FALSE)));
  std::vector<std::int64_t> oids;
  GdalErrorTrap trap;
  OGR_L_ResetReading(layer);
  // A record OGR can't read ends its reading as the last one would.
  std::optional<std::string> failure;
  std::optional<std::int64_t> lastRead;
  std::int64_t read = 0;
  while (OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    if ((failure = trap.TakeFailure())) break;
    if (++read % kFeaturesBetweenChecks == 0) CheckProgress(progress, std::min(1.0, read / total), kMessage);
    lastRead = OGR_F_GetFID(feature.get());
    if (query.Evaluate(OGRFeature::FromHandle(feature.get()))) oids.push_back(*lastRead);
  }
  if (!failure) failure = trap.TakeFailure();
  if (failure) {
    const std::string after = lastRead ? " after FID " + std::to_string(*lastRead) : "";
    throw Error(errc::kHost, kErrorSource, "Cannot read " + source + after + ": " + *failure);
  }
  CheckProgress(progress, 1.0, kMessage);
  return oids;
}

}  // namespace quaro::host::gdal
