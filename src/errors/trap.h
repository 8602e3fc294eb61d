#pragma once

// One line arms a procedure's trap:
//
//   bool GetISModelProperties(...) {
//     return Reporting({"GetISModelProperties", kModule}, false, [&] { ...; return true; });
//   }
//   LayerPtr FindLayer(...) {
//     return Propagating({"FindLayer", kModule}, [&] { ... });
//   }
//
// Reporting: an error shows the call-stack report and the procedure returns
// the fallback; a cancel the user asked for returns it without a report. Propagating: the procedure's line is added and the error
// goes on to the caller's trap. Any exception is trapped, not only Error.

#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "errors/error_handling.h"

namespace quaro {

struct Procedure {
  const char* name;
  const char* module;
};

namespace detail {

// Reads the error being handled as number, source and description.
Error CurrentError();

inline void Trap(const Procedure& procedure, bool isTopLevel) {
  Error error = CurrentError();
  // The user asked for it: nothing to report. The run that was cancelled
  // knows from its progress callback.
  if (isTopLevel && error.number() == errc::kCancelled) return;
  ReportError(isTopLevel, ProcedureText(procedure.name, procedure.module), error.number(), error.source(),
              error.description(), 4);
}

}  // namespace detail

template <class Body>
std::invoke_result_t<Body> Reporting(const Procedure& procedure, std::invoke_result_t<Body> fallback, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    detail::Trap(procedure, true);
    return fallback;
  }
}

template <class Body>
void Reporting(const Procedure& procedure, Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    detail::Trap(procedure, true);
  }
}

template <class Body>
auto Propagating(const Procedure& procedure, Body&& body) -> std::invoke_result_t<Body> {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    detail::Trap(procedure, false);
    throw;  // not reached: ReportError raises for a propagating trap
  }
}

// Runs a call the host makes into the product; nothing escapes to the host.
// Returns false when an error left the product this way.
template <class Body>
bool ShieldHostCall(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ErrorHandling::ClearFormattedFlag();
    return false;
  }
}

}  // namespace quaro
