#include "host/gdal/gdal_error_trap.h"

#include <utility>

namespace quaro::host::gdal {

// GDAL keeps its handler stack per thread, so the trap sees only the
// errors of the reads made on its own thread.
GdalErrorTrap::GdalErrorTrap() { CPLPushErrorHandlerEx(&GdalErrorTrap::Collect, this); }

GdalErrorTrap::~GdalErrorTrap() { CPLPopErrorHandler(); }

std::optional<std::string> GdalErrorTrap::TakeFailure() { return std::exchange(failure_, std::nullopt); }

void CPL_STDCALL GdalErrorTrap::Collect(CPLErr level, CPLErrorNum, const char* message) {
  if (level < CE_Failure) return;
  auto* self = static_cast<GdalErrorTrap*>(CPLGetErrorHandlerUserData());
  if (!self || self->failure_) return;
  std::string text = message && *message ? message : "GDAL reported an error";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  self->failure_ = std::move(text);
}

}  // namespace quaro::host::gdal
