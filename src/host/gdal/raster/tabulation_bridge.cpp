/*
 * Translates between the tabulation core and the host: progress, errors and grid extents.
 */
#include "host/gdal/raster/tabulation_bridge.h"

#include "util/error.h"

namespace quaro::host::gdal {

tabulation::ProgressCheck ProgressCheckOf(Progress progress, std::string message) {
  // The check owns its progress and message, so it can outlive the caller's.
  return [progress = std::move(progress), message = std::move(message)](double fraction) {
    CheckProgress(progress, fraction, message);
  };
}

namespace {

std::int32_t NumberOf(tabulation::TabulationError::Kind kind) {
  using Kind = tabulation::TabulationError::Kind;
  switch (kind) {
    case Kind::NotWholeNumbers:
      return errc::kTypeMismatch;
    case Kind::GridsDiffer:
    case Kind::TooManyZones:
      break;
  }
  return errc::kHost;
}

}  // namespace

void RaiseAsHostError(const tabulation::TabulationError& error) {
  throw Error(NumberOf(error.kind()), kErrorSource, error.what());
}

Envelope GridExtent(const tabulation::Grid& grid) {
  // The origin is the top left corner: 100 rows of height 30 below y 5000 give a lower edge of
  // 2000.
  return {grid.originX, grid.originY - grid.rows * grid.cellHeight, grid.originX + grid.columns * grid.cellWidth,
          grid.originY};
}

}  // namespace quaro::host::gdal
