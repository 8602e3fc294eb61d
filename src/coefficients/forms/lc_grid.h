#pragma once

// The coefficient grid addressed the way the editor's routines count it:
// row 0 is the fixed header row, data rows are 1..Rows()-1; column 0 is the
// fixed row-number column, data columns are 1..5. Row 0 lives in the table's
// horizontal header and column 0 in its vertical header, so neither scrolls
// away. A view over a QTableWidget that someone else owns.
//
// A data cell's look follows its text: numbers are right-aligned, a name
// carries its full text as tooltip, and a text the cell can't hold is
// shown in red on pale red with the reason as tooltip, exactly where Apply
// would refuse it (rows that the save drops are no fault). The current
// cell is pale yellow.

#include <QRect>
#include <string>
#include <string_view>

class QTableWidget;
class QTableWidgetItem;

namespace quaro::coefficients::forms {

class LCGrid {
 public:
  static constexpr int kCols = 6;
  static constexpr int kValueCol = 1;
  static constexpr int kNameCol = 2;
  static constexpr int kLastCol = 5;

  explicit LCGrid(QTableWidget& table) : table_(&table) {}

  // Makes the table six design columns wide with no data rows.
  static void Prepare(QTableWidget& table);

  QTableWidget& Table() const { return *table_; }

  int Rows() const;
  // At least 1 (the header row). New rows come with empty cells and an
  // empty row-number cell.
  void SetRows(int rows);
  int LastRow() const { return Rows() - 1; }
  bool HasDataRows() const { return Rows() > 1; }

  std::string Text(int row, int col) const;
  // Also brings the data cell's look up to date.
  void SetText(int row, int col, std::string_view text);
  // Empties every cell, headers included.
  void ClearTexts();

  // The current cell; 0 when there is none.
  int Row() const;
  int Col() const;
  void SetCurrent(int row, int col);
  // Paints the data cell as the current one (pale yellow) or not.
  void MarkCurrent(int row, int col, bool current);

  // The data cell's item (row >= 1, col >= 1), or nullptr outside the grid.
  QTableWidgetItem* Cell(int row, int col) const;
  // The data cell's rectangle in the coordinates of the table widget.
  QRect CellRect(int row, int col) const;

  void SetColWidthTwips(int col, int twips);
  void CentreHeader(int col);

 private:
  void PaintRow(int row) const;
  void Paint(QTableWidgetItem& item, int col, bool rowDropped) const;

  QTableWidget* table_;
};

}  // namespace quaro::coefficients::forms
