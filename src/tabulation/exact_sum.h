// A sum of non-negative terms whose value does not depend on the order they
// come in: each term is held as whole units and 64 binary places, and the
// two are added as integers. Windows finish in any order on several
// threads, and a unit's figures must not change from one run to the next.

#pragma once

#include <cmath>
#include <cstdint>

namespace quaro::tabulation {

class ExactSum {
 public:
  ExactSum() = default;
  explicit ExactSum(double term) { Add(term); }

  // term >= 0 and below 2^64.
  void Add(double term) {
    const double whole = std::floor(term);
    Add(static_cast<std::uint64_t>(whole), static_cast<std::uint64_t>(std::ldexp(term - whole, 64)));
  }
  void Add(const ExactSum& other) { Add(other.whole_, other.part_); }

  bool IsZero() const { return whole_ == 0 && part_ == 0; }
  double Value() const { return static_cast<double>(whole_) + std::ldexp(static_cast<double>(part_), -64); }

 private:
  void Add(std::uint64_t whole, std::uint64_t part) {
    const std::uint64_t before = part_;
    part_ += part;
    whole_ += whole + (part_ < before ? 1 : 0);
  }

  std::uint64_t whole_ = 0;
  std::uint64_t part_ = 0;  // in units of 2^-64
};

}  // namespace quaro::tabulation
