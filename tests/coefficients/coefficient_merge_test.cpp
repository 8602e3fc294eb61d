#include <gtest/gtest.h>

#include <filesystem>

#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/store_session.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using test::MakeClass;
using test::MakeSet;
using test::SetNames;

const char* const kDuplicates =
    "Coefficient sets were found with the duplicate names. A '2' was appended to the names of all duplicates.";

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    props.ISLCDefs().Add(MakeSet("A", {MakeClass(1, "a1", 1, 2, 3)}));
    ASSERT_TRUE(PutISModelProperties(props, store));
  }

  void WriteMergeFile(std::vector<clsISLCDef> sets) {
    clsISModelProperties file;
    for (auto& s : sets) file.ISLCDefs().Add(std::move(s));
    ASSERT_TRUE(PutISModelProperties(file, mergeFile));
  }

  bool Merge(const fs::path& path, ui::Prompts* shown = nullptr) {
    StoreSession session(store);
    return MergeCoeffsFromFile(shown ? *shown : prompts, props, path, session,
                               [this](const std::string& n) { list.push_back(n); });
  }

  quaro::test::TempDir dir;
  fs::path store = dir / "isprops.xml";
  fs::path mergeFile = dir / "other.xml";
  clsISModelProperties props;
  ui::ScriptedPrompts prompts;
  std::vector<std::string> list;
};

TEST_F(MergeTest, DuplicateNamesGetATwoAndTheMessageFollowsTheStoreWrite) {
  // 250 is out of range: merge copies classes as they are.
  WriteMergeFile({MakeSet("A", {MakeClass(4, "from file", 250, 5, 6)}), MakeSet("B", {})});
  std::vector<std::string> storeSetsWhenShown;
  test::WatchedPrompts watched(prompts, [&] {
    clsISModelProperties onDisk;
    GetISModelProperties(onDisk, store);
    storeSetsWhenShown = SetNames(onDisk);
  });
  ASSERT_TRUE(Merge(mergeFile, &watched));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "A2", "B"}));
  EXPECT_EQ(props.ISLCDefs().Item(2).LCClasses().Item(1), MakeClass(4, "from file", 250, 5, 6));
  EXPECT_EQ(list, (std::vector<std::string>{"A2", "B"}));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, kDuplicates);
  EXPECT_EQ(prompts.Messages()[0].style, 64);
  EXPECT_EQ(prompts.Messages()[0].title, "");
  EXPECT_EQ(storeSetsWhenShown, (std::vector<std::string>{"A", "A2", "B"}));
}

TEST_F(MergeTest, SetsAppendedEarlierInTheMergeCountAndTheTwoIsAddedOnce) {
  WriteMergeFile({MakeSet("X", {}), MakeSet("X", {}), MakeSet("X", {})});
  ASSERT_TRUE(Merge(mergeFile));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "X", "X2", "X2"}));
}

TEST_F(MergeTest, NoDuplicateMeansNoMessage) {
  WriteMergeFile({MakeSet("C", {MakeClass(3, "c", 1, 1, 1)})});
  ASSERT_TRUE(Merge(mergeFile));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(MergeTest, StoreMergedIntoItselfDoublesEverySet) {
  props.ISLCDefs().Add(MakeSet("B", {MakeClass(2, "b", 1, 1, 1)}));
  ASSERT_TRUE(PutISModelProperties(props, store));
  ASSERT_TRUE(Merge(store));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "B", "A2", "B2"}));
  clsISModelProperties onDisk;
  ASSERT_TRUE(GetISModelProperties(onDisk, store));
  EXPECT_EQ(SetNames(onDisk), (std::vector<std::string>{"A", "B", "A2", "B2"}));
  EXPECT_EQ(onDisk.ISLCDefs().Item(4).LCClasses().Item(1), MakeClass(2, "b", 1, 1, 1));
}

TEST_F(MergeTest, FileThatDoesNotLoadChangesNothing) {
  quaro::test::WriteFile(mergeFile, "<ISModelProperties><ISLCDefs>");
  std::string bytes = quaro::test::ReadFile(store);
  EXPECT_FALSE(Merge(mergeFile));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, "Failed To Load XML - Invalid file format.");
  EXPECT_EQ(prompts.Messages()[0].style, 49);
  EXPECT_EQ(SetNames(props), std::vector<std::string>{"A"});
  EXPECT_EQ(quaro::test::ReadFile(store), bytes);
}

TEST_F(MergeTest, UnwritableStoreKeepsTheSetsAndStillTellsOfDuplicates) {
  WriteMergeFile({MakeSet("A", {})});
  store = dir / "blocked";
  fs::create_directory(store);
  bool merged = true;
  test::ReportsOf([&] { merged = Merge(mergeFile); });
  EXPECT_FALSE(merged);
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "A2"}));
  ASSERT_EQ(prompts.Messages().size(), 2u);
  EXPECT_EQ(prompts.Messages()[0].text,
            "Failed To Save XML - verify the permissions to write to file '" + store.string() + "'.");
  EXPECT_EQ(prompts.Messages()[0].style, 17);
  EXPECT_EQ(prompts.Messages()[0].title, "");
  EXPECT_EQ(prompts.Messages()[1].text, kDuplicates);
}

}  // namespace
}  // namespace quaro::coefficients
