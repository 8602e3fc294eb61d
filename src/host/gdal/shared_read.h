#pragma once

// The units read once for a run: what the zone conversion read of a
// shapefile in slices is kept for the dissolve that follows, which then
// takes it instead of reading the file again. Only a layer of few features
// is kept (large polygons, where a read costs the most and memory per unit
// is no concern), only until the dissolve takes it, and only while the
// shapefile's files are as they were when read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/gdal/feature_columns.h"
#include "host/progress.h"
#include "host/table.h"

namespace quaro::host::gdal {

class SharedRead {
 public:
  // Layers of more features than this are not kept.
  static constexpr std::int64_t kMostFeatures = 65536;
  // Nor a read of more bytes than this (binary and values).
  static constexpr std::size_t kMostBytes = std::size_t{128} << 20;

  // Reads as ReadShapefileSlices does, and keeps what it read when it is
  // small enough; a read that failed keeps nothing.
  bool ReadSlices(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                  const Progress& progress, const char* message, const std::function<void(int slices)>& prepare,
                  const std::function<void(int slice, const Row& row)>& take);

  // The features with a shape, and their value at keyPosition, of the kept
  // read of this source and selection (as ReadShapefileInParallel gives
  // them), or nullopt. Either way nothing stays kept.
  std::optional<FeatureColumns> Take(IFeatureClass& source, int keyPosition,
                                     const std::vector<std::int64_t>* selection);

 private:
  struct Slice {
    FeatureColumns shapes;                   // keyed by nothing yet
    std::vector<std::vector<Value>> values;  // per feature with a shape, every field's
  };
  struct Kept {
    std::string stamp;
    bool selected = false;
    std::vector<std::int64_t> selection;
    std::vector<Slice> slices;
  };
  std::optional<Kept> kept_;
};

}  // namespace quaro::host::gdal
