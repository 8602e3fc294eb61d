/*
 * Converts between map coordinates and view pixels using three shared values: view size, map
 * centre and map units per pixel. FitTo sets the scale, ZoomAt and PanByPixels move the view from
 * there, and the conversions only read. ToScreen and MapToScreen divide by the scale, so they need
 * IsSet() to be true.
 */
#include "view_transform.h"

#include <algorithm>

namespace quaro::desktop {

namespace {
constexpr double kFitMargin = 1.05;
}

void ViewTransform::FitTo(const host::Envelope& extent) {
  if (extent.IsEmpty() || size_.isEmpty()) return;
  center_ = QPointF((extent.xmin + extent.xmax) / 2, (extent.ymin + extent.ymax) / 2);
  const double perPixelX = extent.Width() / size_.width();
  const double perPixelY = extent.Height() / size_.height();
  // The larger ratio lets both axes fit: 1000 x 200 units in 100 x 100 pixels give max(10, 2) *
  // 1.05 = 10.5.
  unitsPerPixel_ = std::max(perPixelX, perPixelY) * kFitMargin;
  // A single point (or a line along an axis) still gets a usable scale.
  if (unitsPerPixel_ <= 0) unitsPerPixel_ = 1;
}

void ViewTransform::ZoomAt(QPointF screenPoint, double factor) {
  if (!IsSet() || factor <= 0) return;
  const QPointF anchor = ToMap(screenPoint);
  // Scaling works about the centre, so the anchor drifts; the centre then moves back by that
  // drift.
  unitsPerPixel_ /= factor;
  const QPointF moved = ToMap(screenPoint);
  center_ += anchor - moved;
}

void ViewTransform::PanByPixels(QPointF delta) {
  // Only y keeps its sign, because the two y axes run opposite ways.
  center_ += QPointF(-delta.x() * unitsPerPixel_, delta.y() * unitsPerPixel_);
}

QPointF ViewTransform::ToMap(QPointF screen) const {
  return {center_.x() + (screen.x() - size_.width() / 2.0) * unitsPerPixel_,
          center_.y() - (screen.y() - size_.height() / 2.0) * unitsPerPixel_};
}

QPointF ViewTransform::ToScreen(QPointF map) const {
  return {(map.x() - center_.x()) / unitsPerPixel_ + size_.width() / 2.0,
          (center_.y() - map.y()) / unitsPerPixel_ + size_.height() / 2.0};
}

host::Envelope ViewTransform::VisibleExtent() const {
  const QPointF topLeft = ToMap(QPointF(0, 0));
  const QPointF bottomRight = ToMap(QPointF(size_.width(), size_.height()));
  return {topLeft.x(), bottomRight.y(), bottomRight.x(), topLeft.y()};
}

QTransform ViewTransform::MapToScreen() const {
  const double scale = 1.0 / unitsPerPixel_;
  return QTransform(scale, 0, 0, -scale, size_.width() / 2.0 - center_.x() * scale,
                    size_.height() / 2.0 + center_.y() * scale);
}

}  // namespace quaro::desktop
