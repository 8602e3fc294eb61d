/*
 * Fills a new shapefile through a buffered workspace opened on the output's own folder, then opens
 * the result from the caller's workspace. The order matters: old failures are cleared, the rows
 * written and the files closed, and only then is the failure state read, closed told and the
 * shapefile opened again.
 */
#include "host/gdal/memory_output.h"

#include <filesystem>

#include "host/gdal/buffered_files.h"
#include "host/gdal/gdal_workspace.h"
#include "host/gdal/overlay_support.h"
#include "host/gdal/workspace_files.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

// An existing shapefile of that name gives false, so the clean-up after a failure never meets
// files that were there before the call. The error_code overload makes an unreadable path false
// instead of an exception.
bool WritesThroughMemory(const IWorkspace& output, const std::string& name) {
  const fs::path folder(output.Path());
  std::error_code error;
  return fs::is_directory(folder, error) && !ShapefileExists(folder, DatasetBaseName(name, ".shp"));
}

FeatureClassPtr WriteOutputThroughMemory(IWorkspace& output, const std::string& name,
                                         const std::vector<FieldDef>& fields,
                                         const std::function<void(IFeatureClass&)>& fill,
                                         const std::function<void(const std::string& dbfPath)>& closed) {
  if (!WritesThroughMemory(output, name)) return WriteOutput(output, name, fields, fill);
  const fs::path folder(output.Path());
  const std::string base = DatasetBaseName(name, ".shp");
  std::unique_ptr<IWorkspace> buffered = OpenBufferedWorkspace(folder.string());
  TakeBufferedWriteFailure(folder.string());  // an earlier write's is no concern of this one
  try {
    // Closed, its buffers written out, before it is opened from the folder.
    WriteOutput(*buffered, name, fields, fill).reset();
    if (std::optional<std::string> failure = TakeBufferedWriteFailure(folder.string()))
      throw Error(errc::kDiskFull, kErrorSource, "Could not write " + *failure);
    if (closed) closed((folder / (base + ".dbf")).string());
  } catch (...) {
    try {
      DeleteShapefileFiles(folder, base);
    } catch (...) {
      // The first error is the one to report.
    }
    // Rethrows the first error, since the inner handler has ended by now.
    throw;
  }
  return output.OpenFeatureClass(name);
}

}  // namespace quaro::host::gdal
