/*
 * Settles what a raster pass needs before it counts. Grids are compared with a tolerance, and a
 * no-data value is turned into a byte where it fits. Window sizes are cut down until there are
 * enough windows for the threads.
 */
#include "tabulation/pass_setup.h"

#include <algorithm>
#include <cstdint>

#include "tabulation/parallel_windows.h"

namespace quaro::tabulation {

bool SameGrid(const Grid& a, const Grid& b) {
  // The tolerance is a millionth of a's cell width, for heights too: 1e-5 for cells 10 wide.
  auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-6 * std::max(a.cellWidth, 1e-12); };
  return a.columns == b.columns && a.rows == b.rows && near(a.originX, b.originX) && near(a.originY, b.originY) &&
         near(a.cellWidth, b.cellWidth) && near(a.cellHeight, b.cellHeight);
}

std::optional<int> NoDataByte(const std::optional<double>& noData) {
  // NaN passes both range tests but differs from its own floor, so it gives no byte.
  if (!noData || *noData < 0 || *noData > 255 || std::floor(*noData) != *noData) return std::nullopt;
  return static_cast<int>(*noData);
}

WindowSize ChooseWindow(const TabulationOptions& options, int blockWidth, int blockHeight, const Grid& grid,
                        bool bytes) {
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  WindowSize size = WindowSizeForBlocks(blockWidth, blockHeight, grid.columns);
  if (!bytes) size = WindowSizeForValues(size, blockHeight);
  const std::int64_t wanted = 8 * static_cast<std::int64_t>(ThreadCount(options.threads));
  auto windows = [&](const WindowSize& s) {
    return static_cast<std::int64_t>((grid.rows + s.rows - 1) / s.rows) * ((grid.columns + s.columns - 1) / s.columns);
  };
  while (windows(size) < wanted && blockWidth > 0 && blockHeight > 0) {
    // Halves the longer side in whole blocks, rounding down: 5 blocks become 2. It stops when
    // neither side has two blocks left.
    if (size.rows >= size.columns && size.rows >= 2 * blockHeight)
      size.rows = size.rows / blockHeight / 2 * blockHeight;
    else if (size.columns >= 2 * blockWidth)
      size.columns = size.columns / blockWidth / 2 * blockWidth;
    else if (size.rows >= 2 * blockHeight)
      size.rows = size.rows / blockHeight / 2 * blockHeight;
    else
      break;
  }
  return size;
}

}  // namespace quaro::tabulation
