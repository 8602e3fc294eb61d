#pragma once

// File names in the run record. The record is JSON, which holds UTF-8 only:
// a file name in another encoding is written as a file: URI of its bytes
// (FileNameText), so that it names the file the run read or wrote, as the
// layer file does, rather than one whose bytes were replaced. The rerun line
// keeps the very bytes, quoted for a shell.

#include <string>
#include <vector>

#include "engine/run_record.h"

namespace quaro::engine {

// True for the options of `quaro run` whose values name files
// ("--analysis", "--out", ...).
bool NamesFiles(const std::string& option);

// The option's value as the record writes it.
std::string RecordedValue(const RecordOption& option, const std::string& value);

// Arguments as "--option value" pairs (the rerun words): each value of an
// option that names files as FileNameText.
std::vector<std::string> RecordedArguments(const std::vector<std::string>& words);

// The command line as given: a word that is not UTF-8 and is (or ends
// "--option=" or "-o" before) the value of an option that names files, as
// FileNameText.
std::vector<std::string> RecordedCommandLine(const std::vector<std::string>& words,
                                             const std::vector<RecordOption>& options);

// "quaro" and the rerun words as a line for a POSIX shell, byte for byte.
std::string RerunLine(const std::vector<std::string>& rerun);

}  // namespace quaro::engine
