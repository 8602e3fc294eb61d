// Black-box tests of registering the extension library with quaro-desktop
// and of the command bars it then builds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_process.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

std::filesystem::path ExtensionLibrary() { return InstallDir() / "libquaro_ext.so"; }

// The search resumes one character after each hit's start, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int Occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The last test derives the toolbar's copy of this menu from the same text, so each line must keep
// its two leading spaces and its newline. The lone "-" is a separator.
constexpr const char* kQuaroMenu =
    "  Run Quarolin...\n"
    "  View QUARO Parameters for a Layer...\n"
    "  View QUARO Metadata for a Layer...\n"
    "  Change Coefficients...\n"
    "  -\n"
    "  Help...\n"
    "  About QUARO...\n";

// The registry's config folder isn't created here, so registering has to cope with a folder that
// doesn't exist yet.
TEST(DesktopRegistration, RegisterWritesTheTenClassesAndUnregisterRemovesThem) {
  TempDir dir;
  const auto registry = dir / "config" / "components.json";
  const DesktopResult registered = RunDesktop({"--register", ExtensionLibrary().string()}, registry);
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  const std::string written = ReadFile(registry);
  // The quotes are part of the search, so only the JSON key is counted, one per class entry.
  EXPECT_EQ(Occurrences(written, "\"progId\""), 10);
  for (const char* progId : {"quaro_ext.clsExtension", "quaro_ext.clsCommands", "quaro_ext.clsMenuDef",
                             "quaro_ext.clsToolbar", "quaro_ext.clsReadParams"}) {
    EXPECT_NE(written.find(progId), std::string::npos) << progId;
  }
  EXPECT_NE(written.find("3423e658-4aa2-4779-b4cc-6d664ebafbc0"), std::string::npos);

  // Registering again keeps one entry per class.
  ASSERT_EQ(RunDesktop({"--register", ExtensionLibrary().string()}, registry).exitCode, 0);
  EXPECT_EQ(Occurrences(ReadFile(registry), "\"progId\""), 10);

  const DesktopResult unregistered = RunDesktop({"--unregister", ExtensionLibrary().string()}, registry);
  ASSERT_EQ(unregistered.exitCode, 0) << unregistered.err;
  EXPECT_EQ(Occurrences(ReadFile(registry), "\"progId\""), 0);
}

// A good registration comes first, so that there is real content for the failed one to damage; the
// whole text is then compared.
TEST(DesktopRegistration, AFileThatIsNoLibraryFailsAndLeavesTheRegistryAlone) {
  TempDir dir;
  const auto registry = dir / "components.json";
  ASSERT_EQ(RunDesktop({"--register", ExtensionLibrary().string()}, registry).exitCode, 0);
  const std::string before = ReadFile(registry);
  WriteFile(dir / "fake.so", "not a library");
  const DesktopResult result = RunDesktop({"--register", (dir / "fake.so").string()}, registry);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("fake.so"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(registry), before);
}

// The unreadable text must survive as it is: a host that started afresh with an empty registry
// would overwrite the user's entries.
TEST(DesktopRegistration, ACorruptRegistryStopsTheHostWithoutTouchingTheFile) {
  TempDir dir;
  const auto registry = dir / "components.json";
  WriteFile(registry, "{ not json");
  const DesktopResult result = RunDesktop({"--dump-menus"}, registry);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("components.json"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(registry), "{ not json");
}

TEST(DesktopCommandBars, ANewUserGetsTheQuarolinMenuAndToolbarInOrder) {
  TempDir dir;
  const auto registry = dir / "components.json";
  // An empty registry: the host registers the library installed beside it.
  const DesktopResult result = RunDesktop({"--dump-menus"}, registry);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(registry));

  std::string toolbarMenu;
  // Each pass takes one line up to its newline, drops the two leading spaces and puts four in
  // their place: "  Help..." becomes "    Help...". A last line without a newline would be lost.
  for (std::size_t start = 0, end; (end = std::string(kQuaroMenu).find('\n', start)) != std::string::npos; start = end + 1) {
    toolbarMenu += "    " + std::string(kQuaroMenu).substr(start + 2, end - start - 2) + "\n";
  }
  // The output is compared whole, so an extra bar, a changed order or a "(disabled)" mark fails
  // the test.
  const std::string expected = std::string("menu Quarolin Tools\n") + kQuaroMenu +
                               "toolbar Quarolin Tools\n  menu Quarolin Tools\n" + toolbarMenu;
  // Enabled commands carry no "(disabled)" mark: the extension starts on.
  EXPECT_EQ(result.out, expected);
}

}  // namespace
}  // namespace quaro::test
