#pragma once

// Progress on a terminal in GDAL's manner: "0...10...20...100 - done.",
// one mark per 2.5 %, a number every 10 %.

#include <ostream>

#include "host/progress.h"

namespace quaro::cli {

class TermProgress {
 public:
  TermProgress(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  // The callback to hand to the run; never asks it to stop.
  host::Progress Callback();
  // Ends a line of marks before other text goes to the same stream.
  void BreakLine();
  // Writes the marks up to fraction (0..1); marks are never taken back.
  void Advance(double fraction);

 private:
  std::ostream& out_;
  bool quiet_;
  int marks_ = -1;  // marks written; -1 before the first
  bool midLine_ = false;
};

}  // namespace quaro::cli
