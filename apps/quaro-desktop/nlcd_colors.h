#pragma once

// The land-cover legend's colours and names for grids whose cells hold
// NLCD class codes but that carry no colour table of their own.

#include <QRgb>
#include <QString>

#include <optional>
#include <span>
#include <vector>

#include <gdal.h>

namespace quaro::desktop {

// The class codes the values hold, in code order, when every value is an
// NLCD class code or the no-data value (NaN counts as no data); empty when
// one isn't, or when there is no code at all.
std::vector<int> NlcdCodesIn(std::span<const double> values, std::optional<double> noData);
inline bool HoldsNlcdCodes(std::span<const double> values, std::optional<double> noData) {
  return !NlcdCodesIn(values, noData).empty();
}

// The values of a band read at a resolution of at most side x side cells,
// which GDAL decimates (or takes from an overview) for larger grids.
std::vector<double> DecimatedSample(GDALRasterBandH band, int side = 512);

// The NLCD codes of a band without a colour table, from its decimated
// sample; empty for a band with a colour table or other values.
std::vector<int> NlcdCodesOfBand(GDALRasterBandH band);
// The same for the first band of a raster file; empty when it can't be read.
std::vector<int> NlcdCodesOfFile(const std::string& path);

// A palette indexed by cell value: the NLCD colour for each class code,
// transparent for every other value.
std::vector<QRgb> NlcdPalette();
QRgb NlcdColor(int code);
QString NlcdClassName(int code);

}  // namespace quaro::desktop
