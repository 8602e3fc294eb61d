#pragma once

// Every call into an extension goes through here: whatever it throws is
// logged and swallowed, so that a faulty extension never ends the host.

#include <QtGlobal>

#include <exception>
#include <type_traits>
#include <utility>

namespace quaro::desktop {

void LogExtensionFailure(const char* what, const char* reason);

template <class Body>
bool GuardedCall(const char* what, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const std::exception& error) {
    LogExtensionFailure(what, error.what());
  } catch (...) {
    LogExtensionFailure(what, "unknown exception");
  }
  return false;
}

template <class T, class Body>
T GuardedValue(const char* what, T fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    LogExtensionFailure(what, error.what());
  } catch (...) {
    LogExtensionFailure(what, "unknown exception");
  }
  return fallback;
}

}  // namespace quaro::desktop
