#pragma once

// The number fields of a dBASE table written after its records, in bulk:
// OGR formats each number with printf, at about half a microsecond a field,
// one record after another, which is most of writing a shapefile of a
// million units. The table is written by OGR with these fields left null,
// closed, and then each record's numbers are formatted here, on several
// threads, exactly as OGR's "%W.Df" would have written them (a number
// wider than its field keeps its first W characters, and GDAL's warning is
// given for it, as OGR does).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quaro::host::gdal {

// A record's value in each of the fields (in the order given); nullopt
// leaves the field null. Called from several threads at once.
using RecordNumbers = std::function<void(std::size_t record, std::vector<std::optional<double>>& values)>;

// Fills the fields (attribute indices, 0 for the first) of every record of
// the closed table at dbfPath. Raises quaro::Error naming the file when it
// is no dBASE table of `records` records, a field is not a number field
// with decimals, or it cannot be read or written.
void FillDbfNumbers(const std::string& dbfPath, const std::vector<int>& fields, std::size_t records,
                    const RecordNumbers& numbers, int threads);

}  // namespace quaro::host::gdal
