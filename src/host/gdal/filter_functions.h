#pragma once

// The functions an attribute filter calls. A filter is read as OGR SQL
// whatever the format; OGR SQL's parser answers a function it lacks with
// a syntax error that names nothing ("unexpected ')'"), so the names are
// looked at first.

#include <optional>
#include <string>

namespace quaro::host::gdal {

// The first function the filter calls that OGR SQL lacks (SQLite's
// length(), random(), typeof(), ...), as written; nothing when each call is
// OGR SQL's. Quoted text and quoted field names are passed over.
std::optional<std::string> ForeignFunctionIn(const std::string& filter);

}  // namespace quaro::host::gdal
