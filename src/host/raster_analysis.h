#pragma once

// The raster-analysis operations of the host's raster extension.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/layer.h"
#include "host/progress.h"
#include "host/raster.h"
#include "host/table.h"
#include "util/error.h"

namespace quaro::host {

// Extent and cell size of the analysis; set from the land-cover raster so
// that zone cells coincide with its cells.
struct AnalysisEnvironment {
  Envelope extent;
  double cellSize = 0;
  SpatialReference spatialReference;
};

// The impervious area that an impervious-surface grid measures over each
// zone's classified cells (land-cover no-data cells left out), by the
// tabulation's cell rule, in square map units: cell area x value / 100.
struct MeasuredImpervious {
  std::map<std::int64_t, double> area;  // zone row id -> area, for every zone with classified cells
  // When asked: zone row id -> class value -> area.
  std::map<std::int64_t, std::map<std::int64_t, double>> byClass;
  // Classified cells of the zones without an impervious value (its
  // no-data, or beyond its extent); by fractions the sum of their parts.
  double noDataCells = 0;
};

// A tabulation together with the zone cells that fall on class no data:
// zone row id -> cells, for every zone that has any.
struct TabulationResult {
  TablePtr table;
  std::map<std::int64_t, std::int64_t> noDataCells;
  // By fractions: zone row id -> the sum of the parts of its no-data cells
  // inside it, for every zone that has any (noDataCells holds them rounded).
  std::map<std::int64_t, double> noDataParts;
  // When asked: the row ids (ascending) of the zones whose polygons, closed,
  // meet the closed square of a class cell without data (a shared border or
  // corner is enough), as FeaturesTouchingNoData tells them for features.
  std::vector<std::int64_t> zonesTouchingNoData;
  // The row ids (ascending) of the zones that share land with another zone:
  // a cell whose centre both hold, or by fractions parts of one cell that
  // add up to more than the cell. Each such zone counts all of its own land.
  std::vector<std::int64_t> zonesOverlapping;
  // When the ask names an impervious grid.
  std::optional<MeasuredImpervious> measured;
};

// What a tabulation finds besides the areas.
struct TabulationAsk {
  bool zonesTouchingNoData = false;
  // Each cell weighs for a zone with the exact part of its square that the
  // zone's polygons cover, not by its centre; overlapping zones each get
  // their own part. Touching no data then means a positive part of a
  // no-data cell. Hosts that can't weigh cells raise kNotSupported.
  bool fractions = false;
  // An impervious-surface grid on the classes' lattice: its measured area
  // per zone (and per class when asked), by the same cell rule. Hosts that
  // can't measure raise kNotSupported.
  std::string imperviousPath{};
  bool measuredByClass = false;
};

// The features to convert: all features of the class, or only the given
// object ids, with one value field.
struct FeatureDescription {
  FeatureClassPtr featureClass;
  std::string valueField;
  bool selectedOnly = false;
  std::vector<std::int64_t> selection;
  // Cells whose centre lies in a polygon of these classes (all their
  // features, by the rule that burns the zones) belong to no zone.
  std::vector<FeatureClassPtr> excluded;
  // For a tabulation by fractions: the excluded polygons are taken away
  // from the zones' polygons as shapes instead.
  bool fractions = false;
};

class IRasterAnalysis {
 public:
  virtual ~IRasterAnalysis() = default;

  virtual void SetEnvironment(const AnalysisEnvironment& environment) = 0;
  virtual AnalysisEnvironment Environment() const = 0;

  // A zone raster over the features: a cell takes the value of the polygon
  // that contains its centre (as written, the later feature where two do;
  // a tabulation counts the cell for each of them); other cells have no
  // data. A text value field gives the raster an attribute table holding
  // the texts. The raster is lazy: it is written as `name` in the folder
  // only when WriteRaster asks for it.
  virtual RasterPtr FeaturesToRaster(const FeatureDescription& features, const std::string& folder,
                                     const std::string& name, const Progress& progress) = 0;
  virtual void WriteRaster(IRaster& raster, const Progress& progress) = 0;

  // Zones against classes: one row per zone that holds at least one
  // classified cell (row id = the zone's row id, field 1 the zone value),
  // one field per class value found ("VALUE_" and the value) holding
  // count x cell area. A zone counts every cell whose centre its polygons
  // hold, once, whatever other zones hold the same cell. nullptr when zones and classes do not overlap; a
  // table without rows when they do but the zones' excluded cells are all
  // the classified cells they share.
  virtual TablePtr TabulateArea(IRaster& zones, const std::string& zoneField, IRaster& classes,
                                const Progress& progress) = 0;

  // TabulateArea's table and, from the same pass, the no-data cells of
  // each zone. Hosts that can't count them raise an error.
  virtual TabulationResult TabulateAreaWithNoData(IRaster& /*zones*/, const std::string& /*zoneField*/,
                                                  IRaster& /*classes*/, const Progress& /*progress*/) {
    throw Error(errc::kHost, kErrorSource, "This host does not count no-data cells per zone");
  }

  // The same, and what the ask adds, from the same pass over the classes.
  // Hosts that can't find what is asked raise kNotSupported.
  virtual TabulationResult Tabulate(IRaster& zones, const std::string& zoneField, IRaster& classes,
                                    const TabulationAsk& ask, const Progress& progress) {
    if (ask.zonesTouchingNoData)
      throw Error(errc::kNotSupported, kErrorSource, "This host does not find zones on no-data cells");
    if (ask.fractions)
      throw Error(errc::kNotSupported, kErrorSource, "This host does not weigh cells by their covered parts");
    if (!ask.imperviousPath.empty())
      throw Error(errc::kNotSupported, kErrorSource, "This host does not measure impervious grids");
    return TabulateAreaWithNoData(zones, zoneField, classes, progress);
  }

  // Object ids (ascending) of the features whose polygon, closed, meets
  // the closed square of a cell without data of the classes: a shared
  // border or corner is enough. Hosts that can't tell raise kNotSupported.
  virtual std::vector<std::int64_t> FeaturesTouchingNoData(IFeatureClass& /*features*/, IRaster& /*classes*/,
                                                           const Progress& /*progress*/) {
    throw Error(errc::kNotSupported, kErrorSource, "This host does not find features on no-data cells");
  }

  // Raises an error naming what differs when the impervious grid at the
  // path can't be measured against the classes: another coordinate system,
  // cell size or lattice, or cells that are not whole numbers.
  virtual void CheckImperviousGrid(IRaster& /*classes*/, const std::string& /*imperviousPath*/) {
    throw Error(errc::kNotSupported, kErrorSource, "This host does not measure impervious grids");
  }

  // 1 where the input has no data, 0 elsewhere.
  virtual RasterPtr IsNull(IRaster& input, const Progress& progress) = 0;

  // Simplified polygons with the cell value in "GRIDCODE".
  virtual FeatureClassPtr RasterToPolygons(IRaster& input, const std::string& folder, const std::string& name,
                                           const Progress& progress) = 0;
};

}  // namespace quaro::host
