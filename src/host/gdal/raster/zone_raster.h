#pragma once

// The zone raster of a feature conversion. It keeps the polygons and the
// grid and yields zones window by window to the tabulation; it reaches the
// disk only when it is written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gdal/raster/tabulation_bridge.h"
#include "host/gdal/raster/zone_layer.h"
#include "host/raster.h"
#include "host/raster_analysis.h"
#include "tabulation/zone_tabulator.h"

namespace quaro::host::gdal {

// The no-data value of a written zone raster (UInt32).
inline constexpr std::uint32_t kZoneNoData = 0xFFFFFFFFu;

class ZoneRaster : public IRaster {
 public:
  ZoneRaster(ZoneLayer layer, std::string folder, std::string name, SpatialReference spatialReference,
             tabulation::TabulationOptions options);

  std::string Name() const override { return name_; }
  std::string WorkspacePath() const override { return folder_; }
  std::string Path() const override;
  int Columns() const override { return layer_.polygons.grid.columns; }
  int Rows() const override { return layer_.polygons.grid.rows; }
  Envelope Extent() const override { return GridExtent(layer_.polygons.grid); }
  double CellSizeX() const override { return layer_.polygons.grid.cellWidth; }
  double CellSizeY() const override { return layer_.polygons.grid.cellHeight; }
  SpatialReference GetSpatialReference() const override { return spatialReference_; }
  std::optional<double> NoDataValue() const override { return kZoneNoData; }
  bool IsIntegerValued() const override { return true; }
  // Row id, "Value", "Count" and, for text keys, the key texts under the
  // key field's shapefile name; one row per key value, in key order.
  TablePtr AttributeTable() override;

  const ZoneLayer& Layer() const { return layer_; }
  // Class areas per zone against the class raster, with each zone's
  // no-data cells and what the ask adds (the host's Tabulate).
  TabulationResult Tabulate(const tabulation::ClassRasterInfo& classes, const std::string& zoneField,
                            const TabulationAsk& ask, const Progress& progress);
  // Cells per zone; counted by a rasterizing pass when no tabulation has.
  const std::vector<std::uint64_t>& ZoneCells();
  void SetZoneCells(std::vector<std::uint64_t> cells);
  // The file the raster is written to.
  std::string TargetPath() const;
  void MarkWritten() { written_ = true; }
  bool IsWritten() const { return written_; }

 private:
  TabulationResult TabulateFractions(const tabulation::ClassRasterInfo& classes, const std::string& zoneField,
                                     const Progress& progress);
  // The zones' own polygons, without the excluded cells'; empty when
  // nothing is excluded.
  tabulation::ZonePolygons ZonePolygonsOnly() const;

  ZoneLayer layer_;
  std::string folder_;
  std::string name_;
  SpatialReference spatialReference_;
  // The keys as the tables made from them keep them (they may outlive the raster).
  std::shared_ptr<const ZoneKeys> SharedKeys();

  tabulation::TabulationOptions options_;
  std::shared_ptr<const std::vector<std::uint64_t>> zoneCells_;  // shared with the attribute table
  TablePtr attributeTable_;
  bool written_ = false;
};

}  // namespace quaro::host::gdal
