#include "tabulation/counted_spans.h"

#include <algorithm>

namespace quaro::tabulation {

void CountedSpans::Resolve(const std::vector<std::vector<Span>>& spans, int rows, Slot excluding, std::size_t slots) {
  const auto count = static_cast<std::size_t>(rows);
  rows_.resize(count);
  if (resolved_.size() < count) resolved_.resize(count);
  overlapping_.assign(slots + 1, 0);
  tookExcluded_ = false;
  anyOverlap_ = false;
  for (std::size_t row = 0; row < count; ++row) rows_[row] = &ResolveRow(spans[row], row, excluding);
}

const std::vector<Span>& CountedSpans::ResolveRow(const std::vector<Span>& rowSpans, std::size_t row, Slot excluding) {
  if (rowSpans.size() < 2) return rowSpans;
  auto westToEast = [](const Span& a, const Span& b) { return a.from < b.from; };
  std::vector<Span>& sorted = resolved_[row];
  sorted.assign(rowSpans.begin(), rowSpans.end());
  std::sort(sorted.begin(), sorted.end(), westToEast);
  bool overlapping = false;
  for (std::size_t i = 1; i < sorted.size() && !overlapping; ++i) overlapping = sorted[i].from < sorted[i - 1].to;
  if (!overlapping) return sorted;

  merged_.assign(rowSpans.begin(), rowSpans.end());
  MergeBySlot(merged_);
  std::vector<Span>& out = resolved_[row];
  out.clear();
  if (excluding != 0)
    TakeExcluded(merged_, excluding, out);
  else
    out.assign(merged_.begin(), merged_.end());
  std::sort(out.begin(), out.end(), westToEast);
  MarkSharedCells(out, excluding, reaching_, [&](Slot a, Slot b) {
    overlapping_[a] = overlapping_[b] = 1;
    anyOverlap_ = true;
  });
  return out;
}

void CountedSpans::MergeBySlot(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.slot != b.slot ? a.slot < b.slot : a.from < b.from; });
  std::size_t kept = 0;
  for (const Span& span : spans) {
    if (kept > 0 && spans[kept - 1].slot == span.slot && span.from <= spans[kept - 1].to) {
      spans[kept - 1].to = std::max(spans[kept - 1].to, span.to);
      continue;
    }
    spans[kept++] = span;
  }
  spans.resize(kept);
}

void CountedSpans::TakeExcluded(const std::vector<Span>& merged, Slot excluding, std::vector<Span>& out) {
  const auto first = std::find_if(merged.begin(), merged.end(), [&](const Span& s) { return s.slot == excluding; });
  const auto last = std::find_if(first, merged.end(), [&](const Span& s) { return s.slot != excluding; });
  out.insert(out.end(), first, last);  // the excluding zone's own cells, which no unit reports
  Slot slot = 0;
  auto next = first;  // the first excluded span that may still reach the slot's spans
  for (const Span& span : merged) {
    if (span.slot == excluding) continue;
    if (span.slot != slot) {
      slot = span.slot;
      next = first;
    }
    while (next != last && next->to <= span.from) ++next;
    int from = span.from;
    for (auto e = next; e != last && e->from < span.to; ++e) {
      if (e->from > from) out.push_back({from, e->from, span.slot});
      from = std::max(from, e->to);
      tookExcluded_ = true;
    }
    if (from < span.to) out.push_back({from, span.to, span.slot});
  }
}

}  // namespace quaro::tabulation
