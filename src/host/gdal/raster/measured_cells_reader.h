#pragma once

// The land cover and the impervious grid read together as one class
// raster, so that the tabulation's own passes (by centres or by fractions)
// measure impervious area: each cell's code says its impervious value
// where the land cover classifies it. Codes without classes (bytes):
// 0-100 the value, kOutOfRange, kImperviousNoData, kLandCoverNoData (the
// raster's no-data). With classes (whole numbers): class * 256 + that
// code, and -1 for land-cover no-data.

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tabulation/class_cells.h"

namespace quaro::host::gdal {

inline constexpr int kOutOfRange = 253;
inline constexpr int kImperviousNoData = 254;
inline constexpr int kLandCoverNoData = 255;
inline constexpr double kClassedLandCoverNoData = -1;

// An impervious value outside 0-100 met while reading, the first in the
// impervious grid's row order, shared by the readers of one pass.
class OutOfRangeNote {
 public:
  void Note(std::int64_t row, std::int64_t column, double value);
  struct Seen {
    std::int64_t row = std::numeric_limits<std::int64_t>::max();
    std::int64_t column = 0;
    double value = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
  };
  Seen Get() const;

 private:
  mutable std::mutex mutex_;
  Seen seen_;
};

struct MeasuredGrids {
  std::string landCover;
  std::optional<double> landCoverNoData;
  std::string impervious;
  std::optional<double> imperviousNoData;
  int imperviousColumns = 0;
  int imperviousRows = 0;
  // Impervious cell (c + columnOffset, r + rowOffset) lies on land-cover cell (c, r).
  int columnOffset = 0;
  int rowOffset = 0;
  bool withClasses = false;
};

// Opens a combined reader on the calling thread.
tabulation::ClassCellsOpener MeasuredCellsOpener(MeasuredGrids grids, std::shared_ptr<OutOfRangeNote> note);

}  // namespace quaro::host::gdal
