#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "setup/output_location.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// An installed desktop's output goes to the user's documents or home
// folder when the box names no folder, never into the installation.
TEST(UserOutputFolder, DocumentsThenHomeThenTheTemporaryFolder) {
  TempDir dir;
  fs::create_directories(dir / "home" / "Documents");
  fs::create_directories(dir / "bare");
  fs::create_directories(dir / "docs");
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string expected;
  };
  for (const Case& c : {
           Case{"XDG_DOCUMENTS_DIR", {{"XDG_DOCUMENTS_DIR", (dir / "docs").string()}, {"HOME", (dir / "home").string()}},
                (dir / "docs").string()},
           Case{"~/Documents", {{"HOME", (dir / "home").string()}}, (dir / "home" / "Documents").string()},
           Case{"a home without Documents", {{"HOME", (dir / "bare").string() + "/"}}, (dir / "bare").string()},
           Case{"no home", {{"HOME", "/nonexistent"}}, fs::temp_directory_path().string()},
       }) {
    const auto lookup = [&c](const char* name) {
      auto found = c.environment.find(name);
      return found == c.environment.end() ? std::string() : found->second;
    };
    EXPECT_EQ(setup::UserOutputFolder(lookup), c.expected) << c.name;
    // The box without a folder, neither Temp nor Tmp set: the output lands there.
    const auto choice = setup::AcceptOutputText("result", (dir / "install").string(), lookup,
                                                setup::UserOutputFolder(lookup));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->folder, c.expected) << c.name;
    EXPECT_EQ(choice->boxText, c.expected + "/result.shp") << c.name;
  }
}

}  // namespace
}  // namespace quaro::test
