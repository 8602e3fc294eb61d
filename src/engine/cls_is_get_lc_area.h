#pragma once

// Land area and impervious area of every land-cover class in every
// analysis unit: the units are rasterized onto the land-cover grid, class
// areas are tabulated per unit, converted to acres ("Feet") or hectares
// ("Meters") and multiplied by the class's coefficient.

#include <cstdint>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/table.h"
#include "params/read_params.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kGetLCAreaModule = "clsISGetLCArea";
inline constexpr double kSquareFeetToAcres = 0.000022956;
inline constexpr double kSquareMetersToHectares = 0.0001;

// The factor that turns square map units into the output unit; 0 for an
// unknown units text.
double AreaFactor(const std::string& units);

class clsISGetLCArea {
 public:
  explicit clsISGetLCArea(ui::Prompts& prompts, host::Progress progress = host::NoProgress());

  void Application(host::IApplication& application) { application_ = &application; }
  // Cells whose centre lies in these polygons count for no unit.
  void ExcludeCellsIn(std::vector<host::FeatureClassPtr> featureClasses) { excluded_ = std::move(featureClasses); }

  // The filled area table, or nullptr after a failure already shown.
  host::TablePtr isGetLCArea(const std::string& pWorkspace, const host::FeatureLayerPtr& AnalysisTheme,
                             const host::RasterLayerPtr& lcTheme, const std::string& ValueField,
                             const std::string& ZoneField, const std::string& popDS, const std::string& LCUnits,
                             const ParamDictionary& dictCL, const std::string& tmpZone,
                             const std::string& areaTemp);

 private:
  host::TablePtr Tabulate(const host::RasterLayerPtr& lcTheme, const std::string& ZoneField,
                          const std::string& LCUnits, const std::string& tmpZone, const std::string& areaTemp);
  bool CalculateAreas(host::ITable& areaTable, host::ITable& tabulated, const std::string& keyField,
                      const std::string& units, const host::IRaster& landCover);
  std::string AnalysisFieldValues(const std::string& keyField, std::int64_t rowId);
  double LookupCoefficient(const std::string& classValue, const std::string& key) const;
  host::RasterLayerPtr ConvertShapeToRaster(host::IFeatureLayer& analysis, const host::IRasterLayer& landCover,
                                            const std::string& keyField, const std::string& rasterName);
  void CheckRasterExtension();

  ui::Prompts& prompts_;
  host::Progress progress_;
  host::IApplication* application_ = nullptr;
  std::vector<host::FeatureClassPtr> excluded_;

  std::string workFolder_;
  host::FeatureLayerPtr analysisLayer_;
  host::RasterLayerPtr zoneLayer_;
  const ParamDictionary* landClasses_ = nullptr;
  std::string popDS_;
  bool rasterizingFailed_ = false;
  bool noOverlap_ = false;
};

}  // namespace quaro::engine
