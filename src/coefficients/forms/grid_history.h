#pragma once

// Undo and redo for the grid while the editor is open: the states the grid
// went through, one per step (a cell's edit, a row command, a paste), and
// the one it stands at now.

#include <cstddef>
#include <vector>

#include "coefficients/forms/grid_state.h"

namespace quaro::coefficients::forms {

class GridHistory {
 public:
  // Starts again from the grid as it is now (another set was loaded).
  void Reset(GridState now);

  // Takes the grid as a new step unless it equals the state the history
  // stands at; what could be redone is dropped then. True when taken.
  bool Record(GridState now);

  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ + 1 < states_.size(); }

  // The state to show after stepping back or forward; nullptr when there
  // is no step that way.
  const GridState* Undo();
  const GridState* Redo();

  // The state the history stands at; nullptr before the first Reset or Record.
  const GridState* Current() const { return states_.empty() ? nullptr : &states_[at_]; }

 private:
  std::vector<GridState> states_;
  std::size_t at_ = 0;
};

}  // namespace quaro::coefficients::forms
