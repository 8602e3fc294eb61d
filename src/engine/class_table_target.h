#pragma once

// Whether a class table can be written where the user names it, checked
// before a run touches anything.

#include <optional>
#include <string>

namespace quaro::engine {

// The message that refuses the path, or nullopt when it will do: a ".csv"
// file in an existing folder the run may write in, on the output folder's
// file system (it is put in place with the rest of the result).
std::optional<std::string> ClassTableProblem(const std::string& path, const std::string& outputFolder);

}  // namespace quaro::engine
