#include "ui/qt/close_query.h"

#include <QMetaObject>
#include <QWidget>

namespace quaro::ui {

bool MayClose(QWidget& window) {
  if (window.metaObject()->indexOfMethod("QueryClose()") < 0) return true;
  bool mayClose = false;
  try {
    if (!QMetaObject::invokeMethod(&window, "QueryClose", Qt::DirectConnection, Q_RETURN_ARG(bool, mayClose))) return false;
  } catch (...) {
    // A question that failed is no yes.
    return false;
  }
  return mayClose;
}

}  // namespace quaro::ui
