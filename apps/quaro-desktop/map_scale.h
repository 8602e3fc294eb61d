#pragma once

// The map's scale as the status bar shows it: how many lengths on the
// ground one length on the screen stands for, from the map units a pixel
// covers and the screen's pixels per inch.

#include <QString>

#include <optional>

#include "host/types.h"

namespace quaro::desktop {

// The scale's denominator; nullopt when the map's units don't say how long
// a unit is. metresPerUnit: the coordinate system's linear unit (0 when
// unknown: the map units then decide); latitude: the view centre's, for
// degrees.
std::optional<double> ScaleDenominator(double unitsPerPixel, host::MapUnits units, double metresPerUnit,
                                       double latitude, double pixelsPerInch);

// "Scale 1:24,000" (grouped as the locale groups), or empty.
QString ScaleText(std::optional<double> denominator);

}  // namespace quaro::desktop
