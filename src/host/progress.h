#pragma once

// Progress of a long operation: one callback, fraction done in 0..1 and a
// short message. It returns false to ask the operation to stop; the
// operation then raises a cancellation error (errc::kCancelled).

#include <functional>
#include <string_view>

namespace quaro::host {

using Progress = std::function<bool(double fraction, std::string_view message)>;

// A progress that reports nothing and never cancels.
inline Progress NoProgress() {
  return [](double, std::string_view) { return true; };
}

// Maps a sub-step's 0..1 onto [from, to] of the outer progress.
inline Progress ScaledProgress(double from, double to, Progress outer) {
  if (!outer) return NoProgress();
  return [from, to, outer = std::move(outer)](double fraction, std::string_view message) {
    return outer(from + (to - from) * fraction, message);
  };
}

// Raises the cancellation error when the callback asks to stop.
void CheckProgress(const Progress& progress, double fraction, std::string_view message);

}  // namespace quaro::host
