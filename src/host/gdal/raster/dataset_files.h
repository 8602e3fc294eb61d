#pragma once

// The files a GDAL dataset is made of, as GDAL lists them.

#include <string>
#include <vector>

#include <gdal.h>

namespace quaro::host::gdal {

// Every file of the dataset (a shapefile's parts, a raster's side files),
// as absolute paths; empty for data without files.
std::vector<std::string> DatasetFileList(GDALDatasetH dataset);

}  // namespace quaro::host::gdal
