#pragma once

// One OGR layer as the contract sees it: fields by position (object id,
// then "Shape" for a layer with geometry, then the attributes), rows made
// from features and back, filters evaluated exactly. Shared by a table and
// its cursors, so that a cursor outlives nothing it reads.

#include <cstdint>
#include <map>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/ogr_handles.h"
#include "host/query.h"
#include "host/table.h"

namespace quaro::host::gdal {

using SharedGdalDataset = std::shared_ptr<std::remove_pointer_t<GDALDatasetH>>;

class OgrStore {
 public:
  // layerName empty: the dataset's first layer.
  static std::shared_ptr<OgrStore> Open(const std::string& path, const std::string& layerName, bool update);
  // Takes over a dataset just created (opened for writing); layerName
  // names the layer in a container of several (GeoPackage), whose layers'
  // stores may share the dataset.
  static std::shared_ptr<OgrStore> Adopt(SharedGdalDataset dataset, OGRLayerH layer, const std::string& path,
                                         const std::string& layerName = "");

  DataSource Source() const { return {path_, layerName_}; }
  bool SourceExists() const;
  std::string Name() const;
  std::string WorkspacePath() const;
  // The dataset's files as GDAL lists them.
  std::vector<std::string> SourceFiles() const;
  bool HasGeometry() const { return hasGeometry_; }
  bool IsShapefile() const { return isShapefile_; }
  // Opened for writing (made by the run, or written to since it was opened).
  bool IsWritable() const { return update_; }

  const std::vector<FieldDef>& Fields() const { return fields_; }
  const FieldDef& Field(int position) const;
  int FindField(std::string_view name) const;
  // Long names are shortened for a shapefile (see shapefile_field_names.h);
  // the alias is kept in memory for this table.
  void AddField(const FieldDef& field);

  OGRLayerH Layer() const { return layer_; }
  // The layer opened for writing (reopens the dataset in update mode once).
  OGRLayerH WritableLayer();
  bool SupportsTransactions() const;
  // Set while the dataset's owner holds a transaction of its own open:
  // writers then add to it instead of committing their own.
  void SetInOuterTransaction(bool held) { inOuterTransaction_ = held; }
  bool InOuterTransaction() const { return inOuterTransaction_; }
  GDALDatasetH Dataset() const { return dataset_.get(); }

  Row ToRow(OGRFeatureH feature) const;
  // Writes positions 1.. of the row (shape and attributes) into the feature.
  void FillFeature(OGRFeatureH feature, const Row& row) const;
  // Object ids of the rows that pass the filter, in the layer's order.
  // Raises quaro::Error naming the file and the record when GDAL reports
  // an error while reading, or (first read of a shapefile) when its files
  // disagree on its records.
  std::vector<std::int64_t> MatchingOids(const QueryFilter& filter);
  // nullptr when there is no feature with this id; raises as above for a
  // feature GDAL could read only in part.
  OgrFeaturePtr Fetch(std::int64_t oid);
  // The feature after the `read` records read so far in the layer's
  // order (nullptr after the last), for a cursor that walks the whole
  // layer in one pass; raises as MatchingOids does. `reading` names the
  // cursor's pass: another pass over the layer meanwhile makes it go back
  // to its place first.
  OgrFeaturePtr ReadNext(std::uint64_t& reading, std::int64_t read);
  // The number of features, once the files are known to agree on it.
  std::int64_t FeatureCount();

  GeometryType ShapeType() const;
  SpatialReference GetSpatialReference() const;
  Envelope Extent() const;
  void Sync();

 private:
  // Only Open and Adopt make stores; the key lets them use make_shared.
  struct ConstructionKey {};

 public:
  OgrStore(ConstructionKey, SharedGdalDataset dataset, OGRLayerH layer, std::string path, std::string layerName,
           bool update);

 private:
  void LoadFields();
  int OgrIndex(int position) const;
  // Compares a shapefile's .shp, .shx and .dbf before the first read and
  // the first write; passes once, raises every time until then.
  void CheckRecordsOnce();
  // A shapefile's .prj that GDAL could not read stops the opening.
  void CheckProjectionFile() const;
  // A shapefile's path without its extension; nothing for a table alone.
  std::optional<std::filesystem::path> ShapefileBase() const;
  // Starts a pass over the layer's features; the other passes lose their place.
  std::uint64_t StartReading();
  // "Cannot read FILE[:LAYER]: record N (FID F): GDAL's message".
  [[noreturn]] void ThrowReadError(std::optional<std::int64_t> record, std::optional<std::int64_t> fid,
                                   const std::string& message) const;

  SharedGdalDataset dataset_;
  OGRLayerH layer_;
  std::string path_;
  std::string layerName_;
  bool update_;
  bool hasGeometry_ = false;
  bool isShapefile_ = false;
  bool recordsChecked_ = false;
  bool inOuterTransaction_ = false;
  std::uint64_t readings_ = 0;  // passes begun over the layer's features
  int firstAttribute_ = 1;
  std::vector<FieldDef> fields_;
  std::map<std::string, std::string> aliases_;   // stored name -> alias
  std::map<std::string, std::string> givenNames_;  // stored name -> name as given
};

// The contract's field type and OGR's, both ways.
FieldDef FieldFromOgr(OGRFieldDefnH field);
OgrFieldDefnPtr FieldToOgr(const FieldDef& field, const std::string& storedName);

// The contract's coordinate system from OGR's.
SpatialReference SpatialReferenceFromOgr(OGRSpatialReferenceH srs);
// nullptr for an unknown system.
OgrSrsPtr SpatialReferenceToOgr(const SpatialReference& reference);

}  // namespace quaro::host::gdal
