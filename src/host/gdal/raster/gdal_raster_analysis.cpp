/*
 * Runs the raster-analysis operations by joining the zone, class, no-data and polygon code to one
 * set of options. FeaturesToRaster turns features into a ZoneRaster on the grid of the current
 * environment, so SetEnvironment has to come before it. That object is what WriteRaster and the
 * tabulations expect as their zones. Class rasters are instead reopened from their path, and their
 * own grid goes into the tabulation. The factory functions at the end check the thread count
 * before building the object.
 */
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/measured_impervious.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/raster/gdal_raster_dataset.h"
#include "host/gdal/raster/is_null_raster.h"
#include "host/gdal/raster/nodata_touch.h"
#include "host/gdal/raster/raster_polygons.h"
#include "host/gdal/raster/zone_raster.h"
#include "host/gdal/raster/zone_raster_writer.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

// Turns the environment into a grid of square cells anchored at the extent's north-west corner, so
// any misfit shows at the east and south edges.
tabulation::Grid GridOf(const AnalysisEnvironment& environment) {
  const Envelope& extent = environment.extent;
  // Written as a negated comparison so that a NaN cell size is refused along with zero and
  // negative ones.
  if (!(environment.cellSize > 0) || extent.IsEmpty())
    throw Error(errc::kHost, kErrorSource, "The analysis extent and cell size are not set");
  tabulation::Grid grid;
  grid.originX = extent.xmin;
  grid.originY = extent.ymax;
  grid.cellWidth = grid.cellHeight = environment.cellSize;
  // Rounds to the nearest whole cell, so the grid may end short of the extent or beyond it. With
  // cells of 30, a width of 95 gives 3 columns covering 90, and a width of 105 gives 4 covering
  // 120.
  grid.columns = static_cast<int>(std::llround(extent.Width() / environment.cellSize));
  grid.rows = static_cast<int>(std::llround(extent.Height() / environment.cellSize));
  // An extent narrower than half a cell rounds to 0: a width of 10 with cells of 30 ends here.
  if (grid.columns <= 0 || grid.rows <= 0)
    throw Error(errc::kHost, kErrorSource, "The analysis extent holds no cell");
  return grid;
}

// Zones are accepted by their object type, not by their path, so a zone raster reopened from disk
// as a GdalRasterDataset is refused. The result refers to the caller's object and lives no longer
// than it.
ZoneRaster& AsZoneRaster(IRaster& raster) {
  auto* zones = dynamic_cast<ZoneRaster*>(&raster);
  if (!zones) throw Error(errc::kHost, kErrorSource, "\"" + raster.Name() + "\" is not a zone raster of this host");
  return *zones;
}

// The class raster as a dataset on disk, whatever object describes it.
std::shared_ptr<GdalRasterDataset> ClassDataset(IRaster& raster) {
  // Checked before opening, so that a raster without a file gets an error with its name and not
  // GDAL's message about an empty path.
  if (raster.Path().empty())
    throw Error(errc::kHost, kErrorSource, "\"" + raster.Name() + "\" is not a raster on disk");
  auto dataset = std::make_shared<GdalRasterDataset>(raster.Path());
  // Classes are told apart by integer values, so real cells raise a type mismatch, a different
  // code from the missing file above.
  if (!dataset->IsIntegerValued())
    throw Error(errc::kTypeMismatch, kErrorSource, "\"" + raster.Name() + "\" is not an integer raster");
  return dataset;
}

// Keeps the environment between calls, while threads, window size and the reference test are fixed
// at construction. The workspace factory is held by reference and must outlive this object.
class GdalRasterAnalysis final : public IRasterAnalysis {
 public:
  GdalRasterAnalysis(IWorkspaceFactory& workspaces, const RasterAnalysisOptions& options, SliceReader readSlices)
      : workspaces_(workspaces),
        options_{options.threads, {options.windowRows, options.windowColumns}},
        sameReference_(options.sameReference ? options.sameReference
                                             : [](const SpatialReference& a, const SpatialReference& b) {
                                                 // The texts are compared character by character, so
                                                 // one coordinate system spelled in two ways counts
                                                 // as two unless the caller supplies a test.
                                                 return a.wkt == b.wkt;
                                               }),
        readSlices_(std::move(readSlices)) {}

  // Stores the values unchecked. A bad extent or cell size raises an error later, when
  // FeaturesToRaster builds its grid.
  void SetEnvironment(const AnalysisEnvironment& environment) override { environment_ = environment; }
  AnalysisEnvironment Environment() const override { return environment_; }

  RasterPtr FeaturesToRaster(const FeatureDescription& features, const std::string& folder, const std::string& name,
                             const Progress& progress) override {
    // The grid comes first, so an unusable environment fails before any feature is read.
    tabulation::Grid grid = GridOf(environment_);
    ZoneLayer layer = LoadZoneLayer(features, grid, progress, options_.threads, readSlices_);
    SpatialReference reference = environment_.spatialReference;
    // The environment's reference wins; the feature class's own is a fallback that labels the
    // raster and reprojects nothing here.
    if (reference.IsUnknown()) reference = features.featureClass->GetSpatialReference();
    return std::make_shared<ZoneRaster>(std::move(layer), folder, name, std::move(reference), options_);
  }

  void WriteRaster(IRaster& raster, const Progress& progress) override {
    WriteZoneRaster(AsZoneRaster(raster), progress);
  }

  TablePtr TabulateArea(IRaster& zones, const std::string& zoneField, IRaster& classes,
                        const Progress& progress) override {
    return TabulateAreaWithNoData(zones, zoneField, classes, progress).table;
  }

  TabulationResult TabulateAreaWithNoData(IRaster& zones, const std::string& zoneField, IRaster& classes,
                                          const Progress& progress) override {
    // A default ask adds no extra request, so this shares the one path through Tabulate.
    return Tabulate(zones, zoneField, classes, {}, progress);
  }

  // Both inputs are checked before any cell is read. The zone raster does the tabulation itself;
  // this method describes the class raster to it and adds the impervious measure when a path was
  // given.
  TabulationResult Tabulate(IRaster& zones, const std::string& zoneField, IRaster& classes, const TabulationAsk& ask,
                            const Progress& progress) override {
    ZoneRaster& zoneRaster = AsZoneRaster(zones);
    auto dataset = ClassDataset(classes);
    // Passes a way to open readers, not an open handle, because each thread needs a dataset handle
    // of its own.
    tabulation::ClassRasterInfo info{ClassWindowReader::Opener(dataset->Path()), dataset->GetGrid(),
                                     dataset->BlockWidth(), dataset->BlockHeight(), dataset->NoDataValue()};
    if (ask.imperviousPath.empty()) return zoneRaster.Tabulate(info, zoneField, ask, progress);
    // The measure reads as much again: each pass half of the progress.
    TabulationResult result = zoneRaster.Tabulate(info, zoneField, ask, ScaledProgress(0, 0.5, progress));
    // Runs on the same dataset description as the first pass. Halfway through this pass the caller
    // sees 0.75.
    result.measured =
        MeasureImpervious(zoneRaster, zoneField, *dataset, ask, sameReference_, ScaledProgress(0.5, 1, progress));
    return result;
  }

  void CheckImperviousGrid(IRaster& classes, const std::string& imperviousPath) override {
    // The namespace is needed: the member of the same name hides the free function, and a plain
    // call would not compile.
    gdal::CheckImperviousGrid(ClassDataset(classes)->Path(), imperviousPath, sameReference_);
  }

  std::vector<std::int64_t> FeaturesTouchingNoData(IFeatureClass& features, IRaster& classes,
                                                   const Progress& progress) override {
    if (classes.Path().empty())
      throw Error(errc::kHost, kErrorSource, "\"" + classes.Name() + "\" is not a raster on disk");
    // Opens the raster directly and not through ClassDataset, so real-valued rasters are accepted
    // here too.
    return FindFeaturesTouchingNoData(features, GdalRasterDataset(classes.Path()), options_, progress);
  }

  RasterPtr IsNull(IRaster& input, const Progress& progress) override {
    CheckProgress(progress, 0.0, "Finding no-data cells");
    if (input.Path().empty()) throw Error(errc::kHost, kErrorSource, "\"" + input.Name() + "\" is not a raster on disk");
    // No cell is tested yet. The result keeps the source's description, and the flags are computed
    // when IsNullRaster::Write runs.
    return std::make_shared<IsNullRaster>(std::make_shared<GdalRasterDataset>(input.Path()));
  }

  FeatureClassPtr RasterToPolygons(IRaster& input, const std::string& folder, const std::string& name,
                                   const Progress& progress) override {
    return PolygonizeRaster(input, folder, name, workspaces_, options_.threads, progress);
  }

 private:
  IWorkspaceFactory& workspaces_;
  tabulation::TabulationOptions options_;
  SameReference sameReference_;
  SliceReader readSlices_;
  AnalysisEnvironment environment_;
};

}  // namespace

std::unique_ptr<IRasterAnalysis> MakeGdalRasterAnalysis(IWorkspaceFactory& workspaces) {
  // Goes through the other overload so that the default options take the same route and check.
  return MakeGdalRasterAnalysis(workspaces, RasterAnalysisOptions{});
}

std::unique_ptr<IRasterAnalysis> MakeGdalRasterAnalysis(IWorkspaceFactory& workspaces,
                                                        const RasterAnalysisOptions& options, SliceReader readSlices) {
  // 0 passes as the automatic choice and 1024 is the last value accepted; -1 and 1025 raise the
  // error.
  if (options.threads < 0 || options.threads > kMaxThreads)
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The number of threads must be 0 (one per CPU) to " + std::to_string(kMaxThreads) + ", not " +
                    std::to_string(options.threads));
  return std::make_unique<GdalRasterAnalysis>(workspaces, options, std::move(readSlices));
}

}  // namespace quaro::host::gdal
