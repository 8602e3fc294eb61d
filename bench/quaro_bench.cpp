// Timings of one bench measurement, printed as key=value pairs:
//
//   quaro_bench floor <landcover.tif> <threads>
//     GDAL reading and decoding every block, each thread on its own handle.
//   quaro_bench tabulate <landcover.tif> <units.shp> <field> <threads>
//     the units loaded once (not timed in the pass), then one tabulation
//     pass: rasterizing and counting zone x class, and finding the zones
//     that touch no-data cells, as a run asks (QUARO_BENCH_TOUCH=0: only
//     the counts, as a scenario asks).
//   quaro_bench search <landcover.tif> <units.shp> <field> <threads>
//     the units loaded once, then the separate search for the features
//     that touch no-data cells (a second read of the grid).
//   quaro_bench units <folder> <side> <threads>
//     side x side squares of 20 m, one unit each, over a grid of 1000 x
//     1000 cells of 30 m (written to the folder), held in memory; then the
//     zone conversion, the pass (touches asked) and every row of both
//     tables read, as a run reads them. Prints the memory the unit count
//     costs: the process's peak and what stays, beyond the units loaded.
//   quaro_bench calibrate <landcover.tif> <impervious.tif> <threads>
//     one calibration pass over both grids (per-class histograms of the
//     impervious values), and the process's peak memory.

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gdal.h>
#include <ogr_api.h>

#include "calibration/calibration_pass.h"
#include "host/gdal/raster/calibration_grids.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/memory/memory_feature_class.h"

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, all threads together, so with several threads it can
// grow faster than the wall clock.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Timing starts when the object is made. Print reads the clocks without stopping them, so the
// place of the declaration and of the Print call decide what is measured.
struct Span {
  Clock::time_point wall = Clock::now();
  double cpu = CpuSeconds();
  void Print(const char* name) const {
    std::printf("%s_wall_s=%.3f %s_cpu_s=%.3f\n", name, std::chrono::duration<double>(Clock::now() - wall).count(),
                name, CpuSeconds() - cpu);
  }
};

// Workers draw block numbers from a shared counter until none are left. The result is the time
// that reading and decoding alone take, with nothing counted.
int Floor(const std::string& path, int threads) {
  GDALDatasetH probe = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!probe) return 1;
  GDALRasterBandH band = GDALGetRasterBand(probe, 1);
  int bw = 0, bh = 0;
  GDALGetBlockSize(band, &bw, &bh);
  // Rounded up so that partial blocks at the right and bottom edges count: 1000 columns in blocks
  // of 256 give (1000 + 255) / 256 = 4.
  const int bx = (GDALGetRasterXSize(probe) + bw - 1) / bw, by = (GDALGetRasterYSize(probe) + bh - 1) / bh;
  const std::int64_t cells = static_cast<std::int64_t>(GDALGetRasterXSize(probe)) * GDALGetRasterYSize(probe);
  GDALClose(probe);
  std::atomic<int> next{0};
  std::atomic<std::uint64_t> checksum{0};
  Span span;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // A GDAL dataset handle mustn't be used by several threads at once, so each worker opens its
      // own. That opening is part of the measured time.
      GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
      GDALRasterBandH own = GDALGetRasterBand(dataset, 1);
      // One byte per cell of a whole block; GDAL fills full blocks even where they reach past the
      // raster's edge.
      std::vector<std::uint8_t> block(static_cast<std::size_t>(bw) * bh);
      std::uint64_t sum = 0;
      // fetch_add hands each number to one thread only, and a fast thread simply takes more. With
      // 4 blocks across, item 5 is column 1 of row 1.
      for (int item; (item = next.fetch_add(1)) < bx * by;) {
        // A pass with blocks missing would give a meaningless time, so a failed read ends the
        // process.
        if (GDALReadBlock(own, item % bx, item / bx, block.data()) != CE_None) std::abort();
        sum += block[0] + block[block.size() / 2];  // keep the read alive
      }
      // Added once per thread to keep the shared counter out of the loop. The total doesn't depend
      // on which thread read which block, so it is the same for any thread count.
      checksum += sum;
      GDALClose(dataset);
    });
  // The span is printed after the last worker has finished, so it covers the slowest one.
  for (auto& thread : pool) thread.join();
  span.Print("pass");
  std::printf("cells=%lld checksum=%llu\n", static_cast<long long>(cells), static_cast<unsigned long long>(checksum.load()));
  return 0;
}

// The units as an in-memory feature class, straight from OGR.
quaro::host::FeatureClassPtr LoadUnits(const std::string& path, const std::string& field) {
  GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!dataset) throw std::runtime_error("cannot open " + path);
  OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
  const int index = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), field.c_str());
  // A text field gives text keys; a field of any other type is read as 64-bit integers.
  const bool text = OGR_Fld_GetType(OGR_FD_GetFieldDefn(OGR_L_GetLayerDefn(layer), index)) == OFTString;
  auto units = quaro::host::MakeFeatureClass(
      "units", quaro::host::GeometryType::Polygon,
      {{field, text ? quaro::host::FieldType::Text : quaro::host::FieldType::Integer, 40}});
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    // The geometry belongs to the feature, so its bytes and envelope must be taken before the
    // feature is destroyed below.
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry)));
    OGR_G_ExportToWkb(geometry, wkbNDR, wkb.data());
    OGREnvelope e;
    OGR_G_GetEnvelope(geometry, &e);
    quaro::host::Value key = text ? quaro::host::Value(std::string(OGR_F_GetFieldAsString(feature, index)))
                                  : quaro::host::Value(static_cast<std::int64_t>(OGR_F_GetFieldAsInteger64(feature, index)));
    units->AddFeature(quaro::host::Geometry(std::move(wkb), {e.MinX, e.MinY, e.MaxX, e.MaxY}), {key});
    OGR_F_Destroy(feature);
  }
  // The units hold their own bytes and keys by now, so the dataset can go.
  GDALClose(dataset);
  return units;
}

// Stands in where the analysis wants a workspace factory. It opens nothing and answers null, as
// these measurements work on grids and features already at hand.
struct NoWorkspaces : quaro::host::IWorkspaceFactory {
  std::unique_ptr<quaro::host::IWorkspace> OpenFromFile(const std::string&) override { return nullptr; }
  std::unique_ptr<quaro::host::IRasterWorkspace> OpenRasterWorkspace(const std::string&) override { return nullptr; }
};

// Loads the units, runs one tabulation and prints its time with totals and a digest of the counts.
// The digest lets two runs be compared without keeping their tables.
int Tabulate(const std::string& raster, const std::string& shapefile, const std::string& field, int threads) {
  using namespace quaro::host;
  NoWorkspaces workspaces;
  auto analysis = gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
  auto classes = gdal::OpenGdalRaster(raster);
  // Set before the units are converted, so that the zones are made for the extent, cell size and
  // reference system of the class grid.
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  Span loading;
  RasterPtr zones;
  {
    FeatureDescription features;
    features.featureClass = LoadUnits(shapefile, field);
    features.valueField = field;
    zones = analysis->FeaturesToRaster(features, "", "tmpZone", NoProgress());
  }
  // Covers reading the units and the call that makes the zone grid.
  loading.Print("load");
  Span pass;
  int bands = 0;
  const char* touch = std::getenv("QUARO_BENCH_TOUCH");
  // Touching zones are searched for unless the variable is exactly "0"; leaving it unset asks for
  // them.
  const bool findTouching = !touch || std::string(touch) != "0";
  const char* cellRule = std::getenv("QUARO_BENCH_CELLS");  // "fraction": cells weigh by their parts
  const bool fractions = cellRule && std::string(cellRule) == "fraction";
  // The callback only counts its calls and returns true to let the pass go on; the count is
  // printed as progress_calls.
  TabulationResult result = analysis->Tabulate(
      *zones, "Value", *classes, {.zonesTouchingNoData = findTouching, .fractions = fractions}, [&](double, std::string_view) {
        ++bands;
        return true;
      });
  pass.Print("pass");
  double classified = 0;
  long long noData = 0;
  // A digest of every count, to tell whether two builds count alike.
  std::uint64_t digest = 1469598103934665603ULL;
  // Each step depends on the digest so far, so the order of the values matters as well as the
  // values themselves.
  auto mix = [&](std::uint64_t value) { digest = (digest ^ value) * 1099511628211ULL; };
  if (result.table) {
    const double cellArea = classes->CellSizeX() * classes->CellSizeY();
    // Class columns start at index 2, which is why the class count printed below is the field
    // count less 2. The names go in through std::hash, whose values may differ between standard
    // libraries, so digests compare only between builds that use the same one.
    for (int f = 2; f < result.table->FieldCount(); ++f)
      mix(std::hash<std::string>()(result.table->Field(f).name));
    auto cursor = result.table->Search();
    for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
      mix(static_cast<std::uint64_t>(row->Oid()));
      for (int f = 2; f < result.table->FieldCount(); ++f) {
        // The table holds areas, so dividing by the cell area gives cells: 2700 over 30 x 30 is 3.
        // With fractions this needn't be whole; the total keeps the fraction, while the digest
        // takes the rounded number.
        const double cells = std::get<double>(row->Get(f)) / cellArea;
        classified += cells;
        mix(static_cast<std::uint64_t>(std::llround(cells)));
      }
    }
  }
  // Outside the test for a table, so no-data cells are reported even when no table came back.
  for (const auto& [zone, cells] : result.noDataCells) {
    noData += cells;
    mix(static_cast<std::uint64_t>(zone));
    mix(static_cast<std::uint64_t>(cells));
  }
  std::printf("classified_cells=%.0f nodata_cells=%lld digest=%016llx\n", classified, noData,
              static_cast<unsigned long long>(digest));
  std::printf("cells=%lld zones=%lld classes=%d nodata_zones=%zu touching_zones=%zu progress_calls=%d\n",
              static_cast<long long>(classes->Columns()) * classes->Rows(),
              static_cast<long long>(result.table ? result.table->RowCount() : 0),
              result.table ? result.table->FieldCount() - 2 : 0, result.noDataCells.size(),
              result.zonesTouchingNoData.size(), bands);
  return 0;
}

// Resident and peak memory of the process, KiB, from /proc/self/status.
void Memory(long& resident, long& peak) {
  // Zeros remain if the file can't be read or a key isn't found.
  resident = peak = 0;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    // sscanf leaves its target alone when the line starts differently, so both patterns can be
    // tried on every line.
    std::sscanf(line, "VmRSS: %ld", &resident);
    std::sscanf(line, "VmHWM: %ld", &peak);
  }
  std::fclose(status);
}

// The peak so far becomes the resident memory now.
void ResetPeak() {
  // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size. If the file
  // can't be opened nothing changes, and the peak still includes earlier work.
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// A grid of 1000 x 1000 cells of 30 m: classes in patches, no data (0) in about one cell of twenty.
std::string WriteUnitGrid(const std::string& folder) {
  // The content follows from row and column alone, so every run measures the same grid.
  const std::string path = folder + "/landcover.tif";
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", nullptr};
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 1000, 1000, 1, GDT_Byte, const_cast<char**>(options));
  if (!dataset) throw std::runtime_error("cannot create " + path);
  // North up with the top left corner at (0, 30000): 1000 cells of 30 m cover 0 to 30000 both
  // ways, the square over which SquareUnits spreads its units.
  double transform[6] = {0, 30, 0, 30000, 0, -30};
  GDALSetGeoTransform(dataset, transform);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  // Must be the value written for the empty patches below.
  GDALSetRasterNoDataValue(band, 0);
  static const std::uint8_t kClasses[] = {11, 21, 22, 23, 24, 31, 41, 42, 43, 52, 71, 81, 82, 90, 95, 12, 44, 53, 72, 73};
  std::vector<std::uint8_t> row(1000);
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 1000; ++c) {
      // Patches are 7 rows by 9 columns, and c % 3 varies the class inside them. Row 0, column 0
      // has patch 0, so no data. Column 9 has patch 71 and index 71 % 20 = 11, class 81; column 10
      // has index 72 % 20 = 12, class 82.
      const unsigned patch = static_cast<unsigned>((r / 7) * 131 + (c / 9) * 71);
      row[static_cast<std::size_t>(c)] = (patch % 20 == 0) ? 0 : kClasses[(patch + static_cast<unsigned>(c % 3)) % 20];
    }
    if (GDALRasterIO(band, GF_Write, 0, r, 1000, 1, row.data(), 1000, 1, GDT_Byte, 0, 0) != CE_None)
      throw std::runtime_error("cannot write " + path);
  }
  // Closing writes out what GDAL still holds, so it must come before the path is handed on for
  // reading.
  GDALClose(dataset);
  return path;
}

// side x side squares of 20 m on a lattice over the grid, keyed 1, 2, ...
quaro::host::FeatureClassPtr SquareUnits(int side) {
  auto units = quaro::host::MakeFeatureClass("units", quaro::host::GeometryType::Polygon,
                                             {{"UNIT_ID", quaro::host::FieldType::Integer}});
  // Distance between the lattice points: 30 m with a side of 1000. The second square of the first
  // row then has offset 13 and runs from x = 43 to 63.
  const double spacing = 30000.0 / side;
  // A polygon of one ring in WKB: byte order, type, ring count and point count, then five points
  // of 16 bytes, 93 bytes in all.
  std::vector<std::uint8_t> wkb(1 + 4 + 4 + 4 + 5 * 16);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const double offset = (r * 7 + c * 13) % 21;  // 0 to 20 m: most squares hold a cell centre
      const double x0 = c * spacing + offset, y0 = r * spacing + offset, x1 = x0 + 20, y1 = y0 + 20;
      // The first corner is repeated at the end, as a WKB ring must be closed.
      const double points[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
      std::uint8_t* at = wkb.data();
      *at++ = 1;  // little-endian
      const std::uint32_t type = 3, rings = 1, count = 5;
      // Copied with memcpy because the fields follow a single byte and so aren't aligned.
      std::memcpy(at, &type, 4);
      std::memcpy(at + 4, &rings, 4);
      std::memcpy(at + 8, &count, 4);
      std::memcpy(at + 12, points, sizeof points);
      units->AddFeature(quaro::host::Geometry(wkb, {x0, y0, x1, y1}),
                        {quaro::host::Value(static_cast<std::int64_t>(r) * side + c + 1)});
    }
  return units;
}

// Measures the time and memory that the number of units costs, from zone conversion to reading the
// last row.
int Units(const std::string& folder, int side, int threads) {
  using namespace quaro::host;
  const std::string raster = WriteUnitGrid(folder);
  NoWorkspaces workspaces;
  auto analysis = gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
  auto classes = gdal::OpenGdalRaster(raster);
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  FeatureDescription features;
  // Made before the baseline is taken, so the units' own memory counts in `before` and not in the
  // growth.
  features.featureClass = SquareUnits(side);
  features.valueField = "UNIT_ID";
  long before = 0, peak = 0, after = 0;
  // The order matters: the peak is reset, then the baseline read, then the work begun. Otherwise
  // the peak could still come from writing the grid or making the units.
  ResetPeak();
  Memory(before, peak);
  Span pass;
  std::size_t rows = 0, touching = 0;
  double checksum = 0;
  {
    RasterPtr zones = analysis->FeaturesToRaster(features, "", "tmpZone", NoProgress());
    TabulationResult result = analysis->Tabulate(*zones, "Value", *classes, {.zonesTouchingNoData = true}, NoProgress());
    touching = result.zonesTouchingNoData.size();
    TablePtr attributes = zones->AttributeTable();
    for (auto cursor = result.table->Search(); const Row* row = cursor->Next();) {
      ++rows;
      // Looks up each row's zone in the attribute table by object id, so both tables are really
      // read. The sum keeps those reads in use and gives a figure to compare between runs.
      checksum += std::get<double>(row->Get(2)) + static_cast<double>(std::get<std::int64_t>(attributes->GetRow(row->Oid()).Get(1)));
    }
    // Read while the zones, the result and the attribute table are still alive; after the closing
    // brace the figure would no longer show what they hold.
    Memory(after, peak);
    // From here on `after` is the growth over the baseline, no longer a resident size.
    after -= before;
  }
  pass.Print("pass");
  // Multiplied as double, since a side of 50000 gives 2.5 billion, more than a 32-bit int holds.
  const double units = static_cast<double>(side) * side;
  std::printf("units=%.0f rows=%zu touching_zones=%zu checksum=%.0f\n", units, rows, touching, checksum);
  // KiB are turned into bytes per unit: a growth of 2000 KiB with a side of 100 is 2000 * 1024 /
  // 10000 = 204.8.
  std::printf("base_kib=%ld peak_growth_kib=%ld held_kib=%ld peak_bytes_per_unit=%.1f held_bytes_per_unit=%.1f\n",
              before, peak - before, after, (peak - before) * 1024.0 / units, after * 1024.0 / units);
  return 0;
}

// Times the search for touching features by itself. It passes the units and the class grid
// straight to the search, so no environment is set and no zone grid is made.
int Search(const std::string& raster, const std::string& shapefile, const std::string& field, int threads) {
  using namespace quaro::host;
  NoWorkspaces workspaces;
  auto analysis = gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
  auto classes = gdal::OpenGdalRaster(raster);
  Span loading;
  FeatureClassPtr units = LoadUnits(shapefile, field);
  loading.Print("load");
  Span pass;
  const std::vector<std::int64_t> touching = analysis->FeaturesTouchingNoData(*units, *classes, NoProgress());
  pass.Print("pass");
  std::printf("touching_features=%zu\n", touching.size());
  return 0;
}

// Counts both grids in one pass and prints a digest of the histograms. Opening the grids happens
// before the span starts and isn't in the time.
int Calibrate(const std::string& landCover, const std::string& impervious, int threads) {
  const quaro::host::gdal::CalibrationGrids grids = quaro::host::gdal::OpenCalibrationGrids(
      landCover, impervious, [](const quaro::host::SpatialReference&, const quaro::host::SpatialReference&) { return true; });
  Span pass;
  const quaro::calibration::ClassHistograms histograms =
      quaro::calibration::CountImperviousByClass(grids.landCover, grids.impervious, nullptr, {threads, {}}, {});
  pass.Print("pass");
  std::uint64_t digest = 1469598103934665603ULL, cells = 0;
  for (const auto& [value, histogram] : histograms.classes)
    for (std::size_t i = 0; i < histogram.size(); ++i) {
      // Class and bin are packed into one number, so a count moved to another bin changes the
      // digest: class 21, bin 5 gives 21 * 256 + 5 = 5381. Bins below 256 never run into the
      // class.
      digest = (digest ^ (static_cast<std::uint64_t>(value) << 8 | i)) * 1099511628211ULL;
      digest = (digest ^ histogram[i]) * 1099511628211ULL;
      cells += histogram[i];
    }
  long resident = 0, peak = 0;
  // The peak isn't reset in this mode, so it covers the process from its start, opening the grids
  // included.
  Memory(resident, peak);
  std::printf("counted_cells=%llu classes=%zu digest=%016llx peak_kib=%ld\n", static_cast<unsigned long long>(cells),
              histograms.classes.size(), static_cast<unsigned long long>(digest), peak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // GDAL must know its drivers before any mode opens or creates a dataset.
  GDALAllRegister();
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    // Each mode asks for its exact number of arguments; a wrong number or an unknown mode falls
    // through to the usage text and exit code 2. A thread count that isn't a number makes
    // std::stoi throw, which ends in the handler below with exit code 1.
    if (mode == "floor" && argc == 4) return Floor(argv[2], std::stoi(argv[3]));
    if (mode == "tabulate" && argc == 6) return Tabulate(argv[2], argv[3], argv[4], std::stoi(argv[5]));
    if (mode == "search" && argc == 6) return Search(argv[2], argv[3], argv[4], std::stoi(argv[5]));
    if (mode == "units" && argc == 5) return Units(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    if (mode == "calibrate" && argc == 5) return Calibrate(argv[2], argv[3], std::stoi(argv[4]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro_bench: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: quaro_bench floor <raster> <threads>\n"
               "       quaro_bench tabulate <raster> <units.shp> <field> <threads>\n"
               "       quaro_bench search <raster> <units.shp> <field> <threads>\n"
               "       quaro_bench units <folder> <side> <threads>\n"
               "       quaro_bench calibrate <landcover> <impervious> <threads>\n");
  return 2;
}
