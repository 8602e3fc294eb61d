#pragma once

// A result of the sample analysis, made by the command line as a user
// would: sheds by SHED_ID over landcov with the medium coefficients, with
// its layer file and its ".prm" and ".met" reports beside it.

#include <filesystem>

namespace quaro::test {

// Writes FOLDER/sheds_is.shp (and its reports) and returns its path;
// raises when the run fails.
std::filesystem::path MakeSampleResult(const std::filesystem::path& folder);

}  // namespace quaro::test
