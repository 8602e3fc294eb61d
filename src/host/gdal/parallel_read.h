#pragma once

// The features of a shapefile read on several threads: each thread reads a
// slice of the records through a handle of its own, and the slices are
// joined in the file's order, so the result is what one cursor gives.

#include <cstdint>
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

}  // namespace quaro::host::gdal
