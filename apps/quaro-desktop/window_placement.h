#pragma once

// Where a window opens: at the size it would like, but never larger than
// the screen's free area (less the frame the window manager adds), and
// centred in that area, so that no part of it opens off screen.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quaro::desktop {

// The frame a window manager commonly adds: borders and a title bar.
inline constexpr QMargins kUsualFrame(4, 32, 4, 4);

// The window's own area (without its frame) within `available`.
QRect PlaceWithin(QSize wanted, const QRect& available, const QMargins& frame = kUsualFrame);

// Places the window so on the screen it is on.
void PlaceOnScreen(QWidget& window, QSize wanted);

}  // namespace quaro::desktop
