/*
 * Takes apart the filter text of a file dialog and completes file names. ParseFileFilter splits at
 * "|" into captions and pattern lists, then each list at ";", so "Text|*.txt; *.csv" gives one
 * filter with two patterns. The other two functions work on a single caption or path and share no
 * state with it.
 */
#include "ui/file_filter.h"

#include <filesystem>

#include "util/error.h"

namespace quaro::ui {
namespace {

// Keeps empty parts: "a||b" gives three, and the empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilter> filters;
  // Needed before the split, which would turn the empty text into one part and so into the
  // odd-count error below.
  if (filter.empty()) return filters;
  std::vector<std::string> parts = Split(filter, '|');
  // A trailing "|" fails here too, as it adds an empty third part.
  if (parts.size() % 2 != 0)
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The file filter \"" + filter + "\" has a caption without patterns.");
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilter entry{parts[i], {}};
    for (const std::string& pattern : Split(parts[i + 1], ';'))
      if (std::string trimmed = Trimmed(pattern); !trimmed.empty()) entry.patterns.push_back(trimmed);
    if (entry.patterns.empty())
      throw Error(errc::kInvalidProcedureCall, kErrorSource,
                  "The file filter \"" + filter + "\" has a caption without patterns.");
    filters.push_back(std::move(entry));
  }
  return filters;
}

std::string CaptionWithoutPatterns(const std::string& caption) {
  std::string trimmed = Trimmed(caption);
  if (!trimmed.empty() && trimmed.back() == ')') {
    std::size_t open = trimmed.rfind('(');
    // Only a last bracket with a "*" in it is cut: "Maps (old)" stays whole, "Maps (old) (*.shp)"
    // becomes "Maps (old)".
    if (open != std::string::npos && trimmed.find('*', open) != std::string::npos)
      return Trimmed(trimmed.substr(0, open));
  }
  return trimmed;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (path.empty() || extension.empty() || extension == ".") return path;
  // Any extension counts, not just the default one: "map.v2" is left alone, and so is "report.",
  // whose extension is the bare dot.
  if (std::filesystem::path(path).has_extension()) return path;
  return path + (extension.front() == '.' ? extension : "." + extension);
}

}  // namespace quaro::ui
