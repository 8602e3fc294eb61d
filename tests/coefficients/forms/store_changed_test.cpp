// The editor never writes its old copy over a store that another program
// (the command line, a second window) changed while it was open; and Apply
// refuses a class value given twice.

#include <gtest/gtest.h>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

namespace fs = std::filesystem;

// What the other program leaves: Set A with other values, and a set of its own.
const std::string kTheirs =
    "<ISModelProperties><ISLCDefs>"
    "<ISLCDef><LCType>Set A</LCType><LCClasses><LCClass ID=\"11\"><LCName>Their water</LCName><LCHigh>1</LCHigh>"
    "<LCMed>2</LCMed><LCLow>3</LCLow></LCClass></LCClasses></ISLCDef>"
    "<ISLCDef><LCType>Imported elsewhere</LCType><LCClasses/></ISLCDef>"
    "</ISLCDefs></ISModelProperties>";

class StoreChangedTest : public EditorTest {
 protected:
  // Opens the window, changes Water's high coefficient to 7, and lets the
  // other program write the store.
  void OpenEditAndChangeTheStore() {
    ASSERT_TRUE(Open());
    MakeCurrent(1, 3);
    Type("7");
    Press(Qt::Key_Return);
    ASSERT_TRUE(editor_->Modified());
    quaro::test::WriteFile(Store(), kTheirs);
  }
  std::string Question() const {
    return "The coefficient store '" + Store().string() +
           "' was changed by another program after it was read here. \r\n"
           " Click 'Reload' to reload it (your changes are lost), 'Overwrite' to overwrite it with your changes, or "
           "'Cancel' to return.";
  }
  std::vector<std::string> ListNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < SetList().count(); ++i) names.push_back(SetList().itemText(i).toStdString());
    return names;
  }
};

TEST_F(StoreChangedTest, ApplyAsksAndCancelKeepsBothTheStoreAndTheEdits) {
  OpenEditAndChangeTheStore();
  prompts_.AnswerWith(ui::Answer::Cancel);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{Question(), 51, ""}}));
  // The buttons say what each does, in the order of Yes, No and Cancel.
  EXPECT_EQ(prompts_.Shown().back().buttonNames, (std::vector<std::string>{"&Reload", "&Overwrite", "&Cancel"}));
  EXPECT_EQ(quaro::test::ReadFile(Store()), kTheirs);
  EXPECT_EQ(Cell(1, 3), "7");
  EXPECT_TRUE(editor_->Modified());
  EXPECT_TRUE(Button("cmdApply").isEnabled());
}

TEST_F(StoreChangedTest, OverwriteWritesThisWindowsCopy) {
  OpenEditAndChangeTheStore();
  prompts_.AnswerWith(ui::Answer::No);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Question()}));
  clsISModelProperties stored = ReadStore(Store());
  EXPECT_EQ(ClassLines(stored, "Set A"), (std::vector<std::string>{"11,Water,7,0,0", "21,Developed,45,30,12.5",
                                                                   "31,Barren,10,5,2"}));
  EXPECT_EQ(stored.ISLCDefs().Find("Imported elsewhere"), nullptr);
  EXPECT_FALSE(editor_->Modified());

  // What it wrote is what it now knows: the next Apply asks nothing.
  MakeCurrent(2, 3);
  Type("8");
  Press(Qt::Key_Return);
  prompts_.Clear();
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_TRUE(prompts_.Messages().empty()) << prompts_.Describe();
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A")[1], "21,Developed,8,30,12.5");
}

TEST_F(StoreChangedTest, ReloadShowsTheStoreAsTheOtherProgramLeftIt) {
  OpenEditAndChangeTheStore();
  prompts_.AnswerWith(ui::Answer::Yes);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Question()}));
  EXPECT_EQ(quaro::test::ReadFile(Store()), kTheirs);
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Set A", "Imported elsewhere"}));
  EXPECT_EQ(SetList().currentText(), "Set A");
  EXPECT_EQ(RowText(1), "1|11|Their water|1|2|3");
  EXPECT_EQ(ClassLines(editor_->Document(), "Set A"), (std::vector<std::string>{"11,Their water,1,2,3"}));
  EXPECT_FALSE(editor_->Modified());
  EXPECT_FALSE(Button("cmdApply").isEnabled());
}

// The lost update: a set imported from the command line while
// the window was open survives the window's next save, once reloaded.
TEST_F(StoreChangedTest, ImportInTheWindowAfterAChangeElsewhereAsksToo) {
  ASSERT_TRUE(Open());
  quaro::test::WriteFile(Store(), kTheirs);
  fs::path file = install_ / "classes.csv";
  quaro::test::WriteFile(file, "41,Forest,1,0.5,0\r\n");
  prompts_.OpenWith(file.string()).InputWith("Mine").AnswerWith(ui::Answer::Cancel);
  QTest::mouseClick(&Button("CmdImport"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Question()}));
  EXPECT_EQ(quaro::test::ReadFile(Store()), kTheirs);

  prompts_.Clear();
  prompts_.OpenWith(file.string()).InputWith("Mine again").AnswerWith(ui::Answer::Yes);
  QTest::mouseClick(&Button("CmdImport"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{Question()}));
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Set A", "Imported elsewhere"}));
  EXPECT_EQ(quaro::test::ReadFile(Store()), kTheirs);
}

TEST_F(StoreChangedTest, ApplyRefusesAClassValueGivenTwiceAndSaysWhere) {
  ASSERT_TRUE(Open());
  std::string before = quaro::test::ReadFile(Store());
  MakeCurrent(3, 1);
  Type("21");
  Press(Qt::Key_Return);
  ASSERT_EQ(Cell(3, 1), "21");
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<ui::ShownMessage>{
                {"Invalid value entered - each Class Value may appear once only in a set.\r\n"
                 " Nothing was saved: row 3, column 'Value' holds '21', which row 2 holds already.",
                 48, ""}}));
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 1));
  EXPECT_EQ(quaro::test::ReadFile(Store()), before);
  EXPECT_TRUE(editor_->Modified());
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
