/*
 * Checks how a new coefficient set enters both the document in memory and the store on disk.
 * AddNewSet gets the set, a loaded session and a callback; on success the set is saved and the
 * callback receives its name. A refusal shows one message and leaves document, store and callback
 * untouched.
 */
#include "coefficients/new_set.h"

#include <gtest/gtest.h>

#include "coefficients/coefficient_store.h"
#include "coefficients/store_session.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::coefficients {
namespace {

using test::MakeClass;
using test::MakeSet;

// A store holding "Existing"; every refusal must leave it and the document as they were.
class NewSetTest : public ::testing::Test {
 protected:
  // The store is written from the same document the tests go on using, so both start out equal,
  // and its bytes are kept to compare with after a refusal.
  void SetUp() override {
    props.ISLCDefs().Add(MakeSet("Existing", {MakeClass(1, "one", 1, 2, 3)}));
    ASSERT_TRUE(PutISModelProperties(props, store));
    storeBytes = quaro::test::ReadFile(store);
  }
  bool Add(clsISLCDef set) {
    StoreSession session(store);
    clsISModelProperties loaded;
    // The session has to read the store before it can save over it; what it reads goes into a
    // throwaway document, because the set is added to props.
    EXPECT_TRUE(session.Load(loaded));
    return AddNewSet(prompts, props, std::move(set), session, [this](const std::string& n) { added.push_back(n); },
                     "Title");
  }

  quaro::test::TempDir dir;
  std::filesystem::path store = dir / "isprops.xml";
  std::string storeBytes;
  clsISModelProperties props;
  ui::ScriptedPrompts prompts;
  std::vector<std::string> added;
};

TEST_F(NewSetTest, ANewNameIsAddedAndSaved) {
  ASSERT_TRUE(Add(MakeSet("Measured", {MakeClass(21, "Developed", 16, 12, 8)})));
  EXPECT_EQ(added, std::vector<std::string>{"Measured"});
  clsISModelProperties reread;
  ASSERT_TRUE(GetISModelProperties(reread, store));
  ASSERT_NE(reread.ISLCDefs().Find("Measured"), nullptr);
  // Item counts from 1, so this is the set's one class, and 12 is the middle of its three
  // coefficients 16, 12 and 8.
  EXPECT_FLOAT_EQ(reread.ISLCDefs().Find("Measured")->LCClasses().Item(1).LCMed(), 12);
}

TEST_F(NewSetTest, ANameInUseOrAControlCharacterIsRefusedAndNothingChanges) {
  struct Case {
    clsISLCDef set;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({MakeSet("Existing", {MakeClass(2, "two", 1, 1, 1)}),
                   "Coefficient Set name must be unique. Please reenter."});
  cases.push_back({MakeSet("Bell\a", {}), "Coefficient Set name can't hold a control character. Please reenter."});
  // The first class is fine, so the check must go through the classes to the second one; the
  // message names it by its ID, 42, not by its position.
  cases.push_back({MakeSet("Fine", {MakeClass(11, "ok", 0, 0, 0), MakeClass(42, "bad\x01", 0, 0, 0)}),
                   "The name of class 42 holds a control character, which the store can't carry."});
  for (Case& c : cases) {
    // Fresh prompts for each case, so that the count of one message below belongs to this case
    // alone.
    prompts = ui::ScriptedPrompts{};
    EXPECT_FALSE(Add(std::move(c.set)));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, c.message);
    EXPECT_EQ(props.ISLCDefs().Count(), 1);
    EXPECT_EQ(quaro::test::ReadFile(store), storeBytes);
  }
  EXPECT_TRUE(added.empty());
}

}  // namespace
}  // namespace quaro::coefficients
