/*
 * Writes a GeoTIFF of flags, 1 where the source holds its no-data value and 0 elsewhere. The grid
 * is cut into windows that workers read and test in parallel, each through its own reader, while a
 * mutex lets one at a time write to the shared target. Georeferencing is set before the first
 * cells go out.
 */
#include "host/gdal/raster/is_null_raster.h"

#include <cmath>
#include <mutex>

#include <gdal.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/gdal_open.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/window_plan.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::Grid;
using tabulation::ItemWorker;
using tabulation::RunParallel;
using tabulation::Window;
using tabulation::WindowSize;
using tabulation::WindowSizeForBlocks;
using tabulation::WorkerFactory;

namespace {

// Every window of the grid, without polygons.
std::vector<Window> Windows(const Grid& grid, WindowSize size) {
  // Windows at the east and south edges are cut to fit: 600 columns in steps of 256 give widths of
  // 256, 256 and 88. Both steps must be positive, or the loops would not end.
  std::vector<Window> windows;
  for (int row = 0; row < grid.rows; row += size.rows)
    for (int column = 0; column < grid.columns; column += size.columns)
      windows.push_back({row, column, std::min(size.rows, grid.rows - row), std::min(size.columns, grid.columns - column)});
  return windows;
}

}  // namespace

void IsNullRaster::Write(const std::string& path, int threads, const Progress& progress) const {
  const Grid& grid = source_->GetGrid();
  // The driver lookup below finds nothing until the drivers are registered.
  RegisterGdalDrivers();
  const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER", nullptr};
  GdalDatasetPtr target(GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), grid.columns, grid.rows, 1, GDT_Byte,
                                   const_cast<char**>(options)));
  if (!target) throw Error(errc::kPathFileAccess, kErrorSource, LastGdalMessage("Cannot create " + path));
  // The negative height makes the output north-up even when the source is stored from the south,
  // which fits because the readers hand cells over north-up.
  double transform[6] = {grid.originX, grid.cellWidth, 0, grid.originY, 0, -grid.cellHeight};
  GDALSetGeoTransform(target.get(), transform);
  const std::string wkt = source_->GetSpatialReference().wkt;
  if (!wkt.empty()) GDALSetProjection(target.get(), wkt.c_str());
  GDALRasterBandH band = GDALGetRasterBand(target.get(), 1);

  // Windows follow the source's blocks, not the target's tiles.
  const std::vector<Window> windows =
      Windows(grid, WindowSizeForBlocks(source_->BlockWidth(), source_->BlockHeight(), grid.columns));
  const std::optional<double> noData = source_->NoDataValue();
  std::mutex writing;
  // Each call makes a reader and a buffer for one worker. The shared pointers keep them alive
  // after the factory returns; the rest is captured by reference from this function.
  WorkerFactory factory = [&]() -> ItemWorker {
    auto reader = std::make_shared<ClassWindowReader>(source_->Path());
    auto flags = std::make_shared<std::vector<std::uint8_t>>();
    return [&, reader, flags](int item) {
      const Window& window = windows[static_cast<std::size_t>(item)];
      const double* values = reader->ReadDoubles(window);
      flags->resize(static_cast<std::size_t>(window.CellCount()));
      // NaN never equals itself, so a NaN no-data value needs its own test. With -9999 as no data,
      // the cells 3, -9999 and NaN give 0, 1 and 0; with no value set, all flags are 0.
      for (std::size_t i = 0; i < flags->size(); ++i)
        (*flags)[i] = noData && (values[i] == *noData || (std::isnan(values[i]) && std::isnan(*noData))) ? 1 : 0;
      // Taken after the reading and testing, so that workers wait for each other only while
      // writing.
      std::lock_guard lock(writing);  // one writer on the target handle
      if (GDALRasterIO(band, GF_Write, window.column0, window.row0, window.columns, window.rows, flags->data(),
                       window.columns, window.rows, GDT_Byte, 0, 0) != CE_None)
        throw Error(errc::kDiskFull, kErrorSource, LastGdalMessage("Writing " + path + " failed"));
    };
  };
  RunParallel(static_cast<int>(windows.size()), threads, factory, ProgressCheckOf(progress, "Finding no-data cells"));
}

}  // namespace quaro::host::gdal
