/*
 * Turns GDAL's file list for a dataset into absolute paths, giving an empty list for a null
 * dataset.
 */
#include "host/gdal/raster/dataset_files.h"

#include <filesystem>

#include "host/gdal/gdal_handles.h"

namespace quaro::host::gdal {

std::vector<std::string> DatasetFileList(GDALDatasetH dataset) {
  std::vector<std::string> files;
  if (!dataset) return files;
  StringListPtr list(GDALGetFileList(dataset));
  for (char** file = list.get(); file && *file; ++file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*file, error);
    // A name that can't be made absolute is kept as GDAL gave it.
    files.push_back(error ? std::string(*file) : absolute.string());
  }
  return files;
}

}  // namespace quaro::host::gdal
