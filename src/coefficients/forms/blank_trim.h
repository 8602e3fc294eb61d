#pragma once

// The coefficient forms' blanks (spaces and tabs): a typed text trimmed of them, or holding nothing else.

#include <string>
#include <string_view>

namespace quaro::coefficients::forms {

// Without leading and trailing blanks (spaces and tabs).
inline std::string TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

inline bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace quaro::coefficients::forms
