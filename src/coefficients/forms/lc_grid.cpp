/*
 * Presents a table widget as a grid whose row 0 and column 0 are the headings, so data cell (r, c)
 * is table item (r - 1, c - 1). Prepare sets up the columns and SetRows gives each new row its
 * items; reading, writing and painting rely on those items and pass over a missing one. Every text
 * written to a data row repaints that row, with colours worked out from the cell texts and the
 * current mark kept in the item.
 */
#include "coefficients/forms/lc_grid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "coefficients/forms/lc_grid_routines.h"
#include "coefficients/forms/refused_cell.h"
#include "viewers/twips.h"

namespace quaro::coefficients::forms {
namespace {

const QColor kCurrentCellColour(255, 255, 192);
const QColor kRefusedCellColour(255, 200, 200);
const QColor kRefusedTextColour(160, 0, 0);
// The mark is stored in the item itself, so repainting a row after a text change keeps the current
// cell's colour.
constexpr int kCurrentRole = Qt::UserRole;

QString ToQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QTableWidgetItem* NewCell(int col) {
  auto* item = new QTableWidgetItem;  // owned by the table once set
  // No editable flag: typing goes through the form's own edit box over the cell.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  Qt::Alignment horizontal = col == LCGrid::kNameCol ? Qt::AlignLeft : Qt::AlignRight;
  item->setTextAlignment(horizontal | Qt::AlignVCenter);
  return item;
}

// The current cell is marked by its pale-yellow paint alone; the style's
// focus mark would tint that colour.
class NoFocusMarkDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Has to follow the base call, which fills in the state this clears.
    option->state &= ~QStyle::State_HasFocus;
  }
};

}  // namespace

void LCGrid::Prepare(QTableWidget& table) {
  // kCols counts the row number column too, which is the vertical header here and not a table
  // column.
  table.setColumnCount(kCols - 1);
  table.setRowCount(0);
  // SetText ignores a heading without an item, and CentreHeader uses the item untested, so these
  // must exist first.
  for (int c = 0; c < kCols - 1; ++c) table.setHorizontalHeaderItem(c, new QTableWidgetItem);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setSelectionMode(QAbstractItemView::NoSelection);
  table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table.setWordWrap(false);
  table.setItemDelegate(new NoFocusMarkDelegate(&table));  // owned by the table
}

int LCGrid::Rows() const { return table_->rowCount() + 1; }

void LCGrid::SetRows(int rows) {
  int before = table_->rowCount();
  // Zero or less still means the heading row alone. SetRows(6) on a table of 3 rows makes 5, and
  // the loop fills indexes 3 and 4; when shrinking it doesn't run.
  table_->setRowCount(std::max(rows, 1) - 1);
  for (int r = before; r < table_->rowCount(); ++r) {
    // Without an item of its own the header would number the row itself.
    table_->setVerticalHeaderItem(r, new QTableWidgetItem);
    for (int c = 0; c < kCols - 1; ++c) table_->setItem(r, c, NewCell(c + 1));
  }
}

// The corner (0, 0) and places outside the grid have no item and read as an empty string.
std::string LCGrid::Text(int row, int col) const {
  const QTableWidgetItem* item = nullptr;
  if (row == 0 && col >= 1) item = table_->horizontalHeaderItem(col - 1);
  else if (row >= 1 && col == 0) item = table_->verticalHeaderItem(row - 1);
  else if (row >= 1) item = table_->item(row - 1, col - 1);
  return item ? item->text().toStdString() : std::string();
}

void LCGrid::SetText(int row, int col, std::string_view text) {
  QTableWidgetItem* item = nullptr;
  if (row == 0 && col >= 1) item = table_->horizontalHeaderItem(col - 1);
  else if (row >= 1 && col == 0) item = table_->verticalHeaderItem(row - 1);
  else if (row >= 1) item = table_->item(row - 1, col - 1);
  if (!item) return;
  item->setText(ToQ(text));
  // A row that was wholly empty is dropped on saving, so one text can
  // make the row's other cells faults or end them.
  if (row >= 1) PaintRow(row);
}

void LCGrid::MarkCurrent(int row, int col, bool current) {
  QTableWidgetItem* item = Cell(row, col);
  if (!item) return;
  item->setData(kCurrentRole, current);
  Paint(*item, col, IsEmptyGridRow(*this, row));
}

void LCGrid::PaintRow(int row) const {
  // Judged once for the whole row, since it decides for every cell whether a refusal counts.
  bool dropped = IsEmptyGridRow(*this, row);
  for (int c = 1; c < kCols; ++c)
    if (QTableWidgetItem* item = Cell(row, c)) Paint(*item, c, dropped);
}

void LCGrid::Paint(QTableWidgetItem& item, int col, bool rowDropped) const {
  const char* refusal = rowDropped ? nullptr : CellRefusal(col, item.text().toStdString());
  // The current cell's colour wins over the refused one, but the red text and the tip below still
  // show the refusal there.
  if (item.data(kCurrentRole).toBool()) item.setBackground(kCurrentCellColour);
  else if (refusal) item.setBackground(kRefusedCellColour);
  else item.setBackground(table_->palette().color(QPalette::Base));
  // An empty variant removes the cell's own text colour, so the table's default returns.
  item.setData(Qt::ForegroundRole, refusal ? QVariant(QBrush(kRefusedTextColour)) : QVariant());
  QString tip = refusal ? QString::fromUtf8(refusal) : col == kNameCol ? item.text() : QString();
  item.setToolTip(tip);
}

// Starts at row 0 and column 0, so headings and row numbers are emptied too; the rows themselves
// stay.
void LCGrid::ClearTexts() {
  for (int r = 0; r < Rows(); ++r)
    for (int c = 0; c < kCols; ++c) SetText(r, c, {});
}

// Qt gives -1 when there is no current cell, so Row and Col give 0 then, which Cell answers with
// nullptr.
int LCGrid::Row() const { return table_->currentRow() + 1; }
int LCGrid::Col() const { return table_->currentColumn() + 1; }

void LCGrid::SetCurrent(int row, int col) { table_->setCurrentCell(row - 1, col - 1); }

QTableWidgetItem* LCGrid::Cell(int row, int col) const {
  if (row < 1 || col < 1) return nullptr;
  return table_->item(row - 1, col - 1);
}

QRect LCGrid::CellRect(int row, int col) const {
  const QTableWidgetItem* item = Cell(row, col);
  if (!item) return {};
  QRect inViewport = table_->visualItemRect(item);
  // The item's rectangle is relative to the viewport; this adds the viewport's offset within the
  // table, headers included. The caller still has to add the table's own position.
  return inViewport.translated(table_->viewport()->mapTo(table_, QPoint(0, 0)));
}

void LCGrid::SetColWidthTwips(int col, int twips) {
  int pixels = viewers::TwipsToPixelsX(twips, *table_);
  if (col == 0) table_->verticalHeader()->setFixedWidth(pixels);
  else table_->setColumnWidth(col - 1, pixels);
}

void LCGrid::CentreHeader(int col) {
  if (col >= 1) table_->horizontalHeaderItem(col - 1)->setTextAlignment(Qt::AlignCenter);
}

}  // namespace quaro::coefficients::forms
