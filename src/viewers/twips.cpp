/*
 * Turns twips into whole pixels, with the resolution taken from a widget for each axis.
 */
#include "viewers/twips.h"

#include <QWidget>
#include <cmath>

namespace quaro::viewers {

int TwipsToPixels(int twips, double dotsPerInch) {
  // At 96 dots per inch, 100 twips are 6.67 pixels and give 7.
  return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

int TwipsToPixelsX(int twips, const QWidget& widget) { return TwipsToPixels(twips, widget.logicalDpiX()); }
int TwipsToPixelsY(int twips, const QWidget& widget) { return TwipsToPixels(twips, widget.logicalDpiY()); }

}  // namespace quaro::viewers
