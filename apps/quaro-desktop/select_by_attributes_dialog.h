#pragma once

// Select by attributes: a field of the layer, an operator and a value give
// a typed condition; the selection method says how it meets the current
// selection. Apply() is the decision, callable without exec().

#include <QDialog>

#include <optional>

#include "host/layer.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quaro::desktop {

class SelectByAttributesDialog : public QDialog {
  Q_OBJECT

 public:
  SelectByAttributesDialog(host::IFeatureLayer& layer, QWidget* parent = nullptr);

  QComboBox* FieldBox() const { return field_; }
  QComboBox* OperatorBox() const { return operator_; }
  QComboBox* MethodBox() const { return method_; }
  QLineEdit* ValueEdit() const { return value_; }

  // The condition from the controls, or nullopt with the reason shown.
  std::optional<host::QueryFilter> Filter();
  // Selects with the condition; false (nothing changed) when it is invalid.
  bool Apply();

 private:
  void OnAccepted();

  host::IFeatureLayer& layer_;
  QComboBox* field_;
  QComboBox* operator_;
  QComboBox* method_;
  QLineEdit* value_;
  QLabel* message_;
};

}  // namespace quaro::desktop
