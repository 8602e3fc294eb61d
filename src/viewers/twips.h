#pragma once

// Screen lengths of the design are in twips: 1440 to the inch, turned into
// pixels at the screen's logical resolution.

class QWidget;

namespace quaro::viewers {

inline constexpr int kTwipsPerInch = 1440;

// Rounded to the nearest pixel.
int TwipsToPixels(int twips, double dotsPerInch);

int TwipsToPixelsX(int twips, const QWidget& widget);
int TwipsToPixelsY(int twips, const QWidget& widget);

}  // namespace quaro::viewers
