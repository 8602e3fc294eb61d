#pragma once

// The features of a shapefile read on several threads: each thread reads a
// slice of the records through a handle of its own, and the slices are
// joined in the file's order, so the result is what one cursor gives.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/gdal/feature_columns.h"
#include "host/progress.h"
#include "host/table.h"

namespace quaro::host::gdal {

// The features with a shape (only those whose object id is in `selection`,
// ascending, when it is given) and their value at keyPosition. nullopt
// when the class is no shapefile opened for reading only, or when a thread
// met a damaged record: a cursor then reads it and reports as it does.
std::optional<FeatureColumns> ReadShapefileInParallel(IFeatureClass& source, int keyPosition,
                                                      const std::vector<std::int64_t>* selection, int threads,
                                                      const Progress& progress);

// The records (only those in `selection`, ascending, when it is given)
// read in slices on a few threads: prepare(slices) first, then
// take(slice, row) on the slice's thread, slice k holding the records
// before those of slice k + 1. False when it can't or a thread met a
// damaged record or raised an error (as above): the caller then reads with
// a cursor, which reports as it does; cancelling still raises.
bool ReadShapefileSlices(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                         const Progress& progress, const char* message, const std::function<void(int slices)>& prepare,
                         const std::function<void(int slice, const Row& row)>& take);

// The outlines of the features (only those in `selection`, ascending, when
// it is given), read the same way and handed to visit in the layer's order
// on the calling thread. False when it can't (as above): nothing visited.
bool VisitShapefileOutlinesInParallel(IFeatureClass& source, const std::vector<std::int64_t>* selection, int threads,
                                      int keyPosition, const std::function<void(const FeatureOutline&)>& visit);

}  // namespace quaro::host::gdal
