/*
 * Collects a layer's facts into a LayerProperties, then turns them into caption and text rows.
 * DescribeLayer finds the layer's kind by casting and fills only the members that suit it; those
 * left empty tell Rows which lines to omit. Counts, sizes and coordinates stay numbers until Rows
 * formats them in the default locale, with the degrees flag choosing the decimals of the extent.
 */
#include "layer_properties.h"

#include <QLocale>

#include <ogr_srs_api.h>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/gdal_handles.h"

namespace quaro::desktop {

namespace {

QString GeometryName(host::GeometryType type) {
  switch (type) {
    case host::GeometryType::Point: return "Point";
    case host::GeometryType::Multipoint: return "Multipoint";
    case host::GeometryType::Polyline: return "Polyline";
    case host::GeometryType::Polygon: return "Polygon";
    // Null shares the text of a value outside the enumeration. Having no default lets a compiler
    // warn when a new type is not handled.
    case host::GeometryType::Null: break;
  }
  return "Unknown";
}

QString CoordinateSystemText(const host::SpatialReference& reference) {
  if (reference.IsUnknown()) return "Unknown";
  QString text = QString::fromStdString(reference.name);
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  // If the text can't be parsed, the reference's own name stands alone, without a code.
  if (!reference.wkt.empty() && OSRSetFromUserInput(srs.get(), reference.wkt.c_str()) == OGRERR_NONE) {
    // The name inside the definition is used only when the reference brings none.
    if (text.isEmpty()) text = QString::fromUtf8(OSRGetName(srs.get()));
    // Tries to find an EPSG code for a definition that lacks one. Its result can be ignored,
    // because the null checks below cover a failure; a success reads like "WGS 84 (EPSG:4326)".
    OSRAutoIdentifyEPSG(srs.get());
    const char* authority = OSRGetAuthorityName(srs.get(), nullptr);
    const char* code = OSRGetAuthorityCode(srs.get(), nullptr);
    if (authority != nullptr && code != nullptr) text += QString(" (%1:%2)").arg(authority, code);
  }
  return text;
}

QString SourceText(const host::ILayer& layer) {
  const host::gdal::DataSource source = host::gdal::DataSourceOf(layer);
  // A layer with no data source behind it has no path to show.
  if (source.IsEmpty()) return "In memory";
  QString text = QString::fromStdString(source.path);
  if (!source.layerName.empty()) text += QString(" (layer %1)").arg(QString::fromStdString(source.layerName));
  return text;
}

}  // namespace

// In a locale with a decimal point, 12.5 becomes 12.50000000 in degrees and 12.500 otherwise;
// unknown units count as not degrees.
QString CoordinateText(double value, bool degrees) { return QLocale().toString(value, 'f', degrees ? 8 : 3); }

LayerProperties DescribeLayer(const host::ILayer& layer) {
  LayerProperties properties;
  properties.name = QString::fromStdString(layer.Name());
  properties.source = SourceText(layer);
  // Name, source and extent are asked of the layer itself, so they are filled even when the
  // feature class or raster is null.
  properties.extent = layer.Extent();
  if (const auto* features = dynamic_cast<const host::IFeatureLayer*>(&layer)) {
    properties.kind = "Feature layer";
    if (const host::FeatureClassPtr featureClass = features->FeatureClass()) {
      const host::SpatialReference reference = featureClass->GetSpatialReference();
      properties.coordinateSystem = CoordinateSystemText(reference);
      // Taken from the data's own reference, not from the map's units.
      properties.degrees = reference.units == host::MapUnits::DecimalDegrees;
      properties.featureCount = featureClass->FeatureCount();
      properties.geometry = GeometryName(featureClass->ShapeType());
    }
  } else if (const auto* raster = dynamic_cast<const host::IRasterLayer*>(&layer)) {
    properties.kind = "Raster layer";
    if (const host::RasterPtr data = raster->Raster()) {
      const host::SpatialReference reference = data->GetSpatialReference();
      properties.coordinateSystem = CoordinateSystemText(reference);
      properties.degrees = reference.units == host::MapUnits::DecimalDegrees;
      properties.cells = std::make_pair(data->Columns(), data->Rows());
      properties.cellSize = std::make_pair(data->CellSizeX(), data->CellSizeY());
    }
  } else {
    // Whatever is neither a feature layer nor a raster layer is described as a group.
    properties.kind = "Group layer";
  }
  return properties;
}

std::vector<std::pair<QString, QString>> LayerProperties::Rows() const {
  std::vector<std::pair<QString, QString>> rows{{"Name", name}, {"Kind", kind}, {"Source", source}};
  if (!coordinateSystem.isEmpty()) rows.emplace_back("Coordinate system", coordinateSystem);
  // This tests whether a count is present, not its value, so a layer with no features still shows
  // 0.
  if (featureCount) rows.emplace_back("Features", QLocale().toString(static_cast<qlonglong>(*featureCount)));
  if (!geometry.isEmpty()) rows.emplace_back("Geometry", geometry);
  if (cells) rows.emplace_back("Cells", QString("%1 columns, %2 rows").arg(cells->first).arg(cells->second));
  if (cellSize) {
    // Up to 15 significant digits without trailing zeros: 30 stays 30, and 0.1 shows no binary
    // remainder.
    rows.emplace_back("Cell size", QString("%1 x %2").arg(QLocale().toString(cellSize->first, 'g', 15),
                                                          QLocale().toString(cellSize->second, 'g', 15)));
  }
  if (!extent.IsEmpty()) {
    rows.emplace_back("Extent", QString("%1, %2 to %3, %4")
                                    .arg(CoordinateText(extent.xmin, degrees), CoordinateText(extent.ymin, degrees),
                                         CoordinateText(extent.xmax, degrees), CoordinateText(extent.ymax, degrees)));
  } else {
    // The extent row is kept even when there is nothing to measure, unlike the optional rows
    // above.
    rows.emplace_back("Extent", "Empty");
  }
  return rows;
}

}  // namespace quaro::desktop
