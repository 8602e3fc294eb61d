/*
 * Turns the part of a raster in view into an image and paints it on the map. The constructor opens
 * the file and settles once how values become colours: by the band's colour table, else by the
 * land-cover palette, else by a grey range. Render maps the visible extent to a window of cells,
 * reads that window resampled, colours the values through ColorOf and returns the image with its
 * screen rectangle. Draw paints that result, or nothing when the image is null.
 */
#include "raster_drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "nlcd_colors.h"
#include "util/error.h"

namespace quaro::desktop {

namespace {

constexpr const char* kSource = "quaro-desktop";

std::vector<QRgb> PaletteOf(GDALRasterBandH band) {
  std::vector<QRgb> palette;
  GDALColorTableH table = GDALGetRasterColorTable(band);
  if (table == nullptr) return palette;
  const int count = GDALGetColorEntryCount(table);
  palette.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    GDALColorEntry entry;
    GDALGetColorEntryAsRGB(table, i, &entry);
    palette.push_back(qRgba(entry.c1, entry.c2, entry.c3, entry.c4));
  }
  return palette;
}

}  // namespace

RasterDrawing::RasterDrawing(const std::string& path) {
  dataset_.reset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset_ || GDALGetRasterCount(dataset_.get()) < 1) {
    throw Error(errc::kFileNotFound, kSource, "Cannot open the raster " + path + " for drawing");
  }
  band_ = GDALGetRasterBand(dataset_.get(), 1);
  columns_ = GDALGetRasterXSize(dataset_.get());
  rows_ = GDALGetRasterYSize(dataset_.get());
  if (GDALGetGeoTransform(dataset_.get(), geoTransform_.data()) != CE_None) {
    // Without a geotransform a cell is one unit wide and high and the last row ends at y = 0: a
    // raster of 200 rows spans y from 200 down to 0.
    geoTransform_ = {0, 1, 0, static_cast<double>(rows_), 0, -1};
  }
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band_, &hasNoData);
  if (hasNoData != 0) noData_ = noData;
  palette_ = PaletteOf(band_);
  if (palette_.empty() && !NlcdCodesOfBand(band_).empty()) {
    palette_ = NlcdPalette();
    nlcdColors_ = true;
  }
  if (palette_.empty()) {
    // TRUE allows approximate statistics, so cells can lie outside the range; ColorOf clamps them.
    // If the call fails, the range stays 0 to 1.
    std::array<double, 2> range{0, 1};
    if (GDALComputeRasterMinMax(band_, TRUE, range.data()) == CE_None) {
      minimum_ = range[0];
      maximum_ = range[1];
    }
  }
}

QRgb RasterDrawing::ColorOf(double value) const {
  if (std::isnan(value) || (noData_ && value == *noData_)) return qRgba(0, 0, 0, 0);
  if (!palette_.empty()) {
    // A fraction takes the entry below it, so 11.7 gets the colour of 11. Values outside the
    // palette are drawn transparent.
    const double index = std::floor(value);
    if (index < 0 || index >= static_cast<double>(palette_.size())) return qRgba(0, 0, 0, 0);
    return palette_[static_cast<std::size_t>(index)];
  }
  const double span = maximum_ - minimum_;
  // With a range of 0 to 200, the value 50 has the share 0.25 and the grey 64. A band with a
  // single value has no span and gets the middle grey 128 instead of a division by zero.
  const double share = span > 0 ? std::clamp((value - minimum_) / span, 0.0, 1.0) : 0.5;
  const int grey = static_cast<int>(std::lround(share * 255));
  return qRgb(grey, grey, grey);
}

RasterDrawing::Tile RasterDrawing::Render(const ViewTransform& view) const {
  const auto& gt = geoTransform_;
  const host::Envelope visible = view.VisibleExtent();
  // The cell window in view, widened to whole cells.
  const auto column = [&](double x) { return (x - gt[0]) / gt[1]; };
  const auto row = [&](double y) { return (y - gt[3]) / gt[5]; };
  // In a north-up file gt[5] is negative and ymin gives the larger row, so min and max put the
  // ends in order. With an origin of 100 and cells 10 wide, x from 125 to 155 is column 2.5 to
  // 5.5, widened to 2 to 6.
  double c0 = std::floor(std::min(column(visible.xmin), column(visible.xmax)));
  double c1 = std::ceil(std::max(column(visible.xmin), column(visible.xmax)));
  double r0 = std::floor(std::min(row(visible.ymin), row(visible.ymax)));
  double r1 = std::ceil(std::max(row(visible.ymin), row(visible.ymax)));
  // Clamped while still double, since a far-off view can give numbers that no int holds.
  c0 = std::clamp(c0, 0.0, static_cast<double>(columns_));
  c1 = std::clamp(c1, 0.0, static_cast<double>(columns_));
  r0 = std::clamp(r0, 0.0, static_cast<double>(rows_));
  r1 = std::clamp(r1, 0.0, static_cast<double>(rows_));
  if (c1 <= c0 || r1 <= r0) return {};

  // The rectangle comes from the widened window, not from the view, so that cells cut by the
  // view's edge keep their place and size.
  const QPointF corner0 = view.ToScreen(QPointF(gt[0] + c0 * gt[1], gt[3] + r0 * gt[5]));
  const QPointF corner1 = view.ToScreen(QPointF(gt[0] + c1 * gt[1], gt[3] + r1 * gt[5]));
  const QRectF target = QRectF(corner0, corner1).normalized();

  const int windowColumns = static_cast<int>(c1 - c0);
  const int windowRows = static_cast<int>(r1 - r0);
  // Never more buffer cells than screen pixels, never more than cells.
  const int bufferColumns = std::clamp(static_cast<int>(std::ceil(target.width())), 1, windowColumns);
  const int bufferRows = std::clamp(static_cast<int>(std::ceil(target.height())), 1, windowRows);

  std::vector<double> values(static_cast<std::size_t>(bufferColumns) * static_cast<std::size_t>(bufferRows));
  // This read resamples by nearest neighbour, GDAL's default, so it doesn't blend class codes into
  // codes that no cell holds.
  if (GDALRasterIO(band_, GF_Read, static_cast<int>(c0), static_cast<int>(r0), windowColumns, windowRows,
                   values.data(), bufferColumns, bufferRows, GDT_Float64, 0, 0) != CE_None) {
    return {};
  }
  QImage image(bufferColumns, bufferRows, QImage::Format_ARGB32);
  for (int y = 0; y < bufferRows; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double* source = values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bufferColumns);
    for (int x = 0; x < bufferColumns; ++x) line[x] = ColorOf(source[x]);
  }
  // The target is north-up: a file stored from the south (or the east) is turned.
  if (gt[5] > 0 || gt[1] < 0) image = image.mirrored(gt[1] < 0, gt[5] > 0);
  return {image, target};
}

void RasterDrawing::Draw(QPainter& painter, const ViewTransform& view) const {
  const Tile tile = Render(view);
  if (tile.image.isNull()) return;
  // Cells stay crisp squares when zoomed in.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(tile.target, tile.image);
}

}  // namespace quaro::desktop
