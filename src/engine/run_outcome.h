#pragma once

// What the late steps of a run swallow. Each of them is a reporting
// procedure: a failure is reported and the run goes on, and a cancel asked
// for inside one of them ends only that step. The outcome remembers both,
// so that such a run is not taken for a finished one.

#include <cstdint>
#include <memory>
#include <string>

#include "host/progress.h"

namespace quaro::engine {

class RunOutcome {
 public:
  // Puts a watching wrapper in place of `progress` until destruction: once
  // the callback has asked to stop, every later report asks to stop too.
  explicit RunOutcome(host::Progress& progress);
  ~RunOutcome();
  RunOutcome(const RunOutcome&) = delete;
  RunOutcome& operator=(const RunOutcome&) = delete;

  bool Cancelled() const { return *cancelled_; }
  // Neither a cancel nor a report since construction.
  bool Clean() const;

 private:
  host::Progress& progress_;
  host::Progress original_;
  std::shared_ptr<bool> cancelled_;
  std::uint64_t reportsBefore_;
};

}  // namespace quaro::engine
