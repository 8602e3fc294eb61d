#include "calibration/impervious_histograms.h"

namespace quaro::calibration {
namespace {

// The value at 0-based rank k of the sorted cells.
int ValueAtRank(const Histogram& histogram, std::uint64_t rank) {
  std::uint64_t seen = 0;
  for (int value = 0; value < kImperviousValues; ++value) {
    seen += histogram[static_cast<std::size_t>(value)];
    if (rank < seen) return value;
  }
  return kImperviousValues - 1;
}

// hundredths / 100 rounded to a tenth, halves upwards (the figures are never negative).
double TenthsOfHundredths(std::uint64_t hundredths) { return static_cast<double>((hundredths + 5) / 10) / 10.0; }

}  // namespace

Histogram& ClassHistograms::Of(std::int64_t classValue) {
  auto [it, added] = classes.try_emplace(classValue);
  if (added) it->second.fill(0);
  return it->second;
}

void ClassHistograms::Merge(const ClassHistograms& other) {
  for (const auto& [value, histogram] : other.classes) {
    Histogram& mine = Of(value);
    for (std::size_t i = 0; i < mine.size(); ++i) mine[i] += histogram[i];
  }
}

std::uint64_t CellCount(const Histogram& histogram) {
  std::uint64_t cells = 0;
  for (std::uint64_t count : histogram) cells += count;
  return cells;
}

// Every term is exact in integers: the rank's whole and hundredth parts,
// and the result in hundredths, so ties round the same way on any machine.
double RoundedPercentile(const Histogram& histogram, int percent) {
  const std::uint64_t cells = CellCount(histogram);
  if (cells == 0) return 0;
  const std::uint64_t scaledRank = (cells - 1) * static_cast<std::uint64_t>(percent);
  const std::uint64_t rank = scaledRank / 100, part = scaledRank % 100;
  const auto below = static_cast<std::uint64_t>(ValueAtRank(histogram, rank));
  const auto above = part == 0 ? below : static_cast<std::uint64_t>(ValueAtRank(histogram, rank + 1));
  return TenthsOfHundredths(below * 100 + part * (above - below));
}

double RoundedMean(const Histogram& histogram) {
  std::uint64_t cells = 0, sum = 0;
  for (int value = 0; value < kImperviousValues; ++value) {
    cells += histogram[static_cast<std::size_t>(value)];
    sum += histogram[static_cast<std::size_t>(value)] * static_cast<std::uint64_t>(value);
  }
  if (cells == 0) return 0;
  // round(10 * sum / cells) with halves upwards, in integers.
  return static_cast<double>((20 * sum + cells) / (2 * cells)) / 10.0;
}

ClassStatistics Summarize(const Histogram& histogram) {
  return {CellCount(histogram), RoundedMean(histogram), RoundedPercentile(histogram, 25),
          RoundedPercentile(histogram, 75)};
}

}  // namespace quaro::calibration
