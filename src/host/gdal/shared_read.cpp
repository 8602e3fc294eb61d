/*
 * Reads a shapefile in slices for one caller and keeps a copy of the rows, so that a second caller
 * can have them without reading the file again. ReadSlices hands each row to its caller first,
 * then copies it into that slice's store; Take checks that source and selection still match, then
 * joins the slices in order into one set of columns. Between the two calls kept_ holds the copy,
 * and each call starts by giving it up, so it serves one Take at most.
 */
#include "host/gdal/shared_read.h"

#include <sys/stat.h>

#include <atomic>

#include "host/gdal/ogr_store.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/parallel_read.h"

namespace quaro::host::gdal {

namespace {

// The shapefile's files as they are now: path, size, change time and
// inode of each; empty when the class is no shapefile or a file is missing.
std::string StampOf(IFeatureClass& source) {
  auto* ogr = dynamic_cast<OgrTableBase<IFeatureClass>*>(&source);
  if (!ogr || !ogr->Store()->IsShapefile()) return {};
  std::string stamp = ogr->Store()->Source().layerName;
  for (const std::string& file : ogr->Store()->SourceFiles()) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return {};
    // Modification and status-change times both count, so a rewrite of the same size with its
    // modification time put back still changes the stamp.
    stamp += "\n" + file + " " + std::to_string(status.st_size) + " " + std::to_string(status.st_ino) + " " +
             std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + " " +
             std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
  }
  return stamp;
}

}  // namespace

bool SharedRead::ReadSlices(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                            const Progress& progress, const char* message,
                            const std::function<void(int slices)>& prepare,
                            const std::function<void(int slice, const Row& row)>& take) {
  kept_.reset();
  // Stamped before the read, so that files changed while it runs no longer match in Take.
  const std::string stamp = source.FeatureCount() <= kMostFeatures ? StampOf(source) : std::string();
  if (stamp.empty()) return ReadShapefileSlices(source, selection, threads, progress, message, prepare, take);
  Kept kept;
  kept.stamp = stamp;
  kept.selected = selection != nullptr;
  if (selection) kept.selection = *selection;
  // Shared by the reading threads. The slices themselves have no lock, so rows of one slice must
  // not arrive from two threads at once.
  std::atomic<std::size_t> bytes{0};
  std::atomic<bool> full{false};
  const bool done = ReadShapefileSlices(
      source, selection, threads, progress, message,
      [&](int slices) {
        kept.slices.resize(static_cast<std::size_t>(slices));
        prepare(slices);
      },
      [&](int slice, const Row& row) {
        take(slice, row);
        if (row.Shape().IsEmpty() || full.load(std::memory_order_relaxed)) return;
        const std::size_t size = row.Shape().Wkb().size() + sizeof(Value) * static_cast<std::size_t>(row.FieldCount());
        // fetch_add returns the sum before this row, hence the second + size: 134217000 held and a
        // row of 1000 make 134218000, over the 134217728 allowed.
        if (bytes.fetch_add(size, std::memory_order_relaxed) + size > kMostBytes) {
          full.store(true, std::memory_order_relaxed);
          return;
        }
        Slice& kept_slice = kept.slices[static_cast<std::size_t>(slice)];
        // The key 0 is a placeholder; Take puts the real ones in. Shapes and values grow together,
        // so both hold a feature at the same index.
        kept_slice.shapes.Add(Value(std::int64_t{0}), row.Shape(), row.Oid());
        std::vector<Value>& values = kept_slice.values.emplace_back();
        values.reserve(static_cast<std::size_t>(row.FieldCount()));
        for (int i = 0; i < row.FieldCount(); ++i) values.push_back(row.Get(i));
      });
  // Past the limit the copy lacks rows, so it is dropped whole.
  if (done && !full.load()) kept_ = std::move(kept);
  return done;
}

std::optional<FeatureColumns> SharedRead::Take(IFeatureClass& source, int keyPosition,
                                               const std::vector<std::int64_t>* selection) {
  std::optional<Kept> kept = std::move(kept_);
  // A moved-from optional still counts as holding a value, so it needs the reset.
  kept_.reset();
  // Selections compare in order: {3, 5} does not match {5, 3}, and no selection differs from an
  // empty one.
  if (!kept || keyPosition < 0 || kept->selected != (selection != nullptr) ||
      (selection && kept->selection != *selection) || StampOf(source) != kept->stamp)
    return std::nullopt;
  FeatureColumns all;
  std::vector<Value> keys;
  std::size_t features = 0;
  for (const Slice& slice : kept->slices) features += slice.shapes.Size();
  all.Reserve(features);
  keys.reserve(features);
  for (Slice& slice : kept->slices) {
    for (const std::vector<Value>& values : slice.values) {
      if (static_cast<std::size_t>(keyPosition) >= values.size()) return std::nullopt;
      keys.push_back(values[static_cast<std::size_t>(keyPosition)]);
    }
    slice.values = {};
    all.Append(std::move(slice.shapes));
  }
  all.ReplaceKeys(std::move(keys));
  return all;
}

}  // namespace quaro::host::gdal
