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

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gdal.h>
#include <ogr_api.h>

#include "host/gdal/raster/gdal_raster.h"
#include "host/memory/memory_feature_class.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Span {
  Clock::time_point wall = Clock::now();
  double cpu = CpuSeconds();
  void Print(const char* name) const {
    std::printf("%s_wall_s=%.3f %s_cpu_s=%.3f\n", name, std::chrono::duration<double>(Clock::now() - wall).count(),
                name, CpuSeconds() - cpu);
  }
};

int Floor(const std::string& path, int threads) {
  GDALDatasetH probe = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!probe) return 1;
  GDALRasterBandH band = GDALGetRasterBand(probe, 1);
  int bw = 0, bh = 0;
  GDALGetBlockSize(band, &bw, &bh);
  const int bx = (GDALGetRasterXSize(probe) + bw - 1) / bw, by = (GDALGetRasterYSize(probe) + bh - 1) / bh;
  const std::int64_t cells = static_cast<std::int64_t>(GDALGetRasterXSize(probe)) * GDALGetRasterYSize(probe);
  GDALClose(probe);
  std::atomic<int> next{0};
  std::atomic<std::uint64_t> checksum{0};
  Span span;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
      GDALRasterBandH own = GDALGetRasterBand(dataset, 1);
      std::vector<std::uint8_t> block(static_cast<std::size_t>(bw) * bh);
      std::uint64_t sum = 0;
      for (int item; (item = next.fetch_add(1)) < bx * by;) {
        if (GDALReadBlock(own, item % bx, item / bx, block.data()) != CE_None) std::abort();
        sum += block[0] + block[block.size() / 2];  // keep the read alive
      }
      checksum += sum;
      GDALClose(dataset);
    });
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
  const bool text = OGR_Fld_GetType(OGR_FD_GetFieldDefn(OGR_L_GetLayerDefn(layer), index)) == OFTString;
  auto units = quaro::host::MakeFeatureClass(
      "units", quaro::host::GeometryType::Polygon,
      {{field, text ? quaro::host::FieldType::Text : quaro::host::FieldType::Integer, 40}});
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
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
  GDALClose(dataset);
  return units;
}

struct NoWorkspaces : quaro::host::IWorkspaceFactory {
  std::unique_ptr<quaro::host::IWorkspace> OpenFromFile(const std::string&) override { return nullptr; }
  std::unique_ptr<quaro::host::IRasterWorkspace> OpenRasterWorkspace(const std::string&) override { return nullptr; }
};

int Tabulate(const std::string& raster, const std::string& shapefile, const std::string& field, int threads) {
  using namespace quaro::host;
  NoWorkspaces workspaces;
  auto analysis = gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
  auto classes = gdal::OpenGdalRaster(raster);
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  Span loading;
  RasterPtr zones;
  {
    FeatureDescription features;
    features.featureClass = LoadUnits(shapefile, field);
    features.valueField = field;
    zones = analysis->FeaturesToRaster(features, "", "tmpZone", NoProgress());
  }
  loading.Print("load");
  Span pass;
  int bands = 0;
  const char* touch = std::getenv("QUARO_BENCH_TOUCH");
  const bool findTouching = !touch || std::string(touch) != "0";
  TabulationResult result =
      analysis->Tabulate(*zones, "Value", *classes, {.zonesTouchingNoData = findTouching}, [&](double, std::string_view) {
        ++bands;
        return true;
      });
  pass.Print("pass");
  double classified = 0;
  long long noData = 0;
  // A digest of every count, to tell whether two builds count alike.
  std::uint64_t digest = 1469598103934665603ULL;
  auto mix = [&](std::uint64_t value) { digest = (digest ^ value) * 1099511628211ULL; };
  if (result.table) {
    const double cellArea = classes->CellSizeX() * classes->CellSizeY();
    for (int f = 2; f < result.table->FieldCount(); ++f)
      mix(std::hash<std::string>()(result.table->Field(f).name));
    auto cursor = result.table->Search();
    for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
      mix(static_cast<std::uint64_t>(row->Oid()));
      for (int f = 2; f < result.table->FieldCount(); ++f) {
        const double cells = std::get<double>(row->Get(f)) / cellArea;
        classified += cells;
        mix(static_cast<std::uint64_t>(std::llround(cells)));
      }
    }
  }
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

}  // namespace

int main(int argc, char** argv) {
  GDALAllRegister();
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "floor" && argc == 4) return Floor(argv[2], std::stoi(argv[3]));
    if (mode == "tabulate" && argc == 6) return Tabulate(argv[2], argv[3], argv[4], std::stoi(argv[5]));
    if (mode == "search" && argc == 6) return Search(argv[2], argv[3], argv[4], std::stoi(argv[5]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro_bench: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: quaro_bench floor <raster> <threads>\n"
               "       quaro_bench tabulate <raster> <units.shp> <field> <threads>\n"
               "       quaro_bench search <raster> <units.shp> <field> <threads>\n");
  return 2;
}
