#pragma once

// GDAL's errors on this thread, collected while in scope instead of
// printed. A read that fails often hands back data all the same (a feature
// without its geometry) or looks like the end of the data; only the
// reported error tells it apart.

#include <cpl_error.h>

#include <optional>
#include <string>

namespace quaro::host::gdal {

class GdalErrorTrap {
 public:
  GdalErrorTrap();
  ~GdalErrorTrap();
  GdalErrorTrap(const GdalErrorTrap&) = delete;
  GdalErrorTrap& operator=(const GdalErrorTrap&) = delete;

  // The first failure (CE_Failure or worse) reported since the last call,
  // then forgotten; nothing when there was none. Warnings are dropped.
  std::optional<std::string> TakeFailure();

 private:
  static void CPL_STDCALL Collect(CPLErr level, CPLErrorNum number, const char* message);

  std::optional<std::string> failure_;
};

}  // namespace quaro::host::gdal
