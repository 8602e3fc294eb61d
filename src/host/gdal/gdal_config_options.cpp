/*
 * Copies the pairs into GDAL's process-wide configuration, which threads already running see too.
 */
#include "host/gdal/gdal_config_options.h"

#include <cpl_conv.h>

namespace quaro::host::gdal {

void SetConfigOptions(const ConfigOptions& options) {
  for (const auto& [key, value] : options) CPLSetConfigOption(key.c_str(), value.c_str());
}

}  // namespace quaro::host::gdal
