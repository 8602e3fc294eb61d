/*
 * Copies the grid's texts out and back and finds where two copies part, which tells undo and redo
 * where to put the current cell.
 */
#include "coefficients/forms/grid_state.h"

#include <algorithm>

namespace quaro::coefficients::forms {

GridState CaptureGrid(const LCGrid& grid) {
  GridState state;
  state.rows.reserve(static_cast<std::size_t>(std::max(grid.LastRow(), 0)));
  for (int r = 1; r < grid.Rows(); ++r) {
    GridState::Row& row = state.rows.emplace_back();
    for (int c = 0; c < LCGrid::kCols; ++c) row[static_cast<std::size_t>(c)] = grid.Text(r, c);
  }
  return state;
}

void RestoreGrid(LCGrid& grid, const GridState& state) {
  // The grid's row count includes the heading row, hence one more than the stored rows.
  grid.SetRows(static_cast<int>(state.rows.size()) + 1);
  for (int r = 1; r < grid.Rows(); ++r) {
    const GridState::Row& row = state.rows[static_cast<std::size_t>(r - 1)];
    for (int c = 0; c < LCGrid::kCols; ++c) grid.SetText(r, c, row[static_cast<std::size_t>(c)]);
  }
}

GridPlace FirstDifference(const GridState& a, const GridState& b) {
  std::size_t common = std::min(a.rows.size(), b.rows.size());
  bool sameCount = a.rows.size() == b.rows.size();
  for (std::size_t r = 0; r < common; ++r) {
    if (a.rows[r] == b.rows[r]) continue;
    if (!sameCount) return {static_cast<int>(r) + 1, 0};
    for (std::size_t c = 0; c < a.rows[r].size(); ++c)
      if (a.rows[r][c] != b.rows[r][c]) return {static_cast<int>(r) + 1, static_cast<int>(c)};
  }
  if (sameCount) return {};
  // All shared rows are equal, so the change starts just after them: 3 rows against 5 gives {4,
  // 0}.
  return {static_cast<int>(common) + 1, 0};
}

}  // namespace quaro::coefficients::forms
