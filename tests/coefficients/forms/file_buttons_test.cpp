/*
 * Checks the Import, Export and Merge buttons from the click to the files they write. With unsaved
 * edits, a command first asks whether to save; No or a failed save ends it before any file dialog,
 * and Yes lets it go on. The tests queue the answers before the click, then read the recorded
 * prompts, the set list and the store on disk. The window itself is not reopened, so what the list
 * shows is the running editor's own state.
 */
#include <gtest/gtest.h>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace fs = std::filesystem;
namespace {

// Adds the ending that the three questions share. The first part brings its own trailing space,
// which therefore stands before the line break.
std::string Question(const char* first) {
  return std::string(first) + "\r\n Click 'Yes' to save changes and proceed, or 'No' to return.";
}

class FileButtonsTest : public EditorTest {
 protected:
  // Leaves the window with an unsaved edit: row 1 reads "Lake" in the grid while the store still
  // says "Water". Return finishes the edit. A failed ASSERT in here returns to the test without
  // stopping it.
  void OpenAndEdit() {
    ASSERT_TRUE(Open());
    MakeCurrent(1, 2);
    Type("Lake");
    Press(Qt::Key_Return);
  }
  std::vector<std::string> ListNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < SetList().count(); ++i) names.push_back(SetList().itemText(i).toStdString());
    return names;
  }
  // Returns the first open or save dialog in the record. The reference points into the recorded
  // prompts, so use it before they are cleared. If there was no dialog, the failure is noted and
  // the first prompt stands in, so at least one must have been shown.
  const ui::ShownPrompt& FileDialog() const {
    for (const ui::ShownPrompt& shown : prompts_.Shown())
      if (shown.kind == ui::PromptKind::OpenFile || shown.kind == ui::PromptKind::SaveFile) return shown;
    ADD_FAILURE() << "no file dialog:\n" << prompts_.Describe();
    return prompts_.Shown().front();
  }
};

TEST_F(FileButtonsTest, UnsavedChangesAndNoEndEachCommand) {
  const std::pair<const char*, const char*> commands[] = {
      {"CmdImport", "Changes to the current coefficient set must be saved before importng a new coefficient set. "},
      {"CmdExport", "Changes to the current coefficient set must be saved before export a new coefficient set. "},
      {"CmdMerge", "Changes to the current coefficient set must be saved before adding new coefficient sets. "}};
  // One edit serves all three passes, because No neither saves nor discards it; the check of
  // Modified in the loop confirms this.
  OpenAndEdit();
  std::string before = quaro::test::ReadFile(Store());
  for (auto [button, question] : commands) {
    prompts_.Clear();
    prompts_.AnswerWith(ui::Answer::No);
    QTest::mouseClick(&Button(button), Qt::LeftButton);
    EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{Question(question), 4, ""}})) << button;
    EXPECT_EQ(prompts_.Shown().size(), 1u) << "no file dialog after No: " << button;
    EXPECT_TRUE(editor_->Modified()) << button;
  }
  EXPECT_EQ(quaro::test::ReadFile(Store()), before);
}

TEST_F(FileButtonsTest, ImportAfterSavingAddsTheSetToTheListOnly) {
  fs::path file = install_ / "classes.csv";
  // The heading line must not become a class: one class is expected in the store below.
  quaro::test::WriteFile(file, "Value,ClassName,High,Medium,Low\r\n41,Forest,1,0.5,0\r\n");
  OpenAndEdit();
  // Answers in the order of the prompts: the save question, the file dialog, the name of the new
  // set. The spaces around the path are deliberate; the file is found only if the command drops
  // them.
  prompts_.AnswerWith(ui::Answer::Yes).OpenWith("  " + file.string() + " ").InputWith("Imported");
  QTest::mouseClick(&Button("CmdImport"), Qt::LeftButton);

  const ui::FileDialogOptions& options = FileDialog().options;
  EXPECT_EQ(FileDialog().kind, ui::PromptKind::OpenFile);
  EXPECT_EQ(options.title, "Impervious Surface Coefficient File to Import");
  EXPECT_EQ(options.filter, "Coefficient Text File(*.txt;*.csv)|*.txt;*.csv");
  EXPECT_EQ(options.defaultExtension, "");
  EXPECT_EQ(options.fileName, "");
  EXPECT_TRUE(options.fileMustExist);
  EXPECT_TRUE(options.hideReadOnly);
  // No answer is left over, so all three prompts did appear.
  EXPECT_EQ(prompts_.UnusedAnswers(), 0u) << prompts_.Describe();

  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Set A", "Five", "Empty", "Imported"}));
  EXPECT_EQ(SetList().currentIndex(), 0) << "the grid keeps showing the selected set";
  EXPECT_EQ(Cell(1, 2), "Lake");
  EXPECT_FALSE(editor_->Modified());
  // Saving by way of Import clears Modified but leaves Apply enabled, unlike a click on Apply,
  // which turns the button off.
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  clsISModelProperties stored = ReadStore(Store());
  EXPECT_EQ(ClassLines(stored, "Imported"), (std::vector<std::string>{"41,Forest,1,0.5,0"}));
  // The edit and the new set are both in the store, so the import did not overwrite the save that
  // came before it.
  EXPECT_EQ(ClassLines(stored, "Set A")[0], "11,Lake,0,0,0");
}

TEST_F(FileButtonsTest, ExportAfterYesWritesTheSavedSet) {
  fs::path file = install_ / "out.txt";
  OpenAndEdit();
  prompts_.AnswerWith(ui::Answer::Yes).SaveWith(file.string());
  QTest::mouseClick(&Button("CmdExport"), Qt::LeftButton);
  const ui::FileDialogOptions& options = FileDialog().options;
  EXPECT_EQ(FileDialog().kind, ui::PromptKind::SaveFile);
  EXPECT_EQ(options.title, "Export Impervious Surface Coefficients into Filename");
  EXPECT_EQ(options.filter, "Coefficient Text File(*.txt;*.csv)|*.txt;*.csv");
  EXPECT_EQ(options.defaultExtension, ".txt");
  EXPECT_TRUE(options.overwritePrompt);
  EXPECT_TRUE(options.hideReadOnly);
  EXPECT_FALSE(options.fileMustExist);
  // "Lake" shows that the export holds the edit saved just before. Only the selected set is
  // written, under a heading line, with CRLF line ends.
  EXPECT_EQ(quaro::test::ReadFile(file),
            "Value,ClassName,High,Medium,Low\r\n11,Lake,0,0,0\r\n21,Developed,45,30,12.5\r\n31,Barren,10,5,2\r\n");
}

TEST_F(FileButtonsTest, FailedSaveBeforeACommandEndsIt) {
  OpenAndEdit();
  {
    StoreWriteBlocker blocked(Etc());
    // The path is queued although no dialog should ask for it: if one did, the export could go
    // ahead and the checks below would notice. The file lies outside the etc folder, so read-only
    // permissions there would not explain its absence.
    prompts_.AnswerWith(ui::Answer::Yes).SaveWith((install_ / "never.txt").string());
    QTest::mouseClick(&Button("CmdExport"), Qt::LeftButton);
  }
  ASSERT_EQ(reports_.size(), 1u);
  reports_.clear();
  // The save question comes first and the failure message second.
  ASSERT_EQ(prompts_.Messages().size(), 2u) << prompts_.Describe();
  EXPECT_EQ(prompts_.Messages()[1].style, 17);
  EXPECT_EQ(prompts_.Count(ui::PromptKind::SaveFile), 0) << "no file dialog after a failed save";
  EXPECT_FALSE(fs::exists(install_ / "never.txt"));
  EXPECT_TRUE(editor_->Modified());
}

TEST_F(FileButtonsTest, CancelledFileDialogEndsSilently) {
  ASSERT_TRUE(Open());
  std::string before = quaro::test::ReadFile(Store());
  for (const char* button : {"CmdImport", "CmdExport", "CmdMerge"}) {
    prompts_.Clear();
    // No answer is scripted, so the file dialog comes back cancelled. Nothing was edited either,
    // so no save question comes before it.
    QTest::mouseClick(&Button(button), Qt::LeftButton);
    EXPECT_EQ(prompts_.Shown().size(), 1u) << "only the file dialog: " << prompts_.Describe();
  }
  EXPECT_EQ(SetList().count(), 3);
  EXPECT_EQ(quaro::test::ReadFile(Store()), before);
}

TEST_F(FileButtonsTest, MergeAppendsTheFileSetsWithATwoForDuplicates) {
  fs::path file = install_ / "other.xml";
  // The sets have no classes because only their names matter here: "Set A" clashes with a set in
  // the store, "B" does not.
  quaro::test::WriteFile(file,
                         "<ISModelProperties><ISLCDefs>"
                         "<ISLCDef><LCType>Set A</LCType><LCClasses/></ISLCDef>"
                         "<ISLCDef><LCType>B</LCType><LCClasses/></ISLCDef>"
                         "</ISLCDefs></ISModelProperties>");
  ASSERT_TRUE(Open());
  prompts_.OpenWith(file.string());
  QTest::mouseClick(&Button("CmdMerge"), Qt::LeftButton);
  const ui::FileDialogOptions& options = FileDialog().options;
  EXPECT_EQ(options.title, "QUARO Coefficient File to Merge");
  EXPECT_EQ(options.filter, "QUARO Coefficient File (*.xml)|*.xml");
  EXPECT_TRUE(options.fileMustExist);
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Set A", "Five", "Empty", "Set A2", "B"}));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Coefficient sets were found with the duplicate names. A '2' was "
                                                      "appended to the names of all duplicates."}));
  // Three sets plus two from the file, written to the store without a click on Apply.
  EXPECT_EQ(ReadStore(Store()).ISLCDefs().Count(), 5);
  EXPECT_EQ(editor_->ShownSetPosition(), 0);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
