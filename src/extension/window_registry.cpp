/*
 * Keeps one QPointer slot per window kind and either brings its window forward or fills the slot
 * anew. The pointers turn null when Qt deletes a window, so no slot dangles after a close.
 */
#include "extension/window_registry.h"

#include <QCoreApplication>

namespace quaro::ext {
namespace {

std::size_t Slot(WindowKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

WindowRegistry::~WindowRegistry() {
  // The registry owns the ownerless windows it opened.
  if (!QCoreApplication::instance()) return;
  for (QPointer<QWidget>& window : windows_) delete window.data();
}

QWidget* WindowRegistry::Show(WindowKind kind, const Make& make, const Reuse& reuse) {
  QPointer<QWidget>& window = windows_[Slot(kind)];
  // A closed window waits for its deletion; its state is discarded already.
  if (window && !window->isVisible()) {
    window->deleteLater();
    // Emptied at once, because deleteLater acts only when events are processed, and the code below
    // has to see a free slot.
    window.clear();
  }
  if (window) {
    if (reuse) reuse(*window);
    // A minimised window still counts as visible to Qt, so it gets here and is restored.
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
  }
  std::unique_ptr<QWidget> made = make();
  if (!made) return nullptr;
  made->setAttribute(Qt::WA_DeleteOnClose);
  // The attribute set above lets Qt delete the window on close, so the unique_ptr has to give it
  // up.
  window = made.release();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

QWidget* WindowRegistry::Window(WindowKind kind) const { return windows_[Slot(kind)]; }

bool WindowRegistry::CloseAll() {
  bool allClosed = true;
  for (QPointer<QWidget>& window : windows_) {
    if (window && window->isVisible() && !window->close()) allClosed = false;
  }
  return allClosed;
}

}  // namespace quaro::ext
