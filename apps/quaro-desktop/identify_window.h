#pragma once

// The Identify window: the fields of the features a click found, each
// with its value and what the layer's metadata report says it means (see
// FieldLabels). One feature is listed field by field; several, one branch
// each.

#include <QWidget>

#include <cstdint>
#include <vector>

#include "host/layer.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quaro::desktop {

class IdentifyWindow : public QWidget {
  Q_OBJECT

 public:
  enum Column { kFieldColumn = 0, kValueColumn = 1, kDescriptionColumn = 2 };

  explicit IdentifyWindow(QWidget* parent);

  // The features of the layer with these object ids; none: says nothing
  // was found there.
  void ShowFeatures(const host::IFeatureLayer& layer, const std::vector<std::int64_t>& oids);
  QTreeWidget& Results() const { return *results_; }

 private:
  QLabel* layer_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace quaro::desktop
