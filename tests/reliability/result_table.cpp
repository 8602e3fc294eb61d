#include "result_table.h"

#include <ogr_api.h>

#include <memory>
#include <stdexcept>

namespace quaro::test {

namespace {

struct DataSourceCloser {
  void operator()(OGRDataSourceH source) const { OGR_DS_Destroy(source); }
};
struct FeatureDestroyer {
  void operator()(OGRFeatureH feature) const { OGR_F_Destroy(feature); }
};

std::optional<double> RealField(OGRFeatureH feature, int index) {
  if (index < 0 || !OGR_F_IsFieldSetAndNotNull(feature, index)) return std::nullopt;
  return OGR_F_GetFieldAsDouble(feature, index);
}

}  // namespace

std::map<std::string, UnitResult> ReadResults(const std::string& shapefile, const std::string& keyField) {
  OGRRegisterAll();
  std::unique_ptr<std::remove_pointer_t<OGRDataSourceH>, DataSourceCloser> source(
      OGROpen(shapefile.c_str(), FALSE, nullptr));
  if (!source) throw std::runtime_error("OGR can't open " + shapefile);
  OGRLayerH layer = OGR_DS_GetLayer(source.get(), 0);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  const int key = OGR_FD_GetFieldIndex(definition, keyField.c_str());
  const int hectares = OGR_FD_GetFieldIndex(definition, "TotHects");
  const int acres = OGR_FD_GetFieldIndex(definition, "TotAcres");
  const int percent = OGR_FD_GetFieldIndex(definition, "pctIS");
  const int complete = OGR_FD_GetFieldIndex(definition, "Complete");
  if (key < 0) throw std::runtime_error(shapefile + " has no field " + keyField);
  std::map<std::string, UnitResult> results;
  OGR_L_ResetReading(layer);
  while (std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, FeatureDestroyer> feature{OGR_L_GetNextFeature(layer)}) {
    const std::string keyText =
        OGR_F_IsFieldSetAndNotNull(feature.get(), key) ? OGR_F_GetFieldAsString(feature.get(), key) : "<null>";
    UnitResult& result = results[keyText];
    result.totHects = RealField(feature.get(), hectares);
    result.totAcres = RealField(feature.get(), acres);
    result.pctIS = RealField(feature.get(), percent);
    if (complete >= 0 && OGR_F_IsFieldSetAndNotNull(feature.get(), complete))
      result.complete = OGR_F_GetFieldAsString(feature.get(), complete);
  }
  return results;
}

}  // namespace quaro::test
