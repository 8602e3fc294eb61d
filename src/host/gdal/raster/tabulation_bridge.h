#pragma once

// The GDAL-free tabulation core in the host's terms: its progress checks
// made from the host's progress, its errors raised as the product's own,
// and its grid's extent as the host's envelope.

#include <string>
#include <utility>

#include "host/progress.h"
#include "host/types.h"
#include "tabulation/grid.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/tabulation_error.h"

namespace quaro::host::gdal {

// Reports the fraction with the message; raises the cancellation error
// when the progress asks to stop.
tabulation::ProgressCheck ProgressCheckOf(Progress progress, std::string message);

// The core's error as the product's: its number by kind, its message kept.
[[noreturn]] void RaiseAsHostError(const tabulation::TabulationError& error);

// Calls into the core, raising its errors as the product's.
template <class Call>
decltype(auto) CallTabulation(Call&& call) {
  try {
    return std::forward<Call>(call)();
  } catch (const tabulation::TabulationError& error) {
    RaiseAsHostError(error);
  }
}

Envelope GridExtent(const tabulation::Grid& grid);

}  // namespace quaro::host::gdal
