/*
 * Checks where the coefficient store is read from and where a change may be written, for private
 * and shared installations. Each test builds a StoreLocation over a temporary installation with a
 * read-only default store, and hands it a made-up environment instead of the process's own.
 * ReadPath reports the file in force at that moment; PathForChange may create the user's copy,
 * after which ReadPath answers with the copy, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "coefficients/store_location.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

class StoreLocationTest : public ::testing::Test {
 protected:
  StoreLocationTest() {
    fs::create_directories(dir / "install" / "etc");
    WriteFile(Default(), "<ISModelProperties/>\n");
    // Read only, as an installed file is for its users.
    fs::permissions(Default(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(dir / "home");
  }
  fs::path Default() const { return dir / "install" / "etc" / "isprops.xml"; }
  // The lambda reads environment_ through this, so a returned location must not outlive the
  // fixture, and a second call changes what an earlier location sees. A variable missing from the
  // map reads as an empty string.
  coefficients::StoreLocation Location(InstallationKind kind, std::map<std::string, std::string> environment) {
    environment_ = std::move(environment);
    return coefficients::StoreLocation({dir / "install", kind}, [this](const char* name) {
      auto found = environment_.find(name);
      return found == environment_.end() ? std::string() : found->second;
    });
  }

  TempDir dir;
  std::map<std::string, std::string> environment_;
};

TEST_F(StoreLocationTest, PrivateInstallationChangesItsOwnStore) {
  auto location = Location(InstallationKind::Private, {{"HOME", (dir / "home").string()}});
  EXPECT_EQ(location.ReadPath(), Default());
  EXPECT_EQ(location.PathForChange(), Default());
  EXPECT_TRUE(fs::is_empty(dir / "home"));
}

TEST_F(StoreLocationTest, FirstChangeCopiesTheReadOnlyDefaultToTheUsersFolder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    fs::path copy;
  };
  for (const Case& c :
       {Case{"home only", {{"HOME", (dir / "home").string()}}, dir / "home" / ".local" / "share" / "quaro" / "isprops.xml"},
        Case{"XDG_DATA_HOME", {{"HOME", (dir / "home").string()}, {"XDG_DATA_HOME", (dir / "data").string()}},
             dir / "data" / "quaro" / "isprops.xml"},
        Case{"a relative XDG_DATA_HOME counts for nothing",
             {{"HOME", (dir / "home").string()}, {"XDG_DATA_HOME", "data"}},
             dir / "home" / ".local" / "share" / "quaro" / "isprops.xml"}}) {
    auto location = Location(InstallationKind::Shared, c.environment);
    EXPECT_EQ(location.ReadPath(), Default()) << c.name << ": before any change the default is read";
    // PathForChange makes the copy and its missing parent folders as well as returning the path;
    // neither .local nor data exists before this call.
    EXPECT_EQ(location.PathForChange(), c.copy) << c.name;
    EXPECT_EQ(ReadFile(c.copy), "<ISModelProperties/>\n") << c.name;
    EXPECT_NE(fs::status(c.copy).permissions() & fs::perms::owner_write, fs::perms::none)
        << c.name << ": the copy is the user's to write";
    EXPECT_EQ(location.ReadPath(), c.copy) << c.name << ": the copy is read from then on";
    WriteFile(c.copy, "<ISModelProperties><changed/></ISModelProperties>\n");
    EXPECT_EQ(location.PathForChange(), c.copy);
    EXPECT_EQ(ReadFile(c.copy), "<ISModelProperties><changed/></ISModelProperties>\n")
        << c.name << ": an existing copy is not replaced by the default";
    // The first and third cases use the same path, so a copy left here would make the third start
    // with ReadPath answering the copy.
    fs::remove_all(c.copy.parent_path());
  }
  EXPECT_EQ(ReadFile(Default()), "<ISModelProperties/>\n");
}

TEST_F(StoreLocationTest, WithoutAUsableHomeChangesAreRefusedAndReadsTakeTheDefault) {
  // No HOME, an absolute HOME that does not exist, and a relative HOME are all refused alike.
  for (const auto& environment : {std::map<std::string, std::string>{},
                                  std::map<std::string, std::string>{{"HOME", "/nonexistent"}},
                                  std::map<std::string, std::string>{{"HOME", "relative/home"}}}) {
    auto location = Location(InstallationKind::Shared, environment);
    EXPECT_EQ(location.ReadPath(), Default());
    try {
      location.PathForChange();
      ADD_FAILURE() << "a change without a home was not refused";
    } catch (const Error& error) {
      EXPECT_NE(error.description().find("there is no home folder"), std::string::npos) << error.description();
    }
  }
  // The refusal must not create the missing home folder on the way.
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

}  // namespace
}  // namespace quaro::test
