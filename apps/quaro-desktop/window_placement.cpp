/*
 * Fits a wanted window size into a screen's free area and centres it there, or only resizes the
 * window when no screen is known.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quaro::desktop {

QRect PlaceWithin(QSize wanted, const QRect& available, const QMargins& frame) {
  const QRect inside = available.marginsRemoved(frame);
  // With the usual frame, a free area of 1000 x 800 allows at most 992 x 764.
  const QSize size(std::min(wanted.width(), inside.width()), std::min(wanted.height(), inside.height()));
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(inside.center());
  return placed;
}

void PlaceOnScreen(QWidget& window, QSize wanted) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.resize(wanted);
    return;
  }
  window.setGeometry(PlaceWithin(wanted, screen->availableGeometry()));
}

}  // namespace quaro::desktop
