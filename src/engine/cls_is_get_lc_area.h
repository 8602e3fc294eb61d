#pragma once

// Land area and impervious area of every land-cover class in every
// analysis unit: the units are rasterized onto the land-cover grid, class
// areas are tabulated per unit, converted to acres ("Feet") or hectares
// ("Meters") and multiplied by the class's coefficient.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/application.h"
#include "host/layer.h"
#include "host/progress.h"
#include "host/table.h"
#include "params/run_request.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kGetLCAreaModule = "clsISGetLCArea";
inline constexpr double kSquareFeetToAcres = 0.000022956;
inline constexpr double kSquareMetersToHectares = 0.0001;

// The factor that turns square map units into the output unit; 0 for a
// unit other than feet or metres.
double AreaFactor(GridUnit units);

class KeptTables;

// What every tabulation of one run shares: the work folder, the grid, its
// classes and how their coefficients are chosen.
struct LandCoverRun {
  std::string workFolder;
  host::RasterLayerPtr lcTheme;
  const LandClasses* classes = nullptr;  // nullptr: no class has a coefficient
  PopDensityOption popDensity = PopDensityOption::High;
  GridUnit units = GridUnit::Other;
  // Set when the run keeps its intermediate data: the area tables go
  // there and the zone rasters are written into "temp".
  KeptTables* kept = nullptr;
  // Fraction: a cell counts toward a unit with the exact part of it inside.
  CellRule cells = CellRule::Centre;
};

// One tabulation: the units, the field that keys them, and the names of
// the zone raster and the area table it makes in "temp".
struct LCAreaRequest {
  LandCoverRun landCover;
  host::FeatureLayerPtr analysisTheme;
  std::string zoneField;
  std::string tmpZone;
  std::string areaTemp;
};

class clsISGetLCArea {
 public:
  clsISGetLCArea(host::IApplication& application, ui::Prompts& prompts, host::Progress progress = host::NoProgress());

  // Cells whose centre lies in these polygons count for no unit (by
  // fractions: the parts of cells inside them).
  void ExcludeCellsIn(std::vector<host::FeatureClassPtr> featureClasses) { excluded_ = std::move(featureClasses); }

  // The filled area table, or nullptr after a failure already shown.
  host::TablePtr isGetLCArea(const LCAreaRequest& request);

  // Whether the next tabulations also find, in the same pass, the units
  // that touch cells without data (the run's own does; scenarios don't).
  void FindKeysTouchingNoData(bool find) { findKeysTouchingNoData_ = find; }
  // The last tabulation's units whose polygons, closed, meet the closed
  // square of a cell without data, by their keys as the area table holds
  // them; nullopt when not asked or when the host can't tell.
  const std::optional<std::vector<std::string>>& KeysTouchingNoData() const { return keysTouchingNoData_; }
  // The last tabulation's units that share land with another unit, by key
  // as the area table holds them; empty when none does or the host can't tell.
  const std::vector<std::string>& OverlappingKeys() const { return overlappingKeys_; }

  // Whether the next tabulations also count, in the same pass, each unit's
  // no-data cells (those whose centre lies in it, as for the land area).
  void CountNoDataCells(bool count) { countNoData_ = count; }
  // The last tabulation's no-data area (in the run's units) of each unit
  // that has any, by key as the area table holds it; nullopt when not asked.
  using KeyAreas = std::vector<std::pair<std::string, double>>;
  const std::optional<KeyAreas>& NoDataAreas() const { return noDataAreas_; }

  // Whether the next tabulations also measure, in a pass of their own by
  // the same cell rule, the impervious area of the grid at this path (empty:
  // none), per unit and, when byClass, per unit and class.
  void MeasureImpervious(std::string path, bool byClass) {
    imperviousPath_ = std::move(path);
    measuredByClass_ = byClass;
  }
  // The last tabulation's measured areas (in the run's units) of each unit
  // with classified cells, by key; nullopt when not asked.
  struct KeyMeasure {
    std::string key;
    double area = 0;
    std::vector<std::pair<std::int64_t, double>> byClass;  // when asked
  };
  const std::optional<std::vector<KeyMeasure>>& Measured() const { return measured_; }
  // The classified cells without an impervious value that the last measure met.
  double MeasuredNoDataCells() const { return measuredNoDataCells_; }

 private:
  host::TablePtr Tabulate(const LCAreaRequest& request);
  bool CalculateAreas(host::ITable& areaTable, host::ITable& tabulated, const std::string& keyField, GridUnit units,
                      const host::IRaster& landCover);
  std::string AnalysisFieldValues(const std::string& keyField, std::int64_t rowId);
  double LookupCoefficient(const LandClass* landClass, const std::string& key) const;
  host::RasterLayerPtr ConvertShapeToRaster(host::IFeatureLayer& analysis, const host::IRasterLayer& landCover,
                                            const std::string& keyField, const std::string& rasterName);
  void CheckRasterExtension();

  host::IApplication& application_;
  ui::Prompts& prompts_;
  host::Progress progress_;
  std::vector<host::FeatureClassPtr> excluded_;

  std::string workFolder_;
  host::FeatureLayerPtr analysisLayer_;
  host::RasterLayerPtr zoneLayer_;
  host::TablePtr zoneAttributes_;  // read once per tabulation
  const LandClasses* landClasses_ = nullptr;
  PopDensityOption popDensity_ = PopDensityOption::High;
  bool rasterizingFailed_ = false;
  bool noOverlap_ = false;
  bool findKeysTouchingNoData_ = false;
  bool fractions_ = false;  // the tabulation under way weighs cells by their parts
  std::optional<std::vector<std::string>> keysTouchingNoData_;
  std::vector<std::string> overlappingKeys_;
  bool countNoData_ = false;
  std::optional<KeyAreas> noDataAreas_;
  std::string imperviousPath_;
  bool measuredByClass_ = false;
  std::optional<std::vector<KeyMeasure>> measured_;
  double measuredNoDataCells_ = 0;
};

}  // namespace quaro::engine
