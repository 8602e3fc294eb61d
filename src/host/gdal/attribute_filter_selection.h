#pragma once

// A selection made by the user's own attribute filter, for hosts that take
// a filter expression from the user (the command line's --where).
//
// The filter is one OGR SQL expression for every format: OGR's own
// evaluator compiles it against the layer and tests each feature, so a
// GeoPackage's filter never reaches SQLite (which would run statements,
// subqueries and its own functions, and compare text by its own rules).

#include <cstdint>
#include <string>
#include <vector>

#include "host/progress.h"

namespace quaro::host::gdal {

// Object ids of the features of "FILE[:LAYER]" that pass the expression.
// Raises quaro::Error with GDAL's message when the file can't be opened or
// the expression is not one OGR SQL expression, naming a function OGR SQL
// lacks; raises errc::kCancelled when the progress asks to stop, which it
// is asked every few features.
std::vector<std::int64_t> SelectByAttributeFilter(const std::string& source, const std::string& where,
                                                  const Progress& progress = NoProgress());

}  // namespace quaro::host::gdal
