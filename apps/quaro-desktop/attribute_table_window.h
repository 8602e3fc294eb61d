#pragma once

// The attribute table of a feature layer: its rows as the model reads
// them, sortable by any column, and its selection the layer's: rows chosen
// in the table are the features selected on the map, and a selection made
// elsewhere shows in the table. "Zoom to Selected" shows them on the map.

#include <QWidget>

#include <cstdint>
#include <vector>

#include "host/layer.h"

class QLabel;
class QPushButton;
class QTableView;

namespace quaro::desktop {

class AttributeTableModel;

class AttributeTableWindow : public QWidget {
  Q_OBJECT

 public:
  AttributeTableWindow(host::FeatureLayerPtr layer, QWidget* parent);

  const host::FeatureLayerPtr& Layer() const { return layer_; }
  AttributeTableModel& Model() const { return *model_; }
  QTableView& View() const { return *view_; }
  // Shows the layer's selection (after it changed elsewhere).
  void ShowLayerSelection();

 signals:
  void zoomToSelectedRequested(host::FeatureLayerPtr layer);

 private:
  void OnRowsChosen();
  void UpdateCount();

  host::FeatureLayerPtr layer_;
  AttributeTableModel* model_ = nullptr;
  QTableView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* zoom_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* close_ = nullptr;
  bool showing_ = false;  // the table follows the layer: don't hand it back
};

}  // namespace quaro::desktop
