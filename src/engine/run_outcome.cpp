#include "engine/run_outcome.h"

#include "errors/error_handling.h"
#include "ui/prompts.h"

namespace quaro::engine {

RunOutcome::RunOutcome(host::Progress& progress)
    : progress_(progress), original_(progress), cancelled_(std::make_shared<bool>(false)),
      reportsBefore_(ErrorHandling::ReportCount()) {
  progress_ = [inner = original_, cancelled = cancelled_](double fraction, std::string_view message) {
    if (!*cancelled && !inner(fraction, message)) *cancelled = true;
    return !*cancelled;
  };
}

RunOutcome::~RunOutcome() { progress_ = std::move(original_); }

bool RunOutcome::Clean() const { return !*cancelled_ && ErrorHandling::ReportCount() == reportsBefore_; }

void TellIncompleteOutput(ui::Prompts& prompts, const std::string& path) {
  prompts.Message("The analysis did not finish. The output " + path +
                      " was written before it stopped and is not a complete result.",
                  48, "Incomplete Output");
}

}  // namespace quaro::engine
