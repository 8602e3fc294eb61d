#pragma once

// The common dialog's filter text: pairs of a caption and its patterns,
// all joined by "|": "Text (*.txt;*.csv)|*.txt;*.csv|All files (*.*)|*.*".

#include <string>
#include <vector>

namespace quaro::ui {

struct FileFilter {
  std::string caption;
  std::vector<std::string> patterns;
  bool operator==(const FileFilter&) const = default;
};

// Raises an error for a caption without patterns; the empty text gives no
// filters.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// The caption without a trailing "(...)" that repeats patterns, so that a
// toolkit can append its own list: "Text (*.txt)" -> "Text".
std::string CaptionWithoutPatterns(const std::string& caption);

// Appends the extension (".txt" or "txt") when the file name has none.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace quaro::ui
