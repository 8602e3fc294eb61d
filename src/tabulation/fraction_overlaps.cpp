/*
 * Finds the slots of a window that claim more of a cell than there is. Start comes before a
 * window's cells are gathered, and Finish after them; FinishRow then sorts a row by column and
 * compares whole spans with each other, the parts within a column, and those parts with the whole
 * spans above them. Only pairs of different slots are marked.
 */
#include "tabulation/fraction_overlaps.h"

#include <algorithm>

#include "tabulation/counted_spans.h"

namespace quaro::tabulation {
namespace {

// Parts of neighbours that tile a cell add up to 1 within rounding, far
// below this (the fractions' own exactness goal).
constexpr double kBeyondTheCell = 1 + 1e-9;

}  // namespace

void FractionOverlaps::Start(int rows, std::size_t slots) {
  const auto count = static_cast<std::size_t>(rows);
  if (wholes_.size() < count) wholes_.resize(count);
  if (parts_.size() < count) parts_.resize(count);
  for (std::size_t row = 0; row < count; ++row) {
    wholes_[row].clear();
    parts_[row].clear();
  }
  overlapping_.assign(slots + 1, 0);
  anyOverlap_ = false;
}

void FractionOverlaps::Finish() {
  for (std::size_t row = 0; row < wholes_.size(); ++row) FinishRow(wholes_[row], parts_[row]);
}

void FractionOverlaps::FinishRow(std::vector<Span>& wholes, std::vector<PartialCell>& parts) {
  if (wholes.size() + parts.size() < 2) return;
  std::sort(wholes.begin(), wholes.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  MarkSharedCells(wholes, 0, reaching_, [&](Slot a, Slot b) { Mark(a, b); });
  std::sort(parts.begin(), parts.end(), [](const PartialCell& a, const PartialCell& b) { return a.column < b.column; });
  std::size_t next = 0;  // the first whole span that may still hold the column
  for (std::size_t first = 0; first < parts.size();) {
    const int column = parts[first].column;
    std::size_t last = first;
    double sum = 0;
    bool mixed = false;
    for (; last < parts.size() && parts[last].column == column; ++last) {
      sum += parts[last].fraction;
      mixed = mixed || parts[last].slot != parts[first].slot;
    }
    // Parts of 0.4 and 0.6 fill the cell and pass; 0.6 and 0.7 make 1.3, so the slots in it are
    // marked.
    if (mixed && sum > kBeyondTheCell)
      for (std::size_t k = first + 1; k < last; ++k)
        if (parts[k].slot != parts[first].slot) Mark(parts[first].slot, parts[k].slot);
    while (next < wholes.size() && wholes[next].to <= column) ++next;
    // Spans are sorted by start, not end, so a short one behind a longer one may already have
    // ended and is skipped here; next cannot pass it while the longer one still reaches the
    // column.
    for (std::size_t w = next; w < wholes.size() && wholes[w].from <= column; ++w) {
      if (wholes[w].to <= column) continue;
      for (std::size_t k = first; k < last; ++k)
        if (parts[k].slot != wholes[w].slot) Mark(wholes[w].slot, parts[k].slot);
    }
    first = last;
  }
}

}  // namespace quaro::tabulation
