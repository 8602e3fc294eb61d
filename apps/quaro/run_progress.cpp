/*
 * Turns rising fractions into one growing line of dots and tens, keeping count of the marks
 * already written.
 */
#include "run_progress.h"

#include <algorithm>
#include <cmath>

namespace quaro::cli {

namespace {
constexpr int kMarks = 40;  // 2.5 % each
}

host::Progress TermProgress::Callback() {
  return [this](double fraction, std::string_view) {
    Advance(fraction);
    return true;
  };
}

void TermProgress::Advance(double fraction) {
  // Written as a negation so that NaN is dropped along with negative values.
  if (quiet_ || !(fraction >= 0)) return;
  // The 1e-9 makes up for products rounded just below a whole mark. 0.1 gives 4, printed as
  // "0...10".
  const int target = std::min(kMarks, static_cast<int>(std::floor(fraction * kMarks + 1e-9)));
  while (marks_ < target) {
    ++marks_;
    if (marks_ % 4 == 0) {
      out_ << marks_ / 4 * 10;
    } else {
      out_ << '.';
    }
    midLine_ = true;
    if (marks_ == kMarks) {
      out_ << " - done.\n";
      midLine_ = false;
    }
  }
  out_.flush();
}

void TermProgress::BreakLine() {
  if (!midLine_) return;
  out_ << '\n';
  midLine_ = false;
}

}  // namespace quaro::cli
