// Per land-cover class, how many cells hold each impervious percentage 0-100, and what follows from them.
//
// A histogram of the 101 possible values is all the mean and the
// percentiles need, so counting never holds cells: memory is one small
// array per class, whatever the size of the grid.

#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace quaro::calibration {

inline constexpr int kImperviousValues = 101;  // 0, 1, ..., 100 percent
using Histogram = std::array<std::uint64_t, kImperviousValues>;

struct ClassHistograms {
  std::map<std::int64_t, Histogram> classes;  // by land-cover class value

  Histogram& Of(std::int64_t classValue);
  void Merge(const ClassHistograms& other);
};

// A class's figures, each rounded to a tenth (halves away from zero).
struct ClassStatistics {
  std::uint64_t cells = 0;
  double mean = 0;
  double p25 = 0;
  double p75 = 0;
};

std::uint64_t CellCount(const Histogram& histogram);

// The percentile of the values, interpolated linearly between the order
// statistics around rank (cells - 1) * percent / 100, rounded to a tenth.
// An empty histogram gives 0.
double RoundedPercentile(const Histogram& histogram, int percent);

// The mean, rounded to a tenth; 0 for an empty histogram.
double RoundedMean(const Histogram& histogram);

ClassStatistics Summarize(const Histogram& histogram);

}  // namespace quaro::calibration
