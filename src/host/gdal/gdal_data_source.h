#pragma once

// Where a dataset lives on disk, and opening datasets from files.

#include <string>

#include "host/layer.h"
#include "host/table.h"

namespace quaro::host::gdal {

// A file and, for a container of several layers (GeoPackage), the layer
// inside it. An empty path means the dataset has no file (memory data).
struct DataSource {
  std::string path;
  std::string layerName;

  bool IsEmpty() const { return path.empty(); }
};

// Implemented by the datasets this host opens from files (tables, feature
// classes, joined classes), so that a host can draw them with GDAL/OGR
// itself and tell when their file is gone.
class IGdalDataSource {
 public:
  virtual ~IGdalDataSource() = default;
  virtual DataSource Source() const = 0;
  // False once the file (or its layer) has gone since the dataset was opened.
  virtual bool SourceExists() const = 0;
};

// The data source of a table, a feature class, or a layer's dataset
// (feature class of a feature layer, raster file of a raster layer); empty
// when it has none.
DataSource DataSourceOf(const ITable& table);
DataSource DataSourceOf(const ILayer& layer);

// Splits "FILE:LAYER" into file and layer when FILE exists and the whole
// text names no file; otherwise the whole text is the file.
DataSource ParseDataSource(const std::string& text);

// Opens a vector dataset's layer as a feature class (a layer with
// geometry) or a table (a layer without). layerName empty: the file's only
// or first layer. update: opened for writing. Raises quaro::Error with
// GDAL's message when it can't.
FeatureClassPtr OpenFeatureClass(const std::string& path, const std::string& layerName = "", bool update = false);
TablePtr OpenTable(const std::string& path, const std::string& layerName = "", bool update = false);

}  // namespace quaro::host::gdal
