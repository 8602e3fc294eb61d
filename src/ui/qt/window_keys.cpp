/*
 * Filters the key presses that reach one window and turns plain Escape and Enter into button
 * clicks. The filter is a child of that window, so it lives as long as the reference it holds. A
 * handled key returns true and goes no further; other events pass on unchanged.
 */
#include "ui/qt/window_keys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace quaro::ui {

namespace {

bool Usable(const QAbstractButton* button) { return button != nullptr && button->isVisible() && button->isEnabled(); }

}  // namespace

WindowKeys::WindowKeys(QWidget& window, QAbstractButton* cancel, QPushButton* defaultButton)
    : QObject(&window), window_(window), cancel_(cancel), default_(defaultButton) {
  setObjectName(window.objectName() + "Keys");
  if (defaultButton != nullptr) defaultButton->setDefault(true);
  window.installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Enter on the number pad carries KeypadModifier; without masking it the test below would reject
  // that key.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  if (key->key() == Qt::Key_Escape) {
    // A hidden or disabled cancel button counts as none, so Escape closes the window then too.
    if (Usable(cancel_)) {
      cancel_->click();
    } else {
      window_.close();
    }
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // The window's focused control, also while another window is active.
    auto* focused = qobject_cast<QPushButton*>(window_.focusWidget());
    if (focused != nullptr && Usable(focused)) {
      focused->click();
      return true;
    }
    if (Usable(default_)) {
      default_->click();
      return true;
    }
  }
  return false;
}

}  // namespace quaro::ui
