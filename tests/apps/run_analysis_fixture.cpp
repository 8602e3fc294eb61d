/*
 * Holds the definition of the suite's shared folder, empty until set-up.
 */
#include "run_analysis_fixture.h"

namespace quaro::test {

std::unique_ptr<TempDir> RunAnalysis::root_;

}  // namespace quaro::test
