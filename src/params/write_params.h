#pragma once

// Writes the analysis parameter file through which the analysis dialog (or
// the command line) hands a run to the run driver. The caller gathers its
// choices into AnalysisParameters; the writer knows the file's lines.

#include <string>

#include "params/analysis_parameters.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro {

// The file's whole text, CR LF after every line, each value encoded with
// param_file::EncodeValue. A value holding CR or LF raises quaro::Error
// (number 5): it would turn into lines of its own.
std::string ParamFileText(const AnalysisParameters& parameters);

// Writes folder/fileName anew. A missing folder shows its message and
// writes nothing; any other failure (a value holding a line break, a file
// that cannot be created or written) is reported. True only when the whole
// file was written and closed.
bool WriteParamsToFile(const std::string& folder, const std::string& fileName, const AnalysisParameters& parameters,
                       ui::Prompts& prompts);

}  // namespace quaro
