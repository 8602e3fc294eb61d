/*
 * Turns the map distance a pixel covers into a scale denominator and then into text.
 * ScaleDenominator settles how many metres a map unit is and divides a pixel's length on the
 * ground by its length on the screen. When no length can be settled, nullopt passes on to
 * ScaleText, which makes it empty text.
 */
#include "map_scale.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace quaro::desktop {

namespace {

constexpr double kMetresPerInch = 0.0254;
// A degree of latitude on the WGS 84 ellipsoid's equator, as the scale
// of a geographic map is commonly figured.
constexpr double kMetresPerDegree = 111319.49079327357;

std::optional<double> MetresPerUnit(host::MapUnits units, double latitude) {
  switch (units) {
    case host::MapUnits::Meters: return 1.0;
    case host::MapUnits::Kilometers: return 1000.0;
    case host::MapUnits::Centimeters: return 0.01;
    case host::MapUnits::Millimeters: return 0.001;
    case host::MapUnits::Feet: return 0.3048;
    case host::MapUnits::Inches: return kMetresPerInch;
    case host::MapUnits::Yards: return 0.9144;
    case host::MapUnits::Miles: return 1609.344;
    case host::MapUnits::NauticalMiles: return 1852.0;
    // Degrees of longitude shrink towards the poles: at latitude 60 the cosine is 0.5 and a degree
    // counts as about 55,660 metres.
    case host::MapUnits::DecimalDegrees: return kMetresPerDegree * std::cos(latitude * std::numbers::pi / 180);
    case host::MapUnits::Points:
    case host::MapUnits::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> ScaleDenominator(double unitsPerPixel, host::MapUnits units, double metresPerUnit,
                                       double latitude, double pixelsPerInch) {
  if (unitsPerPixel <= 0 || pixelsPerInch <= 0) return std::nullopt;
  // The coordinate system's own unit wins over the map units, except for degrees, which have no
  // fixed length.
  std::optional<double> unit = units != host::MapUnits::DecimalDegrees && metresPerUnit > 0
                                   ? std::optional<double>(metresPerUnit)
                                   : MetresPerUnit(units, latitude);
  if (!unit || *unit <= 0) return std::nullopt;
  // At 96 pixels per inch a pixel is about 0.000265 metres wide, so 10 metres a pixel gives about
  // 37,795.
  return unitsPerPixel * *unit / (kMetresPerInch / pixelsPerInch);
}

QString ScaleText(std::optional<double> denominator) {
  if (!denominator) return {};
  return "Scale 1:" + QLocale().toString(static_cast<qlonglong>(std::llround(*denominator)));
}

}  // namespace quaro::desktop
