/*
 * Keeps the grid's states in one list and moves an index over it, so stepping back loses nothing
 * until Record takes a different state.
 */
#include "coefficients/forms/grid_history.h"

#include <utility>

namespace quaro::coefficients::forms {

void GridHistory::Reset(GridState now) {
  states_.clear();
  states_.push_back(std::move(now));
  at_ = 0;
}

bool GridHistory::Record(GridState now) {
  if (states_.empty()) {
    Reset(std::move(now));
    return false;
  }
  if (states_[at_] == now) return false;
  // Standing at index 1 of 4 states, this drops indexes 2 and 3.
  states_.resize(at_ + 1);
  states_.push_back(std::move(now));
  ++at_;
  return true;
}

const GridState* GridHistory::Undo() {
  if (!CanUndo()) return nullptr;
  return &states_[--at_];
}

const GridState* GridHistory::Redo() {
  if (!CanRedo()) return nullptr;
  return &states_[++at_];
}

}  // namespace quaro::coefficients::forms
