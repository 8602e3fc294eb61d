#pragma once

// Escape and Enter in a window that is no dialog, as a dialog has them:
// Escape presses the window's cancel button (or closes the window), Enter
// presses the button that has the focus, else the window's default
// button. Only keys that the focused control leaves alone reach the
// window: a grid that moves on Enter, or an edit box that takes back its
// text on Escape, keeps them.

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace quaro::ui {

class WindowKeys : public QObject {
 public:
  // Owned by the window. cancel: nullptr closes the window on Escape;
  // defaultButton: nullptr lets Enter press only a focused button.
  WindowKeys(QWidget& window, QAbstractButton* cancel, QPushButton* defaultButton);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QPointer<QAbstractButton> cancel_;
  QPointer<QPushButton> default_;
};

}  // namespace quaro::ui
