/*
 * Checks the routines that move a coefficient set between the document and the grid: loading,
 * saving, dropping empty rows, setting headings and looking a name up in a list. They run on a
 * bare table, without opening the editor window, and on a document parsed afresh from the sample
 * store, so a test can change either freely. Row 0 holds the headings and counts in Rows(), so a
 * set of three classes gives four rows.
 */
#include <gtest/gtest.h>

#include <QTableWidget>

#include "coefficients/forms/lc_grid_routines.h"
#include "editor_test_support.h"
#include "errors/error_handling.h"
#include "ui/memory_list_control.h"
#include "viewers/twips.h"

namespace quaro::coefficients::forms::test {
namespace {

clsISModelProperties Sample() {
  clsISModelProperties document;
  document.SetXML(SampleStoreXml());
  return document;
}

class GridRoutines : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    LCGrid::Prepare(table_);
  }
  // Joins the six cells with bars; no bar stands before column 0, so a blank row reads as five
  // bars.
  std::string RowOf(int row) const {
    std::string text;
    for (int c = 0; c < LCGrid::kCols; ++c) text += (c ? "|" : "") + grid_.Text(row, c);
    return text;
  }
  // cells must hold one text for each of the kCols columns; a shorter list would be read past its
  // end.
  void FillRow(int row, std::vector<std::string> cells) {
    for (int c = 0; c < LCGrid::kCols; ++c) grid_.SetText(row, c, cells[static_cast<std::size_t>(c)]);
  }

  // Declared before grid_, which is built on it and so must be destroyed first.
  QTableWidget table_;
  LCGrid grid_{table_};
};

TEST_F(GridRoutines, HeadersAndWidthsInTwips) {
  grid_.SetRows(2);
  SetLCGridHeaders(grid_);
  EXPECT_EQ(RowOf(0), "|Value|Name|High|Medium|Low");
  const int widths[] = {775, 2600, 965, 965, 965};
  // Column 0, the row number, is the table's vertical header, so grid column c is table column c -
  // 1: Name, column 2, is table column 1 and takes widths[1], 2600 twips.
  for (int c = 1; c < LCGrid::kCols; ++c) {
    EXPECT_EQ(table_.columnWidth(c - 1), viewers::TwipsToPixelsX(widths[c - 1], table_)) << c;
    EXPECT_EQ(table_.horizontalHeaderItem(c - 1)->textAlignment(), Qt::AlignCenter) << c;
  }
}

TEST_F(GridRoutines, LoadNumbersTheClassesAndGivesAnUnknownSetOneBlankRow) {
  clsISModelProperties document = Sample();
  LoadLCGrid(grid_, "Set A", document);
  ASSERT_EQ(grid_.Rows(), 4);
  EXPECT_EQ(RowOf(1), "1|11|Water|0|0|0");
  EXPECT_EQ(RowOf(2), "2|21|Developed|45|30|12.5");
  EXPECT_EQ(RowOf(3), "3|31|Barren|10|5|2");
  // Case matters when a set is looked up.
  for (const char* name : {"Empty", "set a", "No such set"}) {
    LoadLCGrid(grid_, name, document);
    ASSERT_EQ(grid_.Rows(), 2) << name;
    EXPECT_EQ(RowOf(1), "|||||") << name;
    EXPECT_EQ(table_.verticalHeaderItem(0)->text(), "") << "the header must not number the row itself";
  }
}

TEST_F(GridRoutines, SaveMakesTheSetExactlyTheGridRows) {
  clsISModelProperties document = Sample();
  LoadLCGrid(grid_, "Five", document);
  grid_.SetText(2, 2, "Second");
  grid_.SetText(2, 3, "61.5");
  grid_.SetText(1, 1, "2.5");  // rounds to the even neighbour
  grid_.SetRows(4);            // rows 4 and 5 go
  ASSERT_TRUE(SaveModelPropUpdates(grid_, "Five", document));
  EXPECT_EQ(ClassLines(document, "Five"),
            (std::vector<std::string>{"2,One,90,80,70", "2,Second,61.5,50,40", "3,Three,30,20,10"}));

  grid_.SetRows(6);
  FillRow(4, {"4", "7", "Added", "1", "2", "3"});
  FillRow(5, {"", "", "", "", "", ""});
  ASSERT_TRUE(SaveModelPropUpdates(grid_, "Five", document));
  EXPECT_EQ(ClassLines(document, "Five").back(), "7,Added,1,2,3");
  EXPECT_EQ(grid_.Rows(), 5) << "the wholly empty row is dropped";
  EXPECT_EQ(ClassLines(document, "Set A").size(), 3u) << "other sets untouched";
}

TEST_F(GridRoutines, SaveIntoAMissingSetAppendsIt) {
  clsISModelProperties document = Sample();
  LoadLCGrid(grid_, "Set A", document);
  ASSERT_TRUE(SaveModelPropUpdates(grid_, "Copy", document));
  EXPECT_EQ(document.ISLCDefs().Count(), 4);
  EXPECT_EQ(document.ISLCDefs().Item(4).LCType(), "Copy");
  EXPECT_EQ(ClassLines(document, "Copy"), ClassLines(document, "Set A"));
}

TEST_F(GridRoutines, UnconvertibleCellLeavesTheWholeSetAsItWas) {
  clsISModelProperties document = Sample();
  LoadLCGrid(grid_, "Five", document);
  // A good change stands in row 1, ahead of the bad cell in row 3, and two rows are cut off: a
  // save that wrote as it went would leave "Changed" or a shortened set behind.
  grid_.SetText(1, 2, "Changed");
  grid_.SetText(3, 4, "");
  grid_.SetRows(4);
  EXPECT_FALSE(SaveModelPropUpdates(grid_, "Five", document));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("SaveModelPropUpdates basISModelPropsUtil"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find("row 3, column \"Medium\""), std::string::npos) << reports_[0];
  reports_.clear();
  EXPECT_EQ(ClassLines(document, "Five").size(), 5u);
  EXPECT_EQ(ClassLines(document, "Five")[0], "1,One,90,80,70");
}

// A row goes only if all six cells are empty, so the number 4 alone keeps its row. Rows 1 and 2
// are empty neighbours, and a forward loop that deletes and steps on would miss the second.
TEST_F(GridRoutines, EmptyRowsGoButNumberedRowsStay) {
  grid_.SetRows(6);
  FillRow(1, {"", "", "", "", "", ""});
  FillRow(2, {"", "", "", "", "", ""});
  FillRow(3, {"", "5", "Kept", "1", "1", "1"});
  FillRow(4, {"4", "", "", "", "", ""});
  FillRow(5, {"", "", "", "", "", ""});
  RemoveEmptyGridRows(grid_);
  ASSERT_EQ(grid_.Rows(), 3);
  EXPECT_EQ(RowOf(1), "|5|Kept|1|1|1");
  EXPECT_EQ(RowOf(2), "4|||||");
}

TEST_F(GridRoutines, InComboBoxIgnoresCaseAndCountsTheEmptyText) {
  ui::MemoryListControl list;
  list.AddItem("Set A");
  list.AddItem("Forêt");
  struct Case {
    const char* text;
    bool present;
  } cases[] = {{"set a", true}, {"SET A", true}, {"", true}, {"Set", false}, {" Set A", false}, {"FORÊT", true}};
  // The whole text is compared, so a beginning such as "Set" or a leading blank is no match, and
  // case is folded beyond ASCII: Ê matches ê. The empty text counts as present though it was not
  // added.
  for (const Case& c : cases) EXPECT_EQ(inComboBox(list, c.text), c.present) << "'" << c.text << "'";
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
