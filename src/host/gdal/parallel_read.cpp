#include "host/gdal/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "host/gdal/feature_outline.h"
#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/ogr_store.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "tabulation/parallel_windows.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::ItemWorker;
using tabulation::RunParallel;
using tabulation::ThreadCount;
using tabulation::WorkerFactory;

namespace {

// Records below this are read by one cursor: the handles cost more.
constexpr std::int64_t kParallelFrom = 4096;
// Readers beyond a few only wait on each other: every record read is
// fresh memory, and the system hands memory to one thread at a time.
constexpr int kMostReaders = 4;

// How a shapefile is cut into slices of records, one reader a slice.
struct SlicePlan {
  DataSource file;
  std::int64_t records = 0;
  int workers = 0;
  int slices = 0;
  std::int64_t size = 0;
};

std::optional<SlicePlan> PlanSlices(IFeatureClass& source, int threads) {
  auto* ogr = dynamic_cast<OgrTableBase<IFeatureClass>*>(&source);
  if (!ogr || !ogr->Store()->IsShapefile() || ogr->Store()->IsWritable()) return std::nullopt;
  SlicePlan plan;
  plan.workers = std::min(ThreadCount(threads), kMostReaders);
  if (plan.workers < 2) return std::nullopt;
  // Also checks that the files agree on their records, before any thread reads.
  plan.records = source.FeatureCount();
  if (plan.records < kParallelFrom) return std::nullopt;
  plan.file = ogr->Store()->Source();
  plan.slices = plan.workers * 2;
  plan.size = (plan.records + plan.slices - 1) / plan.slices;
  return plan;
}

// A slice of record indices [first, end) read through a handle of its own.
void ReadSlice(OgrStore& store, std::int64_t first, std::int64_t end, const std::vector<std::int64_t>* selection,
               const std::function<void(const Row&)>& take) {
  OGRLayerH layer = store.Layer();
  GdalErrorTrap trap;
  OGR_L_ResetReading(layer);
  if (first > 0 && OGR_L_SetNextByIndex(layer, first) != OGRERR_NONE)
    throw Error(errc::kHost, kErrorSource, "Cannot go to record " + std::to_string(first + 1));
  for (std::int64_t record = first; record < end; ++record) {
    OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)};
    if (std::optional<std::string> failure = trap.TakeFailure()) throw Error(errc::kHost, kErrorSource, *failure);
    if (!feature) break;
    if (selection && !std::binary_search(selection->begin(), selection->end(), OGR_F_GetFID(feature.get()))) continue;
    take(store.ToRow(feature.get()));
  }
}

// Every slice read on the plan's threads, take(slice, row) called on the
// slice's thread; false when a thread met a damaged record.
bool ReadSlices(const SlicePlan& plan, const std::vector<std::int64_t>* selection, const Progress& progress,
                const std::function<void(int slice, const Row& row)>& take, const char* message = "Reading polygons") {
  // The handles are opened here, each reading the shapefile's .prj through
  // PROJ's database: threads take it one at a time, and a new thread opens
  // it anew; on this thread it is open already.
  std::vector<std::shared_ptr<OgrStore>> stores;
  try {
    for (int worker = 0; worker < plan.workers; ++worker)
      stores.push_back(OgrStore::Open(plan.file.path, plan.file.layerName, false));
  } catch (const Error&) {
    return false;
  }
  std::atomic<std::size_t> nextStore{0};
  WorkerFactory factory = [&]() -> ItemWorker {
    std::shared_ptr<OgrStore> store = stores.at(nextStore++);
    return [&, store](int item) {
      const std::int64_t first = static_cast<std::int64_t>(item) * plan.size;
      ReadSlice(*store, first, std::min(plan.records, first + plan.size), selection,
                [&](const Row& row) { take(item, row); });
    };
  };
  try {
    RunParallel(plan.slices, plan.workers, factory, ProgressCheckOf(progress, message));
  } catch (const Error& error) {
    if (error.number() == errc::kCancelled) throw;
    return false;
  }
  return true;
}

}  // namespace

std::optional<FeatureColumns> ReadShapefileInParallel(IFeatureClass& source, int keyPosition,
                                                      const std::vector<std::int64_t>* selection, int threads,
                                                      const Progress& progress) {
  const std::optional<SlicePlan> plan = PlanSlices(source, threads);
  if (!plan) return std::nullopt;
  std::vector<FeatureColumns> read(static_cast<std::size_t>(plan->slices));
  const bool done = ReadSlices(*plan, selection, progress, [&](int slice, const Row& row) {
    if (!row.Shape().IsEmpty()) read[static_cast<std::size_t>(slice)].Add(row.Get(keyPosition), row.Shape(), row.Oid());
  });
  if (!done) return std::nullopt;
  FeatureColumns all;
  std::size_t features = 0;
  for (const FeatureColumns& slice : read) features += slice.Size();
  all.Reserve(features);
  for (FeatureColumns& slice : read) all.Append(std::move(slice));
  return all;
}

bool ReadShapefileSlices(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                         const Progress& progress, const char* message, const std::function<void(int slices)>& prepare,
                         const std::function<void(int slice, const Row& row)>& take) {
  const std::optional<SlicePlan> plan = PlanSlices(source, threads);
  if (!plan) return false;
  prepare(plan->slices);
  return ReadSlices(*plan, selection, progress, take, message);
}

bool VisitShapefileOutlinesInParallel(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                                      int keyPosition, const std::function<void(const FeatureOutline&)>& visit) {
  const std::optional<SlicePlan> plan = PlanSlices(source, threads);
  if (!plan) return false;
  std::vector<std::vector<FeatureOutline>> read(static_cast<std::size_t>(plan->slices));
  const bool done = ReadSlices(*plan, selection, NoProgress(), [&](int slice, const Row& row) {
    read[static_cast<std::size_t>(slice)].push_back(OutlineOf(row, keyPosition));
  });
  if (!done) return false;
  for (std::vector<FeatureOutline>& slice : read) {
    for (const FeatureOutline& outline : slice) visit(outline);
    slice = {};
  }
  return true;
}

}  // namespace quaro::host::gdal
