/*
 * Makes a stop request stick for the rest of a run and counts the error reports raised meanwhile.
 */
#include "engine/run_outcome.h"

#include "errors/error_handling.h"

namespace quaro::engine {

RunOutcome::RunOutcome(host::Progress& progress)
    : progress_(progress), original_(progress), cancelled_(std::make_shared<bool>(false)),
      reportsBefore_(ErrorHandling::ReportCount()) {
  // Captures the flag by shared_ptr and the callback by copy, never this, so copies of the wrapper
  // may outlive the object.
  progress_ = [inner = original_, cancelled = cancelled_](double fraction, std::string_view message) {
    if (!*cancelled && !inner(fraction, message)) *cancelled = true;
    return !*cancelled;
  };
}

RunOutcome::~RunOutcome() { progress_ = std::move(original_); }

bool RunOutcome::Clean() const { return !*cancelled_ && ErrorHandling::ReportCount() == reportsBefore_; }

}  // namespace quaro::engine
