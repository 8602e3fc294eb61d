#pragma once

// The land-cover legend's colours for grids whose cells hold NLCD class
// codes but that carry no colour table of their own.

#include <QRgb>

#include <optional>
#include <span>
#include <vector>

#include <gdal.h>

namespace quaro::desktop {

// True when every value is an NLCD class code or the no-data value (NaN
// counts as no data) and at least one is a code.
bool HoldsNlcdCodes(std::span<const double> values, std::optional<double> noData);

// The values of a band read at a resolution of at most side x side cells,
// which GDAL decimates (or takes from an overview) for larger grids.
std::vector<double> DecimatedSample(GDALRasterBandH band, int side = 512);

// A palette indexed by cell value: the NLCD colour for each class code,
// transparent for every other value.
std::vector<QRgb> NlcdPalette();

}  // namespace quaro::desktop
