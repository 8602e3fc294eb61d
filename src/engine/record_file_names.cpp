/*
 * Rewrites the file names among a run's words so that the record can hold them, and leaves the
 * other words alone. NamesFiles decides which options count; RecordedValue and RecordedArguments
 * apply it where the option is known, while RecordedCommandLine has to find the value inside a
 * word as it was typed. RerunLine takes no part in this rewriting.
 */
#include "engine/record_file_names.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "util/file_uri.h"
#include "util/shell_words.h"
#include "util/utf8.h"

namespace quaro::engine {

namespace {

// The word with the value of an option that names files that it holds as
// FileNameText; nothing when it holds none.
std::optional<std::string> FileWord(const std::string& word, const std::vector<RecordOption>& options) {
  for (const RecordOption& option : options) {
    if (!NamesFiles(option.name)) continue;
    for (const std::string& value : option.values) {
      if (word == value) return FileNameText(value);
      // The value may be glued to its option: the part before it, such as "--out=", is kept and
      // only the value is converted. The size test comes first, so word[0] exists.
      if (word.size() > value.size() && word[0] == '-' && word.ends_with(value))
        return word.substr(0, word.size() - value.size()) + FileNameText(value);
    }
  }
  return std::nullopt;
}

}  // namespace

bool NamesFiles(const std::string& option) {
  // Names are compared whole, so "--out=a.shp" isn't found here and RecordedArguments needs the
  // option and its value as separate words.
  static constexpr std::array<std::string_view, 9> kOptions{
      "--analysis", "--landcover", "--density", "--scenario",   "--join",
      "--impervious", "--out",     "--class-table", "--install-dir"};
  return std::find(kOptions.begin(), kOptions.end(), option) != kOptions.end();
}

std::string RecordedValue(const RecordOption& option, const std::string& value) {
  return NamesFiles(option.name) ? FileNameText(value) : value;
}

std::vector<std::string> RecordedArguments(const std::vector<std::string>& words) {
  std::vector<std::string> recorded = words;
  // Each word is judged by the one before it, so the first is never converted.
  for (std::size_t i = 1; i < recorded.size(); ++i)
    if (NamesFiles(words[i - 1])) recorded[i] = FileNameText(words[i]);
  return recorded;
}

std::vector<std::string> RecordedCommandLine(const std::vector<std::string>& words,
                                             const std::vector<RecordOption>& options) {
  std::vector<std::string> recorded = words;
  for (std::string& word : recorded) {
    // A word that is valid UTF-8 stays as typed, even when it names a file.
    if (IsValidUtf8(word)) continue;
    if (std::optional<std::string> file = FileWord(word, options)) word = std::move(*file);
  }
  return recorded;
}

std::string RerunLine(const std::vector<std::string>& rerun) {
  std::vector<std::string> words{"quaro"};
  words.insert(words.end(), rerun.begin(), rerun.end());
  return ShellLine(words);
}

}  // namespace quaro::engine
