#include "feature_drawing.h"

#include <QPainter>

#include <cmath>

#include <ogr_api.h>

#include "guarded_call.h"
#include "host/gdal/gdal_handles.h"
#include "no_data_symbol.h"

namespace quaro::desktop {

namespace {

using GeometryPtr = host::gdal::OgrGeometryPtr;

// Half the side of the square a point is drawn as, in pixels.
constexpr double kPointHalfPixels = 3;

void AddRing(OGRGeometryH ring, QPainterPath& path) {
  const int count = OGR_G_GetPointCount(ring);
  if (count == 0) return;
  path.moveTo(OGR_G_GetX(ring, 0), OGR_G_GetY(ring, 0));
  for (int i = 1; i < count; ++i) path.lineTo(OGR_G_GetX(ring, i), OGR_G_GetY(ring, i));
}

void AddGeometry(OGRGeometryH geometry, QPainterPath& path, bool& filled) {
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
  switch (type) {
    case wkbPolygon:
      filled = true;
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i) {
        AddRing(OGR_G_GetGeometryRef(geometry, i), path);
        path.closeSubpath();
      }
      break;
    case wkbLineString:
      AddRing(geometry, path);
      break;
    case wkbPoint:
      path.addRect(QRectF(OGR_G_GetX(geometry, 0), OGR_G_GetY(geometry, 0), 0, 0));
      break;
    case wkbMultiPolygon:
    case wkbMultiLineString:
    case wkbMultiPoint:
    case wkbGeometryCollection:
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i) AddGeometry(OGR_G_GetGeometryRef(geometry, i), path, filled);
      break;
    default:
      break;
  }
}

}  // namespace

QPainterPath PathFromWkb(const std::vector<std::uint8_t>& wkb, bool& filled) {
  QPainterPath path;
  filled = false;
  if (wkb.empty()) return path;
  OGRGeometryH raw = nullptr;
  if (OGR_G_CreateFromWkbEx(wkb.data(), nullptr, &raw, wkb.size()) != OGRERR_NONE) return path;
  const GeometryPtr geometry(raw);
  path.setFillRule(Qt::OddEvenFill);
  AddGeometry(geometry.get(), path, filled);
  return path;
}

FeatureDrawing::FeatureDrawing(host::IFeatureClass& featureClass) : featureClass_(featureClass) {
  auto cursor = featureClass_.Search();
  while (const host::Row* row = cursor->Next()) {
    Shape shape;
    shape.oid = row->Oid();
    shape.path = PathFromWkb(row->Shape().Wkb(), shape.filled);
    if (shape.path.elementCount() == 0) continue;
    shape.bounds = shape.path.boundingRect();
    shapes_.push_back(std::move(shape));
  }
}

const std::map<std::int64_t, double>& FeatureDrawing::ValuesOf(const std::string& field) {
  auto found = values_.find(field);
  if (found != values_.end()) return found->second;
  std::map<std::int64_t, double>& values = values_[field];
  const int position = featureClass_.FindField(field);
  if (position < 0) return values;
  GuardedCall("reading the renderer's field", [&] {
    auto cursor = featureClass_.Search();
    while (const host::Row* row = cursor->Next()) {
      const host::Value& value = row->Get(position);
      if (host::IsNull(value)) continue;
      try {
        values[row->Oid()] = host::ValueToDouble(value);
      } catch (...) {
        // A text that isn't a number has no class.
      }
    }
  });
  return values;
}

QColor FeatureDrawing::FillOf(const Shape& shape, const std::optional<host::ClassBreaksRenderer>& renderer,
                              const QColor& defaultFill) {
  if (!renderer || renderer->breaks.empty()) return defaultFill;
  const auto& values = ValuesOf(renderer->field);
  const auto value = values.find(shape.oid);
  if (value == values.end()) return NoDataFill();
  const int index = renderer->ClassOf(value->second);
  if (index < 0) return NoDataFill();
  const host::Rgb& color = renderer->breaks[static_cast<std::size_t>(index)].symbol.color;
  return QColor(color.red, color.green, color.blue);
}

void FeatureDrawing::Draw(QPainter& painter, const ViewTransform& view, const host::IFeatureLayer& layer,
                          const QColor& defaultFill) {
  const host::Envelope visible = view.VisibleExtent();
  const QRectF visibleRect(QPointF(visible.xmin, visible.ymin), QPointF(visible.xmax, visible.ymax));
  const auto renderer = layer.Renderer();
  const auto selectedOids = layer.SelectedOids();
  const std::set<std::int64_t> selected(selectedOids.begin(), selectedOids.end());

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setTransform(view.MapToScreen());
  QPen outline(kOutline);
  outline.setCosmetic(true);
  outline.setWidthF(1);
  QPen highlight(kSelectionColor);
  highlight.setCosmetic(true);
  highlight.setWidthF(2.5);
  const double pointHalf = kPointHalfPixels * view.UnitsPerPixel();

  for (const Shape& shape : shapes_) {
    if (!shape.bounds.adjusted(-pointHalf, -pointHalf, pointHalf, pointHalf).intersects(visibleRect)) continue;
    const bool isSelected = selected.count(shape.oid) > 0;
    painter.setPen(isSelected ? highlight : outline);
    if (shape.filled) {
      painter.setBrush(FillOf(shape, renderer, defaultFill));
      painter.drawPath(shape.path);
    } else if (shape.bounds.width() == 0 && shape.bounds.height() == 0) {
      painter.setBrush(isSelected ? kSelectionColor : kOutline);
      painter.drawRect(QRectF(shape.bounds.center() - QPointF(pointHalf, pointHalf), QSizeF(2 * pointHalf, 2 * pointHalf)));
    } else {
      painter.setBrush(Qt::NoBrush);
      painter.strokePath(shape.path, painter.pen());
    }
  }
  painter.restore();
}

}  // namespace quaro::desktop
