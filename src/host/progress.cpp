/*
 * Turns a callback's false into the cancellation error; an empty callback never cancels.
 */
#include "host/progress.h"

#include "util/error.h"

namespace quaro::host {

void CheckProgress(const Progress& progress, double fraction, std::string_view message) {
  if (progress && !progress(fraction, message)) throw Error(errc::kCancelled, kErrorSource, "Cancelled by the user");
}

}  // namespace quaro::host
