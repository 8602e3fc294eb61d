/*
 * Shows the fields of found features in a three-column tree under a line that names the layer. The
 * constructor builds the widgets once, and each ShowFeatures call empties the tree and fills it
 * again from the feature class, the layer's aliases and its metadata report. A single feature puts
 * its fields at the top level, while several get a branch each. The tree owns its items, so
 * clearing it also deletes them.
 */
#include "identify_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "field_labels.h"
#include "ui/qt/window_keys.h"
#include "window_placement.h"

namespace quaro::desktop {

namespace {

// The caption may be an alias, so the tooltip carries the stored field name. The description is
// repeated as a tooltip because its column may be too narrow for it.
QTreeWidgetItem* FieldItem(const QString& caption, const QString& value, const QString& description, const QString& name) {
  auto* item = new QTreeWidgetItem({caption, value, description});
  item->setToolTip(IdentifyWindow::kFieldColumn, name);
  item->setToolTip(IdentifyWindow::kDescriptionColumn, description);
  return item;
}

}  // namespace

IdentifyWindow::IdentifyWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("identifyWindow");
  setWindowTitle("Identify");
  layer_ = new QLabel(this);
  layer_->setObjectName("lblIdentifyLayer");
  results_ = new QTreeWidget(this);
  results_->setObjectName("treeIdentify");
  results_->setHeaderLabels({"Field", "Value", "Description"});
  results_->setRootIsDecorated(false);
  results_->setAlternatingRowColors(true);
  results_->header()->setSectionResizeMode(kFieldColumn, QHeaderView::ResizeToContents);
  results_->header()->setSectionResizeMode(kValueColumn, QHeaderView::ResizeToContents);
  close_ = new QPushButton("&Close", this);
  close_->setObjectName("cmdClose");
  connect(close_, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->setObjectName("identifyButtons");
  buttons->addStretch();
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("identifyLayout");
  layout->addWidget(layer_);
  // The stretch of 1 gives the tree the spare height when the window grows.
  layout->addWidget(results_, 1);
  layout->addLayout(buttons);
  new ui::WindowKeys(*this, close_, close_);
  PlaceOnScreen(*this, QSize(560, 420));
}

void IdentifyWindow::ShowFeatures(const host::IFeatureLayer& layer, const std::vector<std::int64_t>& oids) {
  // Clearing comes before the early return, so that old results don't stay under the message that
  // nothing was found.
  results_->clear();
  const QString layerName = QString::fromStdString(layer.Name());
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass || oids.empty()) {
    layer_->setText(QString("No feature of %1 there.").arg(layerName));
    return;
  }
  layer_->setText(oids.size() == 1 ? QString("Layer: %1").arg(layerName)
                                   : QString("Layer: %1, %2 features").arg(layerName).arg(oids.size()));
  // Read once for the whole call, as it searches the disk and parses the report.
  const FieldLabels labels = FieldLabels::Of(layer);
  // The expand arrows are needed only for branches. This is set on each call because the previous
  // one may have shown a different number of features.
  results_->setRootIsDecorated(oids.size() > 1);
  for (const std::int64_t oid : oids) {
    const host::Row row = featureClass->GetRow(oid);
    QTreeWidgetItem* parent = nullptr;
    if (oids.size() > 1) {
      parent = new QTreeWidgetItem({QString("Feature %1").arg(oid)});
      // The branch joins the tree before it is expanded below, since setExpanded has no effect on
      // an item outside a tree.
      results_->addTopLevelItem(parent);
    }
    for (int i = 0; i < featureClass->FieldCount(); ++i) {
      const host::FieldDef& field = featureClass->Field(i);
      // Skipped fields still count in i, so Field(i) and row.Get(i) keep meaning the same column.
      if (field.type == host::FieldType::Geometry) continue;
      // The object id is taken from the row itself, not from its field values.
      const QString value = field.type == host::FieldType::ObjectId ? QString::number(row.Oid())
                                                                     : QString::fromStdString(host::ValueToText(row.Get(i)));
      QTreeWidgetItem* item = FieldItem(FieldCaption(layer, field), value, labels.Definition(field.name),
                                        QString::fromStdString(field.name));
      if (parent != nullptr) {
        parent->addChild(item);
      } else {
        results_->addTopLevelItem(item);
      }
    }
    if (parent != nullptr) parent->setExpanded(true);
  }
}

}  // namespace quaro::desktop
