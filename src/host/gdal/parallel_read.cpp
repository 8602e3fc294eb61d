#include "host/gdal/parallel_read.h"

#include <algorithm>
#include <memory>

#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/ogr_store.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/raster/parallel_windows.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// Records below this are read by one cursor: the handles cost more.
constexpr std::int64_t kParallelFrom = 4096;
// Readers beyond a few only wait on each other: every record read is
// fresh memory, and the system hands memory to one thread at a time.
constexpr int kMostReaders = 4;

// A slice of record indices [first, end) read through a handle of its own.
void ReadSlice(OgrStore& store, std::int64_t first, std::int64_t end, int keyPosition,
               const std::vector<std::int64_t>* selection, FeatureColumns& slice) {
  OGRLayerH layer = store.Layer();
  GdalErrorTrap trap;
  OGR_L_ResetReading(layer);
  if (first > 0 && OGR_L_SetNextByIndex(layer, first) != OGRERR_NONE)
    throw Error(errc::kHost, kErrorSource, "Cannot go to record " + std::to_string(first + 1));
  for (std::int64_t record = first; record < end; ++record) {
    OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)};
    if (std::optional<std::string> failure = trap.TakeFailure()) throw Error(errc::kHost, kErrorSource, *failure);
    if (!feature) break;
    const std::int64_t oid = OGR_F_GetFID(feature.get());
    if (selection && !std::binary_search(selection->begin(), selection->end(), oid)) continue;
    Row row = store.ToRow(feature.get());
    if (row.Shape().IsEmpty()) continue;
    slice.Add(row.Get(keyPosition), row.Shape(), oid);
  }
}

}  // namespace

std::optional<FeatureColumns> ReadShapefileInParallel(IFeatureClass& source, int keyPosition,
                                                      const std::vector<std::int64_t>* selection, int threads,
                                                      const Progress& progress) {
  auto* ogr = dynamic_cast<OgrTableBase<IFeatureClass>*>(&source);
  if (!ogr || !ogr->Store()->IsShapefile() || ogr->Store()->IsWritable()) return std::nullopt;
  // Also checks that the files agree on their records, before any thread reads.
  const std::int64_t records = source.FeatureCount();
  const int workers = std::min(ThreadCount(threads), kMostReaders);
  if (records < kParallelFrom || workers < 2) return std::nullopt;
  const DataSource file = ogr->Store()->Source();
  const int slices = workers * 2;
  const std::int64_t size = (records + slices - 1) / slices;

  std::vector<FeatureColumns> read(static_cast<std::size_t>(slices));
  WorkerFactory factory = [&]() -> ItemWorker {
    std::shared_ptr<OgrStore> store = OgrStore::Open(file.path, file.layerName, false);
    return [&, store](int item) {
      const std::int64_t first = static_cast<std::int64_t>(item) * size;
      ReadSlice(*store, first, std::min(records, first + size), keyPosition, selection,
                read[static_cast<std::size_t>(item)]);
    };
  };
  try {
    RunParallel(slices, workers, factory, progress, "Reading polygons");
  } catch (const Error& error) {
    if (error.number() == errc::kCancelled) throw;
    return std::nullopt;
  }
  FeatureColumns all;
  for (FeatureColumns& slice : read) all.Append(std::move(slice));
  return all;
}

}  // namespace quaro::host::gdal
