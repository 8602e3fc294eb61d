/*
 * Keeps the rows chosen in a table and the selection of a feature layer in step, in both
 * directions. Chosen rows are sent to the layer as object ids, and the layer's ids are turned back
 * into rows when its selection is shown or the table has been sorted. The flag showing_ marks that
 * one direction is under way, so that the change it causes isn't sent back.
 */
#include "attribute_table_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "attribute_table_model.h"
#include "ui/qt/window_keys.h"
#include "window_placement.h"

namespace quaro::desktop {

AttributeTableWindow::AttributeTableWindow(host::FeatureLayerPtr layer, QWidget* parent)
    : QWidget(parent, Qt::Window), layer_(std::move(layer)) {
  setObjectName("attributeTableWindow");
  setWindowTitle(QString("Attributes of %1").arg(QString::fromStdString(layer_->Name())));
  model_ = new AttributeTableModel(layer_, this);
  model_->setObjectName("attributeTableModel");
  view_ = new QTableView(this);
  view_->setObjectName("tblAttributes");
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setSortingEnabled(true);
  // Rows of one height: the view then never asks every row for its size.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  // Section -1 stands for no column, so the header starts without a sort arrow.
  view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

  count_ = new QLabel(this);
  count_->setObjectName("lblSelectedCount");
  zoom_ = new QPushButton("&Zoom to Selected", this);
  zoom_->setObjectName("cmdZoomToSelected");
  clear_ = new QPushButton("C&lear Selection", this);
  clear_->setObjectName("cmdClearSelection");
  close_ = new QPushButton("&Close", this);
  close_->setObjectName("cmdClose");

  auto* buttons = new QHBoxLayout;
  buttons->setObjectName("attributeTableButtons");
  buttons->addWidget(count_, 1);
  buttons->addWidget(zoom_);
  buttons->addWidget(clear_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("attributeTableLayout");
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  setTabOrder(view_, zoom_);
  setTabOrder(zoom_, clear_);
  setTabOrder(clear_, close_);
  new ui::WindowKeys(*this, close_, nullptr);

  // The selection model is made by setModel, so this connection has to come after it.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AttributeTableWindow::OnRowsChosen);
  // A sort moves features to other rows, so the rows to highlight are worked out again from the
  // layer's ids.
  connect(model_, &QAbstractItemModel::layoutChanged, this, &AttributeTableWindow::ShowLayerSelection);
  connect(zoom_, &QPushButton::clicked, this, [this] { emit zoomToSelectedRequested(layer_); });
  connect(clear_, &QPushButton::clicked, this, [this] { layer_->ClearSelection(); });
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  // The layer may have a selection before the window opens. This call also sets the count and the
  // buttons for the first time.
  ShowLayerSelection();
  PlaceOnScreen(*this, QSize(760, 480));
}

void AttributeTableWindow::OnRowsChosen() {
  // The view is being set from the layer, which has this selection already.
  if (showing_) return;
  std::vector<std::int64_t> oids;
  for (const QItemSelectionRange& range : view_->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) oids.push_back(model_->OidAt(row));
  // Ranges may overlap, so a row can come up twice: {7, 3, 7} becomes {3, 7}.
  std::sort(oids.begin(), oids.end());
  oids.erase(std::unique(oids.begin(), oids.end()), oids.end());
  // The layer tells the map, which redraws and comes back here.
  QScopedValueRollback<bool> guard(showing_, true);
  layer_->SetSelection(std::move(oids));
  UpdateCount();
}

void AttributeTableWindow::ShowLayerSelection() {
  // Reached while OnRowsChosen hands over its rows. The table shows them already, and selecting
  // again would disturb the user's choice.
  if (showing_) {
    UpdateCount();
    return;
  }
  QScopedValueRollback<bool> guard(showing_, true);
  std::vector<int> rows;
  // Ids without a row in the table are skipped, though they still count in the label, which asks
  // the layer.
  for (const std::int64_t oid : layer_->SelectedOids())
    if (const int row = model_->RowOf(oid); row >= 0) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  // Runs of rows as ranges: a selection of a million rows in order is one.
  QItemSelection selection;
  const int lastColumn = std::max(0, model_->columnCount() - 1);
  // Rows {2, 3, 4, 8} give two ranges: j runs from 0 to 2 for rows 2 to 4, then i starts at 3 for
  // row 8 alone.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.append(QItemSelectionRange(model_->index(rows[i], 0), model_->index(rows[j], lastColumn)));
    i = j + 1;
  }
  // Replaces the old selection in one step; an empty one clears the table.
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  UpdateCount();
}

void AttributeTableWindow::UpdateCount() {
  const std::int64_t selected = layer_->SelectionCount();
  count_->setText(QString("%1 of %2 selected").arg(selected).arg(model_->rowCount()));
  zoom_->setEnabled(selected > 0);
  clear_->setEnabled(selected > 0);
}

}  // namespace quaro::desktop
