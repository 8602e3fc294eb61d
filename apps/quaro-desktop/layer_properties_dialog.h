#pragma once

// Layer > Properties: the layer's properties (see LayerProperties) as
// read-only texts that can be selected and copied.

#include <QDialog>

#include "layer_properties.h"

namespace quaro::desktop {

class LayerPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  LayerPropertiesDialog(const LayerProperties& properties, QWidget* parent);
  // The text shown beside a caption ("Features"), empty when there is none.
  QString ValueOf(const QString& caption) const;
};

}  // namespace quaro::desktop
