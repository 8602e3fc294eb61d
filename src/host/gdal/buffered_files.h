#pragma once

// Files on disk that GDAL writes through large buffers: a shapefile driver
// writes record by record and seeks between its files, so that a plain
// file costs system calls per record. A path under BufferedFilesPrefix()
// names the file at the path that follows it; each open file keeps one
// buffer of a few megabytes, written out when the writer leaves it, reads,
// flushes or closes the file. Reading through the prefix works, unbuffered.

#include <optional>
#include <string>

namespace quaro::host::gdal {

// "/vsiquarobuffered" (installed in GDAL on the first call): a path on
// disk appended to it, "/vsiquarobuffered/tmp/out/result.shp", is written
// through a buffer.
const std::string& BufferedFilesPrefix();

// The first failure to write a file of the folder (its path and the
// system's reason) since the last call for the folder, which forgets it.
// A buffer written out late can fail after the writer's own calls have
// all succeeded: this is where that shows.
std::optional<std::string> TakeBufferedWriteFailure(const std::string& folder);

}  // namespace quaro::host::gdal
