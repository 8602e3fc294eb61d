#include "host/gdal/raster/dataset_files.h"

#include <filesystem>
#include <memory>

#include <cpl_string.h>

namespace quaro::host::gdal {

std::vector<std::string> DatasetFileList(GDALDatasetH dataset) {
  std::vector<std::string> files;
  if (!dataset) return files;
  std::unique_ptr<char*, decltype(&CSLDestroy)> list(GDALGetFileList(dataset), &CSLDestroy);
  for (char** file = list.get(); file && *file; ++file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*file, error);
    files.push_back(error ? std::string(*file) : absolute.string());
  }
  return files;
}

}  // namespace quaro::host::gdal
