#pragma once

// Draws a raster file at the view's resolution: only the cells in view are
// read, into a buffer the size of their screen area (GDAL takes overviews
// when they exist). A colour table colours the cells; without one the
// values are stretched from grey to white between the band's minimum and
// maximum, unless they are all NLCD class codes, which get the NLCD
// legend's colours. No-data cells stay transparent.

#include <QImage>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include <gdal.h>

#include "host/gdal/gdal_handles.h"
#include "view_transform.h"

class QPainter;

namespace quaro::desktop {

class RasterDrawing {
 public:
  // Raises quaro::Error when GDAL can't open the file as a raster.
  explicit RasterDrawing(const std::string& path);

  // The cells in view as an image and the screen rectangle it covers; an
  // empty image when the raster is out of view.
  struct Tile {
    QImage image;
    QRectF target;
  };
  Tile Render(const ViewTransform& view) const;
  void Draw(QPainter& painter, const ViewTransform& view) const;

  bool HasColorTable() const { return !palette_.empty() && !nlcdColors_; }
  bool UsesNlcdColors() const { return nlcdColors_; }

 private:
  QRgb ColorOf(double value) const;

  host::gdal::GdalDatasetPtr dataset_;
  GDALRasterBandH band_ = nullptr;
  std::array<double, 6> geoTransform_{};
  int columns_ = 0;
  int rows_ = 0;
  std::optional<double> noData_;
  std::vector<QRgb> palette_;
  bool nlcdColors_ = false;
  double minimum_ = 0;
  double maximum_ = 1;
};

}  // namespace quaro::desktop
