#include "feature_drawing.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include <ogr_api.h>

#include "guarded_call.h"
#include "host/gdal/gdal_handles.h"
#include "no_data_symbol.h"

namespace quaro::desktop {

namespace {

using GeometryPtr = host::gdal::OgrGeometryPtr;

// Half the side of the square a point is drawn as, in pixels.
constexpr double kPointHalfPixels = 3;
// A feature narrower and lower than this many pixels is drawn from its box.
constexpr double kDetailPixels = 2;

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

FeatureDrawing::FeatureDrawing(host::IFeatureClass& featureClass)
    : featureClass_(featureClass), index_(featureClass), polygons_(featureClass.ShapeType() == host::GeometryType::Polygon) {}

const std::vector<double>& FeatureDrawing::ValuesOf(const std::string& field) {
  if (field == valuesField_) return values_;
  valuesField_ = field;
  values_.assign(index_.Size(), std::numeric_limits<double>::quiet_NaN());
  const int position = featureClass_.FindField(field);
  if (position < 0) return values_;
  GuardedCall("reading the renderer's field", [&] {
    auto cursor = featureClass_.Search();
    while (const host::Row* row = cursor->Next()) {
      const host::Value& value = row->Get(position);
      const auto at = index_.Find(row->Oid());
      if (!at || host::IsNull(value)) continue;
      try {
        values_[*at] = host::ValueToDouble(value);
      } catch (...) {
        // A text that isn't a number has no class.
      }
    }
  });
  return values_;
}

QColor FeatureDrawing::FillOf(std::size_t i, const std::optional<host::ClassBreaksRenderer>& renderer,
                              const QColor& defaultFill) {
  if (!renderer || renderer->breaks.empty()) return defaultFill;
  const double value = ValuesOf(renderer->field)[i];
  if (std::isnan(value)) return NoDataFill();
  const int index = renderer->ClassOf(value);
  if (index < 0) return NoDataFill();
  const host::Rgb& color = renderer->breaks[static_cast<std::size_t>(index)].symbol.color;
  return QColor(color.red, color.green, color.blue);
}

void FeatureDrawing::Draw(QPainter& painter, const ViewTransform& view, const host::IFeatureLayer& layer,
                          const QColor& defaultFill) {
  shapesRead_ = 0;
  const double perPixel = view.UnitsPerPixel();
  const double pointHalf = kPointHalfPixels * perPixel;
  host::Envelope visible = view.VisibleExtent();
  visible = {visible.xmin - pointHalf, visible.ymin - pointHalf, visible.xmax + pointHalf, visible.ymax + pointHalf};
  const auto renderer = layer.Renderer();
  const std::vector<std::int64_t> selected = layer.SelectedOids();
  const auto isSelected = [&](std::size_t i) { return std::binary_search(selected.begin(), selected.end(), index_.Oid(i)); };

  // Features too small to show their shape: a few pixels of their colour,
  // drawn from the index alone; points as squares of a fixed size. They go
  // onto a sheet of their own first, each pixel taking the last feature's
  // colour, so that see-through fills of neighbours don't add up.
  std::vector<std::size_t> shaped;
  QImage sheet(view.ViewSize(), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  bool sheetUsed = false;
  {
    QPainter small(&sheet);
    small.setCompositionMode(QPainter::CompositionMode_Source);
    index_.ForEachIn(visible, [&](std::size_t i) {
      const host::Envelope box = index_.Box(i);
      const bool point = index_.IsPoint(i);
      if (!point && (box.Width() >= kDetailPixels * perPixel || box.Height() >= kDetailPixels * perPixel)) {
        shaped.push_back(i);
        return;
      }
      sheetUsed = true;
      const QPointF topLeft = view.ToScreen(QPointF(box.xmin, box.ymax));
      const QPointF bottomRight = view.ToScreen(QPointF(box.xmax, box.ymin));
      const bool chosen = isSelected(i);
      if (point) {
        const QPointF centre = (topLeft + bottomRight) / 2;
        const QPointF half(kPointHalfPixels, kPointHalfPixels);
        small.fillRect(QRectF(centre - half, centre + half), chosen ? kSelectionColor : kOutline);
        return;
      }
      // Neighbours share their edges' pixels: none is covered twice or left out.
      const int left = static_cast<int>(std::lround(topLeft.x()));
      const int top = static_cast<int>(std::lround(topLeft.y()));
      const int right = std::max(left + 1, static_cast<int>(std::lround(bottomRight.x())));
      const int bottom = std::max(top + 1, static_cast<int>(std::lround(bottomRight.y())));
      const QColor color = chosen ? kSelectionColor : polygons_ ? FillOf(i, renderer, defaultFill) : kOutline;
      small.fillRect(QRect(left, top, right - left, bottom - top), color);
    });
  }
  if (sheetUsed) painter.drawImage(QPoint(0, 0), sheet);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setTransform(view.MapToScreen());
  QPen outline(kOutline);
  outline.setCosmetic(true);
  outline.setWidthF(1);
  QPen highlight(kSelectionColor);
  highlight.setCosmetic(true);
  highlight.setWidthF(2.5);
  // The selected ones last, so that no neighbour's outline covers theirs.
  std::stable_partition(shaped.begin(), shaped.end(), [&](std::size_t i) { return !isSelected(i); });
  for (const std::size_t i : shaped) {
    // The shape is read for this drawing only: a path kept would keep
    // what the painter derives from it too.
    bool filled = false;
    const QPainterPath path = PathFromWkb(featureClass_.GetRow(index_.Oid(i)).Shape().Wkb(), filled);
    ++shapesRead_;
    if (path.elementCount() == 0) continue;
    painter.setPen(isSelected(i) ? highlight : outline);
    if (filled) {
      painter.setBrush(FillOf(i, renderer, defaultFill));
      painter.drawPath(path);
    } else {
      painter.setBrush(Qt::NoBrush);
      painter.strokePath(path, painter.pen());
    }
  }
  painter.restore();
}

}  // namespace quaro::desktop
