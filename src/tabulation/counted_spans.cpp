/*
 * Turns each row's burned spans into the spans that count. Resolve walks the rows; a row with no
 * overlap is kept as burned or merely sorted, and only an overlapping row goes through Sweep,
 * which decides stretch by stretch which slots count and hands each result to Give to be joined
 * up. The flags for taken cells and overlapping slots build up over the whole window.
 */
#include "tabulation/counted_spans.h"

#include <algorithm>

namespace quaro::tabulation {

// Rows with fewer than two spans are kept as pointers into the caller's vectors, so spans must
// outlive the use of Row and stay unchanged.
void CountedSpans::Resolve(const std::vector<std::vector<Span>>& spans, int rows, Slot excluding, std::size_t slots) {
  const auto count = static_cast<std::size_t>(rows);
  rows_.resize(count);
  // Grown before the loop, since rows_ takes pointers into resolved_.
  if (resolved_.size() < count) resolved_.resize(count);
  overlapping_.assign(slots + 1, 0);
  lastOfSlot_.assign(slots + 1, -1);
  cellsTaken_ = false;
  anyOverlap_ = false;
  for (std::size_t row = 0; row < count; ++row) rows_[row] = &ResolveRow(spans[row], row, excluding);
}

const std::vector<Span>& CountedSpans::ResolveRow(const std::vector<Span>& rowSpans, std::size_t row, Slot excluding) {
  if (rowSpans.size() < 2) return rowSpans;
  std::vector<Span>& sorted = resolved_[row];
  sorted.assign(rowSpans.begin(), rowSpans.end());
  std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  bool overlapping = false;
  // In sorted order, looking at neighbours is enough; [0,5) and [5,9) only touch.
  for (std::size_t i = 1; i < sorted.size() && !overlapping; ++i) overlapping = sorted[i].from < sorted[i - 1].to;
  // Sweep gets rowSpans, not sorted: it needs the burning order and overwrites sorted.
  if (overlapping) Sweep(rowSpans, excluding, sorted);
  return sorted;
}

void CountedSpans::Sweep(const std::vector<Span>& rowSpans, Slot excluding, std::vector<Span>& out) {
  edges_.clear();
  for (std::uint32_t i = 0; i < rowSpans.size(); ++i) {
    edges_.push_back({rowSpans[i].from, i, true});
    edges_.push_back({rowSpans[i].to, i, false});
  }
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.column < b.column; });
  out.clear();
  covering_.clear();
  for (std::size_t k = 0; k < edges_.size();) {
    const int column = edges_[k].column;
    // With slot 1 on [0,4) and slot 2 on [2,6), the stretches are [0,2), [2,4) and [4,6), the
    // middle one counted for both.
    for (; k < edges_.size() && edges_[k].column == column; ++k) {
      if (edges_[k].opens)
        covering_.push_back(edges_[k].span);
      else
        covering_.erase(std::find(covering_.begin(), covering_.end(), edges_[k].span));
    }
    if (covering_.empty()) continue;
    counting_.clear();
    bool border = false;
    std::uint32_t last = 0;  // the span burned last
    for (std::uint32_t span : covering_) {
      const Span& s = rowSpans[span];
      if (std::find(counting_.begin(), counting_.end(), s.slot) == counting_.end()) counting_.push_back(s.slot);
      border = border || s.border;
      last = std::max(last, span);
    }
    // Tested before borders, so the excluding slot wins those too.
    if (excluding != 0 && std::find(counting_.begin(), counting_.end(), excluding) != counting_.end()) {
      cellsTaken_ = cellsTaken_ || counting_.size() > 1;
      counting_.assign(1, excluding);
    } else if (counting_.size() > 1 && border) {
      cellsTaken_ = true;
      counting_.assign(1, rowSpans[last].slot);  // a shared border: one side's, as painting gives it
    } else if (counting_.size() > 1) {
      for (Slot slot : counting_) overlapping_[slot] = 1;
      anyOverlap_ = true;
    }
    const int next = edges_[k].column;  // covering_ holds spans, so an edge is left
    for (Slot slot : counting_) Give(column, next, slot, out);
  }
  // Otherwise the next row could extend a span of this one.
  for (const Span& span : out) lastOfSlot_[span.slot] = -1;
}

void CountedSpans::Give(int from, int to, Slot slot, std::vector<Span>& out) {
  std::int32_t& last = lastOfSlot_[slot];
  if (last >= 0 && out[static_cast<std::size_t>(last)].to == from) {
    out[static_cast<std::size_t>(last)].to = to;
    return;
  }
  last = static_cast<std::int32_t>(out.size());
  out.push_back({from, to, slot});
}

}  // namespace quaro::tabulation
