/*
 * Covers pasting text into the grid, from splitting the clipboard text into cells to the rows
 * stored after Apply. SplitPastedText is tested on its own first; the window tests then make a
 * cell current, put text on the clipboard and press Ctrl+V or the Paste button. A block is laid
 * over the grid from the current cell, adding rows at the bottom but no columns, and goes in whole
 * or not at all. The clipboard is shared state, so each window test sets it before it pastes.
 */
#include <gtest/gtest.h>

#include <QClipboard>

#include "coefficients/forms/pasted_block.h"
#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

// 24 classes as a spreadsheet copies them: tab-separated, CR LF after every
// row, a name with quotes in double quotes, an en dash, an empty last cell.
std::string SpreadsheetRows() {
  return quaro::test::ReadFile(std::filesystem::path(QUARO_SOURCE_DIR) / "tests/coefficients/forms/spreadsheet_24_rows.txt");
}

TEST(PastedText, SplitsAsSpreadsheetsPutCellsOnTheClipboard) {
  using Block = TextBlock;
  struct Case {
    const char* what;
    std::string text;
    Block cells;
  } cases[] = {
      {"CR LF and a final line end", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF, no final line end", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"CR alone", "a\tb\rc\td\r", {{"a", "b"}, {"c", "d"}}},
      {"one copied cell", "45\r\n", {{"45"}}},
      {"empty cells", "a\t\tc\t\r\n", {{"a", "", "c", ""}}},
      {"quoted cells", "\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
      {"a line end inside quotes", "\"two\r\nlines\"\tx\r\n", {{"two\r\nlines", "x"}}},
      {"a quote that never closes", "\"open\tb\n", {{"\"open", "b"}}},
      {"a quote inside a cell", "5\" pipe\t1\n", {{"5\" pipe", "1"}}},
      {"an empty line inside, empty lines at the end", "a\n\nb\n\n\n", {{"a"}, {""}, {"b"}}},
      {"nothing", "", {}},
  };
  // Quotes count only when they open a cell and are closed: inside, a tab or line end is text and
  // a doubled quote gives one, so "say ""hi""" becomes say "hi". Otherwise they stay as plain
  // characters, as in 5" pipe. Line ends at the end of the text add no rows, but an empty line in
  // between gives a row with one empty cell.
  for (const Case& c : cases) EXPECT_EQ(SplitPastedText(c.text), c.cells) << c.what;
  // A tab or line end makes the text a block, even with one cell. The same distinction settles
  // whether Ctrl+V in the edit box goes to the grid or into the text.
  EXPECT_TRUE(IsBlockText("45\n"));
  EXPECT_TRUE(IsBlockText("1\t2"));
  EXPECT_FALSE(IsBlockText("Open Water"));
}

class PasteTest : public EditorTest {
 protected:
  void SetClipboard(const std::string& text) const { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }
  void PressCtrlV() const { Press(Qt::Key_V, Qt::ControlModifier); }
  std::vector<std::string> AllRows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < editor_->Grid().Rows(); ++r) rows.push_back(RowText(r));
    return rows;
  }
};

TEST_F(PasteTest, TwentyFourRowsFromASpreadsheetFillTheGridFromTheCurrentCellAddingRows) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 1);
  SetClipboard(SpreadsheetRows());
  PressCtrlV();
  // 24 rows and the heading row: the set's three are overwritten and 21 are added.
  ASSERT_EQ(editor_->Grid().Rows(), 25) << prompts_.Describe();
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
  EXPECT_EQ(RowText(1), "1|11|Open Water|0|0|0");
  EXPECT_EQ(RowText(3), "3|21|Developed, Open Space|19|15|10") << "the set's third class is overwritten";
  EXPECT_EQ(RowText(4), "4|22|Developed, Low Intensity|49|42|35") << "rows beyond the set are added and numbered";
  EXPECT_EQ(RowText(20), "20|85|Urban \"Open\" Grasses|12|9|6");
  EXPECT_EQ(RowText(23), "23|96|Palustrine \u2013 Scrub/Shrub|0|0|0");
  EXPECT_EQ(RowText(24), "24|97|Estuarine Scrub/Shrub Wetland|0|0|0") << "an empty coefficient becomes 0, as when typed";
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(1, 1));
  EXPECT_TRUE(Button("cmdApply").isEnabled());

  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  std::vector<std::string> stored = ClassLines(ReadStore(Store()), "Set A");
  ASSERT_EQ(stored.size(), 24u) << prompts_.Describe();
  EXPECT_EQ(stored[4], "23,Developed, Medium Intensity,79,70,62.5");
  EXPECT_EQ(stored[17], "81,Pasture/Hay,1.5,1,0.5");
  EXPECT_EQ(stored[23], "97,Estuarine Scrub/Shrub Wetland,0,0,0");
}

TEST_F(PasteTest, TheFirstBadCellRefusesTheWholePasteNamingItsPlaceTextAndReason) {
  std::string rows = SpreadsheetRows();
  auto replaced = [&rows](const std::string& from, const std::string& to) {
    std::string text = rows;
    // Changes the first match in a copy, leaving rows as it is for the next case. The text in from
    // must occur: replace throws when find gives npos.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    int row, col;  // where the paste starts
    std::string text;
    std::string message;
  } cases[] = {
      {"a letter O for a zero in line 17", 1, 1, replaced("74\tMoss\t0", "74\tMoss\tO"),
       "Invalid value entered - Coefficients must be numeric.\r\n Nothing was pasted: row 17, column 'High' would "
       "hold 'O' (line 17, cell 3 of the pasted text)."},
      {"two bad cells: the first is named", 2, 1,
       replaced("81\tPasture/Hay\t1.5", "81.5\tPasture/Hay\t150"),
       "Invalid value entered - Class Value must be an integer.\r\n Nothing was pasted: row 19, column 'Value' would "
       "hold '81.5' (line 18, cell 1 of the pasted text)."},
      {"a coefficient above 100", 1, 3, "10\t20\t30\r\n40\t500\t60\r\n",
       "Invalid value entered - Coefficients must be between 0-100.\r\n Nothing was pasted: row 2, column 'Medium' "
       "would hold '500' (line 2, cell 2 of the pasted text)."},
      {"a name holding a line end", 1, 2, "\"Open\r\nWater\"\t0\r\n",
       "Invalid value entered - Class Name must not hold control characters.\r\n Nothing was pasted: row 1, column "
       "'Name' would hold 'Open\r\nWater' (line 1, cell 1 of the pasted text)."},
      {"wider than the grid from there", 2, 4, "1\t2\t3\r\n",
       "Nothing was pasted: the pasted text is 3 cells wide, but from column 'Medium' on the grid has room for 2."},
  };
  ASSERT_TRUE(Open());
  // Taken once for all the cases, so a cell changed by one refused paste would also fail the later
  // ones.
  const std::vector<std::string> before = AllRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_.Clear();
    MakeCurrent(c.row, c.col);
    SetClipboard(c.text);
    PressCtrlV();
    EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{c.message, 48, ""}}));
    EXPECT_EQ(AllRows(), before) << "nothing of the paste is applied";
    EXPECT_FALSE(editor_->Modified());
    EXPECT_FALSE(Button("cmdApply").isEnabled());
  }
}

TEST_F(PasteTest, ABlockLandsAtTheCurrentCellAndLeavesTheOtherCellsAlone) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 3);
  SetClipboard("1\t2\t3\n4\t5\t6\n");
  PressCtrlV();
  EXPECT_EQ(RowText(1), "1|11|Water|0|0|0");
  EXPECT_EQ(RowText(2), "2|21|Developed|1|2|3");
  EXPECT_EQ(RowText(3), "3|31|Barren|4|5|6");
  ASSERT_EQ(editor_->Grid().Rows(), 4);

  MakeCurrent(3, 4);
  SetClipboard("7\t8\n9\t10\n");
  PressCtrlV();
  // The block's second line falls below row 3, so one row is added; left of the block its value is
  // 0, its name empty and its High 0.
  ASSERT_EQ(editor_->Grid().Rows(), 5);
  EXPECT_EQ(RowText(3), "3|31|Barren|4|7|8");
  EXPECT_EQ(RowText(4), "4|0||0|9|10") << "an added row is filled as Add a Row fills it";

  SetList().setCurrentIndex(2);  // answered No: the changes stay
  ASSERT_EQ(SetList().currentIndex(), 0);
  EXPECT_EQ(prompts_.Count(ui::PromptKind::Message), 1);
  EXPECT_TRUE(prompts_.Messages()[0].text.starts_with("Changes to the current coefficient set must be saved"));
}

TEST_F(PasteTest, APasteIntoASetWithoutClassesNumbersItsRows) {
  ASSERT_TRUE(Open());
  SetList().setCurrentIndex(2);
  MakeCurrent(1, 1);
  SetClipboard("41\tDeciduous Forest\t0\t0\t0\r\n42\tEvergreen Forest\t0\t0\t0\r\n");
  PressCtrlV();
  // The set's single blank row had no number; the paste fills it, numbers it 1 and adds row 2.
  EXPECT_EQ(RowText(1), "1|41|Deciduous Forest|0|0|0");
  EXPECT_EQ(RowText(2), "2|42|Evergreen Forest|0|0|0");
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Empty"),
            (std::vector<std::string>{"41,Deciduous Forest,0,0,0", "42,Evergreen Forest,0,0,0"}));
}

TEST_F(PasteTest, CtrlVWhileEditingPastesABlockOverTheCellsButASingleValueIntoTheText) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 2);
  Press(Qt::Key_F2);
  ASSERT_TRUE(Editing());
  SetClipboard(" Land");
  PressCtrlV();
  EXPECT_TRUE(Editing()) << "a text without tabs or line ends goes into the edit box";
  // F2 left the cursor at the end of Developed, so the text lands there; the cell follows the edit
  // box while it is open.
  EXPECT_EQ(Cell(2, 2), "Developed Land");

  SetClipboard("Built\t60\r\n");
  PressCtrlV();
  EXPECT_FALSE(Editing());
  // The edit ends and the block goes in from the name: Built replaces the text and 60 the 45,
  // while Medium and Low keep 30 and 12.5.
  EXPECT_EQ(RowText(2), "2|21|Built|60|30|12.5");
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
}

TEST_F(PasteTest, ThePasteButtonPastesAtTheCurrentCell) {
  ASSERT_TRUE(Open());
  MakeCurrent(3, 5);
  SetClipboard("7\r\n");
  QTest::mouseClick(&Button("cmdPaste"), Qt::LeftButton);
  EXPECT_EQ(RowText(3), "3|31|Barren|10|5|7");
  EXPECT_EQ(QApplication::focusWidget(), &Grid()) << "the grid keeps the keyboard";
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
