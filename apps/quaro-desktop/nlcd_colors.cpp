/*
 * Recognises grids of land-cover class codes and gives each code its colour and name, both from
 * one fixed table searched by ClassOf. The path runs from a file to its first band, on to a
 * decimated sample and from that to the distinct codes in it. An empty result at any stage, a
 * failed read included, means that the grid isn't treated as land cover. The colour and name
 * lookups need no grid and work on their own.
 */
#include "nlcd_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "host/gdal/gdal_handles.h"

namespace quaro::desktop {

namespace {

struct NlcdClass {
  int code;
  int red, green, blue;
  const char* name;
};

// Keep the codes ascending: NlcdPalette sizes itself from the last entry (95 gives 96 places), so
// a larger code placed earlier would be written past the palette's end.
constexpr std::array<NlcdClass, 16> kClasses{{
    {11, 70, 107, 159, "Open Water"},
    {12, 209, 222, 248, "Perennial Ice/Snow"},
    {21, 222, 197, 197, "Developed Open Space"},
    {22, 217, 146, 130, "Developed Low Intensity"},
    {23, 235, 0, 0, "Developed Medium Intensity"},
    {24, 171, 0, 0, "Developed High Intensity"},
    {31, 179, 172, 159, "Barren Land"},
    {41, 104, 171, 95, "Deciduous Forest"},
    {42, 28, 95, 44, "Evergreen Forest"},
    {43, 181, 197, 143, "Mixed Forest"},
    {52, 204, 184, 121, "Shrub/Scrub"},
    {71, 223, 223, 194, "Grassland/Herbaceous"},
    {81, 220, 217, 57, "Pasture/Hay"},
    {82, 171, 108, 40, "Cultivated Crops"},
    {90, 184, 217, 235, "Woody Wetlands"},
    {95, 108, 159, 184, "Emergent Herbaceous Wetlands"},
}};

const NlcdClass* ClassOf(double value) {
  // The comparison is made in double, so 11.0 is found and 11.5 gives null.
  const auto found =
      std::find_if(kClasses.begin(), kClasses.end(), [value](const NlcdClass& item) { return item.code == value; });
  return found == kClasses.end() ? nullptr : &*found;
}

}  // namespace

std::vector<int> NlcdCodesIn(std::span<const double> values, std::optional<double> noData) {
  std::set<int> codes;
  for (const double value : values) {
    // No data is skipped before the lookup, so a no-data value such as 0 doesn't disqualify the
    // grid. NaN needs its own test because it equals nothing, not even a no-data value of NaN.
    if (std::isnan(value) || (noData && value == *noData)) continue;
    const NlcdClass* item = ClassOf(value);
    if (item == nullptr) return {};
    codes.insert(item->code);
  }
  return {codes.begin(), codes.end()};
}

std::vector<double> DecimatedSample(GDALRasterBandH band, int side) {
  const int columns = GDALGetRasterBandXSize(band);
  const int rows = GDALGetRasterBandYSize(band);
  // Each side is capped on its own: with side 512, a band of 2000 x 300 cells gives 512 x 300
  // values. side must be at least 1, or the clamp's bounds cross.
  const int sampleColumns = std::clamp(columns, 1, side);
  const int sampleRows = std::clamp(rows, 1, side);
  std::vector<double> values(static_cast<std::size_t>(sampleColumns) * static_cast<std::size_t>(sampleRows));
  if (columns < 1 || rows < 1 ||
      GDALRasterIO(band, GF_Read, 0, 0, columns, rows, values.data(), sampleColumns, sampleRows, GDT_Float64, 0, 0) !=
          CE_None) {
    return {};
  }
  return values;
}

std::vector<int> NlcdCodesOfBand(GDALRasterBandH band) {
  if (GDALGetRasterColorTable(band) != nullptr) return {};
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  return NlcdCodesIn(DecimatedSample(band), hasNoData != 0 ? std::optional<double>(noData) : std::nullopt);
}

std::vector<int> NlcdCodesOfFile(const std::string& path) {
  host::gdal::GdalDatasetPtr dataset(
      GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset || GDALGetRasterCount(dataset.get()) < 1) return {};
  return NlcdCodesOfBand(GDALGetRasterBand(dataset.get(), 1));
}

std::vector<QRgb> NlcdPalette() {
  std::vector<QRgb> palette(kClasses.back().code + 1, qRgba(0, 0, 0, 0));
  for (const NlcdClass& item : kClasses) palette[static_cast<std::size_t>(item.code)] = NlcdColor(item.code);
  return palette;
}

QRgb NlcdColor(int code) {
  const NlcdClass* item = ClassOf(code);
  return item ? qRgb(item->red, item->green, item->blue) : qRgba(0, 0, 0, 0);
}

QString NlcdClassName(int code) {
  const NlcdClass* item = ClassOf(code);
  return item ? QString::fromLatin1(item->name) : QString::number(code);
}

}  // namespace quaro::desktop
