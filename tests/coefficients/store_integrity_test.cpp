// A save never replaces a store that another program changed after it was
// read, unless the owner of the document says so.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "coefficients/coefficient_store.h"
#include "coefficients/store_session.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using test::MakeClass;
using test::MakeSet;
using test::SetNames;

const std::string kOurs =
    "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Ours</LCType></ISLCDef></ISLCDefs></ISModelProperties>";
// What another program writes meanwhile.
const std::string kTheirs =
    "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Theirs</LCType></ISLCDef></ISLCDefs></ISModelProperties>";

// A store holding "Ours", read into `document` by a session whose questions are answered from `answers`.
class StoreIntegrityTest : public ::testing::Test {
 protected:
  // The store must exist before the session loads it. The added set then makes the document differ
  // from the file, so a test can tell from the names whether a save took place.
  void SetUp() override {
    quaro::test::WriteFile(store, kOurs);
    ASSERT_TRUE(session.Load(document));
    document.ISLCDefs().Add(MakeSet("Added here", {MakeClass(1, "one", 1, 2, 3)}));
  }

  std::string StoreBytes() const { return quaro::test::ReadFile(store); }

  quaro::test::TempDir dir;
  fs::path store = dir / "isprops.xml";
  std::vector<StoreChangedChoice> answers;
  int asked = 0;
  int reloaded = 0;
  // Declared after the path, the answers and the counters because members are initialized in that
  // order and the session uses them. The first callback answers the question about a changed
  // store, the second runs after a reload.
  StoreSession session{store,
                       [this] {
                         ++asked;
                         // The counter has already gone up, so the first question takes
                         // answers[0]. A question with no answer prepared makes at() throw, which
                         // fails the test.
                         return answers.at(static_cast<std::size_t>(asked - 1));
                       },
                       [this] { ++reloaded; }};
  clsISModelProperties document;
};

TEST_F(StoreIntegrityTest, UnchangedStoreIsSavedWithoutAQuestionAlsoAfterItsOwnSave) {
  ASSERT_EQ(session.Save(document), StoreSave::Saved);
  document.ISLCDefs().Add(MakeSet("Second", {}));
  // The first save changed the file, so the session must take its own output as the state it
  // knows; otherwise this save would ask.
  ASSERT_EQ(session.Save(document), StoreSave::Saved);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(SetNames(test::ReadBack(store)), (std::vector<std::string>{"Ours", "Added here", "Second"}));
}

TEST_F(StoreIntegrityTest, ChangedStoreIsReloadedOverwrittenOrKeptAsTheOwnerChooses) {
  // One row for each choice: Cancel leaves both sides as they are, Overwrite puts our two sets in
  // the store, and Reload replaces our document with "Theirs", so "Added here" is lost.
  struct Case {
    StoreChangedChoice choice;
    StoreSave outcome;
    std::vector<std::string> documentAfter;
    std::vector<std::string> storeAfter;
    int reloads;
  } cases[] = {
      {StoreChangedChoice::Cancel, StoreSave::Changed, {"Ours", "Added here"}, {"Theirs"}, 0},
      {StoreChangedChoice::Overwrite, StoreSave::Saved, {"Ours", "Added here"}, {"Ours", "Added here"}, 0},
      {StoreChangedChoice::Reload, StoreSave::Reloaded, {"Theirs"}, {"Theirs"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    // All rows share one session, so the store is reset and loaded again each time; without that
    // load, the state left by the row before would count as the known one.
    quaro::test::WriteFile(store, kOurs);
    clsISModelProperties ours;
    ASSERT_TRUE(session.Load(ours));
    ours.ISLCDefs().Add(MakeSet("Added here", {}));
    quaro::test::WriteFile(store, kTheirs);
    answers = {c.choice};
    asked = 0;
    reloaded = 0;

    EXPECT_EQ(session.Save(ours), c.outcome);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reloaded, c.reloads);
    EXPECT_EQ(SetNames(ours), c.documentAfter);
    EXPECT_EQ(SetNames(test::ReadBack(store)), c.storeAfter);
    if (c.choice == StoreChangedChoice::Cancel) {
      EXPECT_EQ(StoreBytes(), kTheirs) << "not even rewritten";
    } else {
      // What was written or reloaded is now what this session read: no question next time.
      EXPECT_EQ(session.Save(ours), StoreSave::Saved);
      // Still 1: the second save found the store as this session had left or read it.
      EXPECT_EQ(asked, 1);
    }
  }
}

TEST_F(StoreIntegrityTest, SessionWithoutAQuestionLeavesAChangedStore) {
  StoreSession silent(store);
  clsISModelProperties mine;
  ASSERT_TRUE(silent.Load(mine));
  quaro::test::WriteFile(store, kTheirs);
  // With nobody to ask, a changed store is treated as if Cancel had been chosen: nothing is
  // written and the caller learns it from the result.
  EXPECT_EQ(silent.Save(mine), StoreSave::Changed);
  EXPECT_EQ(StoreBytes(), kTheirs);
}

// Same size, and the old modification time put back: only the content tells.
TEST_F(StoreIntegrityTest, RewriteOfTheSameSizeAndTimeIsStillSeen) {
  struct stat before {};
  ASSERT_EQ(stat(store.c_str(), &before), 0);
  // "Ouch" is as long as "Ours", so the file size stays the same; the assertion below guards this
  // if either text is edited.
  const std::string sameSize =
      "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Ouch</LCType></ISLCDef></ISLCDefs></ISModelProperties>";
  ASSERT_EQ(sameSize.size(), kOurs.size());
  quaro::test::WriteFile(store, sameSize);
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, store.c_str(), times, 0), 0);

  answers = {StoreChangedChoice::Cancel};
  EXPECT_EQ(session.Save(document), StoreSave::Changed);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(StoreBytes(), sameSize);
}

// A missing file counts as a change too: the question is asked, and after Cancel the save must not
// create the store anew.
TEST_F(StoreIntegrityTest, StoreRemovedMeanwhileIsNotWrittenAgainUnasked) {
  fs::remove(store);
  answers = {StoreChangedChoice::Cancel};
  EXPECT_EQ(session.Save(document), StoreSave::Changed);
  EXPECT_FALSE(fs::exists(store));
}

TEST_F(StoreIntegrityTest, ReloadOfAStoreThatNoLongerReadsFailsAndKeepsTheDocument) {
  // The text breaks off before its closing tags, so it can't be parsed. The reload must fail
  // before it touches the document: both sets are still there, and the reload callback has not
  // run.
  quaro::test::WriteFile(store, "<ISModelProperties><ISLCDefs>");
  answers = {StoreChangedChoice::Reload};
  EXPECT_EQ(session.Save(document), StoreSave::Failed);
  EXPECT_EQ(reloaded, 0);
  EXPECT_EQ(SetNames(document), (std::vector<std::string>{"Ours", "Added here"}));
  EXPECT_EQ(StoreBytes(), "<ISModelProperties><ISLCDefs>");
}

}  // namespace
}  // namespace quaro::coefficients
