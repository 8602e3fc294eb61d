/*
 * Runs the command-line program as a child process on the sample data and hands back the path of
 * the shapefile it wrote, so a test can start from a finished result.
 */
#include "sample_result.h"

#include <stdexcept>

#include "support/fixtures.h"

namespace quaro::test {

std::filesystem::path MakeSampleResult(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path install = folder / "install";
  fs::create_directories(install);
  // The child is pointed at this copy by --install-dir, so whatever it changes there stays under
  // FOLDER.
  fs::copy(InstallDir() / "etc", install / "etc", fs::copy_options::recursive);
  const fs::path output = folder / "results";
  fs::create_directories(output);
  const fs::path sample = SourceDir() / "data" / "sample";
  const fs::path result = output / "sheds_is.shp";
  const ChildResult run = RunChild({(BinDir() / "quaro").string(), "run", "--analysis", (sample / "sheds.shp").string(),
                                    "--field", "SHED_ID", "--landcover", (sample / "landcov.tif").string(), "--set",
                                    "NLCD 2001-2019", "--coefficient", "Medium", "--out", result.string(),
                                    "--install-dir", install.string(), "--yes"});
  // Exit code zero alone isn't enough, the shapefile must exist too; the exception carries the
  // child's error output.
  if (run.exitCode != 0 || !fs::exists(result)) throw std::runtime_error("the sample run failed: " + run.err);
  return result;
}

}  // namespace quaro::test
