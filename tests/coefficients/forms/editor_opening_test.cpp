/*
 * Checks what the editor shows when it opens on a good, missing, broken or empty store, and what
 * Apply then writes for a set without classes or a store without sets. SetUp has already put the
 * sample store in place, so tests that need other content replace or remove the file before they
 * call Open. Results of Apply are read back from disk rather than from the window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "editor_test_support.h"
#include "support/fixtures.h"
#include "viewers/object_names.h"

namespace quaro::coefficients::forms::test {
namespace {

// Background of the current cell.
const QColor kPaleYellow(255, 255, 192);

TEST_F(EditorTest, OpensOnTheFirstSetWithTheFirstCellCurrentAndApplyOff) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(editor_->windowTitle(), "Change Coefficients");
  EXPECT_EQ(SetList().count(), 3);
  EXPECT_EQ(SetList().currentText(), "Set A");
  EXPECT_EQ(editor_->ShownSetPosition(), 0);
  // Row 0 holds the headings. Its column 0 is empty, hence the leading bar; in class rows that
  // column holds the row number, as the "2" in front of 21 below.
  EXPECT_EQ(RowText(0), "|Value|Name|High|Medium|Low");
  EXPECT_EQ(RowText(2), "2|21|Developed|45|30|12.5");
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(Col(), 1);
  EXPECT_EQ(editor_->Grid().Cell(1, 1)->background().color(), kPaleYellow);
  EXPECT_FALSE(Button("cmdApply").isEnabled());
  EXPECT_FALSE(editor_->Modified());
  EXPECT_FALSE(Editing());
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(EditorTest, EveryControlCarriesItsNameAndCaption) {
  ASSERT_TRUE(Open());
  const std::pair<const char*, const char*> buttons[] = {
      {"cmdApply", "&Apply"},       {"cmdQuit", "&Quit"},         {"cmdNew", "&New..."},    {"cmdHelp", "&Help"},
      {"CmdImport", "&Import..."}, {"CmdExport", "&Export..."}, {"CmdMerge", "&Merge..."}};
  for (auto [name, caption] : buttons) EXPECT_EQ(Button(name).text(), caption) << name;
  auto* menu = editor_->findChild<QMenu*>("MnuFGridRows");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Row Popup");
  QStringList items;
  for (QAction* action : menu->actions()) items << action->objectName() + "=" + action->text();
  EXPECT_EQ(items.join(","), "MnuFGridAddRow=&Add a Row,MnuFGridInsRow=&Insert a Row,MnuFGridDelRow=&Delete a Row");
  QStringList labels;
  for (QLabel* label : editor_->findChildren<QLabel*>()) labels << label->text();
  // Sorting keeps the comparison independent of the order in which the window created its labels.
  labels.sort();
  EXPECT_EQ(labels.join(","), "Class,Coefficient &Set,Coefficients");
  EXPECT_EQ(quaro::test::UnnamedControls(*editor_), std::vector<std::string>{});
}

TEST_F(EditorTest, MissingOrBrokenStoreKeepsTheWindowClosed) {
  for (const char* content : {"", "<ISModelProperties><ISLCDefs>"}) {
    // The first pass deletes the store that SetUp wrote; the second writes it anew with elements
    // that are never closed. Both must lead to the same message.
    if (*content) quaro::test::WriteFile(Store(), content);
    else std::filesystem::remove(Store());
    prompts_.Clear();
    EXPECT_FALSE(Open());
    // Must stop the test on failure, because the next check reads element 0.
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0],
              (ui::ShownMessage{"Failed To Load XML - verify the file 'isprops.xml' is located in the '" +
                                    Store().string() + "'.",
                                17, ""}));
  }
}

TEST_F(EditorTest, SetWithoutClassesShowsOneUnnumberedRowAndSavesAsNoClasses) {
  ASSERT_TRUE(Open());
  SetList().setCurrentIndex(2);
  ASSERT_EQ(editor_->Grid().Rows(), 2);
  EXPECT_EQ(RowText(1), "|||||");
  // No text is typed: starting an edit is enough for Apply to be enabled here, so the save runs
  // with a row that is still blank.
  Press(Qt::Key_F2);
  ASSERT_TRUE(Button("cmdApply").isEnabled());
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_FALSE(Button("cmdApply").isEnabled()) << prompts_.Describe();
  // Find must still return the set: the blank row is dropped on saving, but the set itself stays,
  // which the count of 3 confirms.
  EXPECT_EQ(ReadStore(Store()).ISLCDefs().Find("Empty")->LCClasses().Count(), 0);
  EXPECT_EQ(ReadStore(Store()).ISLCDefs().Count(), 3);
}

TEST_F(EditorTest, StoreWithoutSetsOpensEmptyAndApplyWritesNoNamelessSet) {
  quaro::test::WriteFile(Store(), "<ISModelProperties><ISLCDefs/></ISModelProperties>");
  ASSERT_TRUE(Open());
  EXPECT_EQ(SetList().count(), 0);
  // The heading row plus one blank row, the same as for a set without classes.
  EXPECT_EQ(editor_->Grid().Rows(), 2);
  EXPECT_EQ(RowText(0), "|Value|Name|High|Medium|Low");
  Press(Qt::Key_F2);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(ReadStore(Store()).ISLCDefs().Count(), 0);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
