/*
 * Writes a zone raster to a tiled GeoTIFF and marks it as written. WriteZoneRaster checks the path
 * and the zone values, creates the file, burns and writes the cells window by window, adds the
 * attribute table and closes the dataset. The order matters: the checks come before anything is
 * created, and the raster is marked only after the close has succeeded. A failure in between
 * deletes the file and passes the error on.
 */
#include "host/gdal/raster/zone_raster_writer.h"

#include <filesystem>

#include <cpl_string.h>
#include <gdal.h>
#include <gdal_rat.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_open.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_window.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::BurnInPieces;
using tabulation::Grid;
using tabulation::Slot;
using tabulation::Window;
using tabulation::WindowPlan;
using tabulation::WindowSizeForBlocks;
using tabulation::ZoneWindow;

namespace {

constexpr const char* kMessage = "Writing the zone raster";
// Has to agree with BLOCKXSIZE and BLOCKYSIZE in CreateTiff, since the windows are planned from
// it.
constexpr int kTile = 256;

GdalDatasetPtr CreateTiff(const std::string& path, const Grid& grid, const SpatialReference& reference) {
  RegisterGdalDrivers();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER",
                           nullptr};
  // Clears earlier errors, so that the message below can't come from an unrelated call.
  CPLErrorReset();
  GdalDatasetPtr dataset(GDALCreate(driver, path.c_str(), grid.columns, grid.rows, 1, GDT_UInt32,
                                    const_cast<char**>(options)));
  if (!dataset) throw Error(errc::kPathFileAccess, kErrorSource, LastGdalMessage("Cannot create " + path));
  // The origin is the upper left corner and rows run downwards, hence the negative height: with
  // originY 500 and cells 10 high, row 2 starts at 480.
  double transform[6] = {grid.originX, grid.cellWidth, 0, grid.originY, 0, -grid.cellHeight};
  GDALSetGeoTransform(dataset.get(), transform);
  if (!reference.wkt.empty()) GDALSetProjection(dataset.get(), reference.wkt.c_str());
  GDALSetRasterNoDataValue(GDALGetRasterBand(dataset.get(), 1), kZoneNoData);
  return dataset;
}

void WriteCells(GDALRasterBandH band, const ZoneLayer& layer, const Progress& progress) {
  WindowPlan plan(layer.polygons, WindowSizeForBlocks(kTile, kTile, layer.polygons.grid.columns));
  ZoneWindow zoneWindow(layer.polygons.grid);
  std::vector<std::uint32_t> values;
  for (int item = 0; item < plan.WindowCount(); ++item) {
    CheckProgress(progress, static_cast<double>(item) / plan.WindowCount(), kMessage);
    // The cells may come in pieces, so the window passed to the callback, not the planned one,
    // says where they go.
    BurnInPieces(zoneWindow, layer.polygons, plan.Polygons(item), plan.GetWindow(item),
                 [&](const Window& window, const std::vector<Slot>& slots, const ZoneWindow& burned) {
                   const auto& zonesOfSlot = burned.ZonesOfSlot();
                   values.resize(slots.size());
                   for (std::size_t i = 0; i < slots.size(); ++i) {
                     // Slots number the zones present in a burned window, with 0 for cells no
                     // polygon covers: slot 2 is zonesOfSlot[1]. The zone 0 given to an empty slot
                     // is a filler that the next test discards.
                     const std::uint32_t zone = slots[i] == 0 ? 0 : zonesOfSlot[slots[i] - 1];
                     // The excluded zone lies one past the keys, so it must be ruled out before
                     // keys->values is indexed.
                     values[i] = slots[i] == 0 || layer.IsExcludedZone(zone)
                                     ? kZoneNoData
                                     : static_cast<std::uint32_t>(layer.keys->values[zone]);
                   }
                   if (GDALRasterIO(band, GF_Write, window.column0, window.row0, window.columns, window.rows,
                                    values.data(), window.columns, window.rows, GDT_UInt32, 0, 0) != CE_None)
                     throw Error(errc::kDiskFull, kErrorSource, LastGdalMessage("Writing the zone raster failed"));
                 });
  }
}

void WriteAttributeTable(GDALRasterBandH band, ZoneRaster& raster) {
  const ZoneKeys& keys = *raster.Layer().keys;
  // May run a rasterizing pass of its own when no tabulation has left counts behind.
  const auto& cells = raster.ZoneCells();
  RasterAttributeTablePtr rat(GDALCreateRasterAttributeTable());
  GDALRATCreateColumn(rat.get(), "Value", GFT_Integer, GFU_MinMax);
  GDALRATCreateColumn(rat.get(), "Count", GFT_Integer, GFU_PixelCount);
  if (keys.text) GDALRATCreateColumn(rat.get(), keys.keyField.c_str(), GFT_String, GFU_Name);
  GDALRATSetRowCount(rat.get(), static_cast<int>(keys.Count()));
  for (std::size_t zone = 0; zone < keys.Count(); ++zone) {
    const int row = static_cast<int>(zone);
    GDALRATSetValueAsInt(rat.get(), row, 0, static_cast<int>(keys.values[zone]));
    // The table's integers are signed 32-bit, so larger counts are capped: 3000000000 cells are
    // stored as 2147483647.
    GDALRATSetValueAsInt(rat.get(), row, 1, static_cast<int>(std::min<std::uint64_t>(cells[zone], 0x7FFFFFFF)));
    if (keys.text) GDALRATSetValueAsString(rat.get(), row, 2, keys.texts[zone].c_str());
  }
  if (GDALSetDefaultRAT(band, rat.get()) != CE_None)
    throw Error(errc::kHost, kErrorSource, LastGdalMessage("Writing the zone attribute table failed"));
}

}  // namespace

void WriteZoneRaster(ZoneRaster& raster, const Progress& progress) {
  const std::string path = raster.TargetPath();
  // Stays outside the try block, whose handler deletes the file at this path and would otherwise
  // remove one that was there before.
  if (std::filesystem::exists(path))
    throw Error(errc::kFileAlreadyExists, kErrorSource, "The raster \"" + path + "\" already exists");
  const ZoneLayer& layer = raster.Layer();
  // 4294967295 marks no data, so the largest value accepted is 4294967294. Checking here saves
  // creating a file that can't hold the zones.
  for (std::int64_t value : layer.keys->values)
    if (value < 0 || value >= static_cast<std::int64_t>(kZoneNoData))
      throw Error(errc::kOverflow, kErrorSource,
                  "The zone value " + std::to_string(value) + " does not fit an unsigned 32-bit raster");
  try {
    GdalDatasetPtr dataset = CreateTiff(path, layer.polygons.grid, raster.GetSpatialReference());
    GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
    CallTabulation([&] { WriteCells(band, layer, progress); });
    WriteAttributeTable(band, raster);
    // Closing flushes what GDAL still holds, and an error there shows only in GDAL's error state.
    // So the state is cleared, the dataset closed and the state read, in this order.
    CPLErrorReset();
    dataset.reset();
    if (CPLGetLastErrorType() >= CE_Failure)
      throw Error(errc::kDiskFull, kErrorSource, LastGdalMessage("Writing the zone raster failed"));
  } catch (...) {
    // The dataset belongs to the try block and is closed by the time this runs, so the file is no
    // longer open when it is deleted.
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (driver && std::filesystem::exists(path)) GDALDeleteDataset(driver, path.c_str());
    throw;
  }
  // From here on Path() returns the file. The last progress call is outside the try block, so it
  // can't cause the finished file to be deleted.
  raster.MarkWritten();
  CheckProgress(progress, 1.0, kMessage);
}

}  // namespace quaro::host::gdal
