/*
 * Reads the attribute fields of vector files through the GDAL C API into maps keyed by the text of
 * a key field. Both readers take a dataset handle from OpenVector, find the key field by name and
 * walk the layer up to the null that ends it. The dataset owns the layer and its definition, so
 * the handle has to stay alive until the walk is over. Features with the same key text, null keys
 * included, share one map entry.
 */
#include "result_table.h"

#include <gdal.h>
#include <ogr_api.h>

#include <stdexcept>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {

namespace {

// OGR_FD_GetFieldIndex gives -1 for a field the layer lacks, so a missing field and a null value
// both come back as nullopt. The index has to be tested before OGR is asked about it.
std::optional<double> RealField(OGRFeatureH feature, int index) {
  if (index < 0 || !OGR_F_IsFieldSetAndNotNull(feature, index)) return std::nullopt;
  return OGR_F_GetFieldAsDouble(feature, index);
}

host::gdal::GdalDatasetPtr OpenVector(const std::string& path) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr source(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!source) throw std::runtime_error("OGR can't open " + path);
  return source;
}

// Returning a std::string copies the text out of the buffer that OGR keeps for the feature.
std::string KeyText(OGRFeatureH feature, int key) {
  return OGR_F_IsFieldSetAndNotNull(feature, key) ? OGR_F_GetFieldAsString(feature, key) : "<null>";
}

}  // namespace

std::map<std::string, UnitResult> ReadResults(const std::string& shapefile, const std::string& keyField) {
  const host::gdal::GdalDatasetPtr source = OpenVector(shapefile);
  OGRLayerH layer = GDALDatasetGetLayer(source.get(), 0);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  const int key = OGR_FD_GetFieldIndex(definition, keyField.c_str());
  const int hectares = OGR_FD_GetFieldIndex(definition, "TotHects");
  const int acres = OGR_FD_GetFieldIndex(definition, "TotAcres");
  const int percent = OGR_FD_GetFieldIndex(definition, "pctIS");
  const int complete = OGR_FD_GetFieldIndex(definition, "Complete");
  if (key < 0) throw std::runtime_error(shapefile + " has no field " + keyField);
  std::map<std::string, UnitResult> results;
  OGR_L_ResetReading(layer);
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    UnitResult& result = results[KeyText(feature.get(), key)];
    result.totHects = RealField(feature.get(), hectares);
    result.totAcres = RealField(feature.get(), acres);
    result.pctIS = RealField(feature.get(), percent);
    // A missing or null field leaves the text as it was, which is empty for a new key.
    if (complete >= 0 && OGR_F_IsFieldSetAndNotNull(feature.get(), complete))
      result.complete = OGR_F_GetFieldAsString(feature.get(), complete);
  }
  return results;
}

std::map<std::string, UnitNumbers> ReadNumberFields(const std::string& path, const std::string& keyField,
                                                    const std::string& layerName) {
  const host::gdal::GdalDatasetPtr source = OpenVector(path);
  OGRLayerH layer = layerName.empty() ? GDALDatasetGetLayer(source.get(), 0)
                                      : GDALDatasetGetLayerByName(source.get(), layerName.c_str());
  if (!layer) throw std::runtime_error(path + " has no layer " + layerName);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  const int key = OGR_FD_GetFieldIndex(definition, keyField.c_str());
  if (key < 0) throw std::runtime_error(path + " has no field " + keyField);
  std::map<std::string, UnitNumbers> units;
  OGR_L_ResetReading(layer);
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    UnitNumbers& numbers = units[KeyText(feature.get(), key)];
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
      OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
      // Integer fields are skipped along with text and dates. A unit of a layer without real
      // fields still has its entry, holding an empty map.
      if (OGR_Fld_GetType(field) != OFTReal) continue;
      numbers[OGR_Fld_GetNameRef(field)] = RealField(feature.get(), i);
    }
  }
  return units;
}

}  // namespace quaro::test
