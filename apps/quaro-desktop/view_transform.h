#pragma once

// Where the map sits in the view: the map coordinate at the view's centre
// and the map units per pixel. Screen y grows downwards, map y upwards.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "host/types.h"

namespace quaro::desktop {

class ViewTransform {
 public:
  void SetViewSize(QSize size) { size_ = size; }
  QSize ViewSize() const { return size_; }
  double UnitsPerPixel() const { return unitsPerPixel_; }
  QPointF Center() const { return center_; }
  bool IsSet() const { return unitsPerPixel_ > 0; }

  // Shows the whole envelope, with a small margin.
  void FitTo(const host::Envelope& extent);
  // factor > 1 zooms in; the map point under screenPoint stays put.
  void ZoomAt(QPointF screenPoint, double factor);
  void PanByPixels(QPointF delta);

  QPointF ToMap(QPointF screen) const;
  QPointF ToScreen(QPointF map) const;
  // The map area the view shows.
  host::Envelope VisibleExtent() const;
  // Map coordinates to screen pixels, for a painter.
  QTransform MapToScreen() const;

 private:
  QSize size_;
  QPointF center_;
  double unitsPerPixel_ = 0;
};

}  // namespace quaro::desktop
