/*
 * Presents one OGR layer as rows and fields, and turns what GDAL reports while reading into errors
 * that name the file and, where known, the record. Open and Adopt build a store, whose constructor
 * loads the field list; ToRow, FillFeature and the filter conditions all work by position in that
 * list. MatchingOids, ReadNext and ShapeType share the layer's one read position, so they begin
 * numbered passes through StartReading, and a cursor whose number is outdated returns to its
 * place. WritableLayer may replace both dataset and layer, so a layer handle taken before that
 * call must not be used after it.
 */
#include "host/gdal/ogr_store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include <cpl_error.h>

#include "host/gdal/raster/dataset_files.h"
#include "host/gdal/raster/projection_file.h"
#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/geopackage_transaction.h"
#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/shapefile_field_names.h"
#include "host/gdal/shapefile_records.h"
#include "host/query_match.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {

namespace {

// The returned handle belongs to the dataset and is good only while that stays open, so the two
// are kept together. An empty name takes the layer at index 0; a layer that isn't there raises
// instead of coming back as null.
OGRLayerH FindLayer(GDALDatasetH dataset, const std::string& layerName, const std::string& path) {
  OGRLayerH layer = layerName.empty() ? GDALDatasetGetLayer(dataset, 0)
                                      : GDALDatasetGetLayerByName(dataset, layerName.c_str());
  if (!layer)
    throw Error(errc::kHost, kErrorSource,
                layerName.empty() ? "No layer in " + path : "No layer " + layerName + " in " + path);
  return layer;
}

// The extension is compared with its dot and without regard to case: "roads.SHP" has the extension
// ".shp".
bool HasExtension(const std::string& path, std::string_view extension) {
  return SameTextIgnoringCase(std::filesystem::path(path).extension().string(), extension);
}

GeometryType ContractType(OGRwkbGeometryType type) {
  // Flattening drops the Z and M variants, so wkbPolygon25D is handled as wkbPolygon. Single and
  // multi-part polygons share one contract type, as do lines, while Point and Multipoint stay
  // apart.
  switch (wkbFlatten(type)) {
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
      return GeometryType::Polygon;
    case wkbPoint:
      return GeometryType::Point;
    case wkbMultiPoint:
      return GeometryType::Multipoint;
    case wkbLineString:
    case wkbMultiLineString:
      return GeometryType::Polyline;
    default:
      return GeometryType::Null;
  }
}

}  // namespace

std::shared_ptr<OgrStore> OgrStore::Open(const std::string& path, const std::string& layerName, bool update) {
  GdalDatasetPtr dataset;
  try {
    dataset = OpenVectorDataset(path, update);
  } catch (const Error&) {
    // GDAL refuses an index cut short without naming the record.
    if (HasExtension(path, ".shp")) CheckShapefileRecords(std::filesystem::path(path).replace_extension());
    throw;
  }
  OGRLayerH layer = FindLayer(dataset.get(), layerName, path);
  auto store = std::make_shared<OgrStore>(ConstructionKey{}, std::move(dataset), layer, path, layerName, update);
  // Needs the finished store: the constructor sets isShapefile_ and hasGeometry_, which the check
  // looks at first.
  store->CheckProjectionFile();
  return store;
}

std::shared_ptr<OgrStore> OgrStore::Adopt(SharedGdalDataset dataset, OGRLayerH layer, const std::string& path,
                                          const std::string& layerName) {
  auto store = std::make_shared<OgrStore>(ConstructionKey{}, std::move(dataset), layer, path, layerName, true);
  store->recordsChecked_ = true;  // made by us, and written by us only
  store->nameGiven_ = !layerName.empty();
  return store;
}

OgrStore::OgrStore(ConstructionKey, SharedGdalDataset dataset, OGRLayerH layer, std::string path,
                   std::string layerName, bool update)
    : dataset_(std::move(dataset)), layer_(layer), path_(std::move(path)), layerName_(std::move(layerName)),
      update_(update) {
  GDALDriverH driver = GDALGetDatasetDriver(dataset_.get());
  // The driver decides, not the path's extension, so a folder opened as a shapefile dataset counts
  // too.
  isShapefile_ = driver && std::string(GDALGetDriverShortName(driver)) == "ESRI Shapefile";
  LoadFields();
}

bool OgrStore::SourceExists() const {
  std::error_code error;
  // The error_code overload answers false where the other one would throw, for instance for a
  // folder that can't be reached.
  return std::filesystem::exists(path_, error);
}

std::string OgrStore::Name() const { return nameGiven_ ? layerName_ : std::string(OGR_L_GetName(layer_)); }

std::vector<std::string> OgrStore::SourceFiles() const {
  return DatasetFileList(dataset_.get());
}

std::string OgrStore::WorkspacePath() const {
  // Made absolute first, since the parent of a bare "roads.shp" would be an empty path instead of
  // the current folder.
  return std::filesystem::absolute(std::filesystem::path(path_)).parent_path().string();
}

// Builds the list anew from the layer, so it can run again after a field is added or the dataset
// is reopened. References into fields_ do not survive it.
void OgrStore::LoadFields() {
  fields_.clear();
  hasGeometry_ = OGR_L_GetGeomType(layer_) != wkbNone;
  FieldDef oid;
  const char* fidColumn = OGR_L_GetFIDColumn(layer_);
  // A layer that names no id column gets the usual name for its kind: "FID" with geometry, "OID"
  // without.
  oid.name = fidColumn && *fidColumn ? fidColumn : (hasGeometry_ ? "FID" : "OID");
  oid.alias = oid.name;
  oid.type = FieldType::ObjectId;
  oid.length = 4;
  oid.editable = false;
  fields_.push_back(oid);
  if (hasGeometry_) {
    FieldDef shape;
    shape.name = shape.alias = "Shape";
    shape.type = FieldType::Geometry;
    shape.geometryType = ShapeType();
    shape.spatialReference = GetSpatialReference();
    fields_.push_back(shape);
  }
  // 2 for a layer with geometry (id, Shape, attributes) and 1 without. OgrIndex subtracts it, so
  // position 2 of a feature class is OGR field 0.
  firstAttribute_ = static_cast<int>(fields_.size());
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer_);
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
    FieldDef field = FieldFromOgr(OGR_FD_GetFieldDefn(defn, i));
    // The layer knows nothing of aliases given through AddField; they are put back from memory at
    // each rebuild.
    if (auto alias = aliases_.find(field.name); alias != aliases_.end()) field.alias = alias->second;
    fields_.push_back(field);
  }
}

const FieldDef& OgrStore::Field(int position) const {
  if (position < 0 || position >= static_cast<int>(fields_.size()))
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return fields_[static_cast<std::size_t>(position)];
}

// An exact match anywhere wins over one that differs in case. With fields "Name" and "NAME",
// asking for "NAME" finds the second, and "name" the first.
int OgrStore::FindField(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (SameTextIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Meant for attribute positions only: the id and the shape would give a negative index.
int OgrStore::OgrIndex(int position) const { return position - firstAttribute_; }

void OgrStore::AddField(const FieldDef& field) {
  if (field.name.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A field needs a name");
  std::string stored = field.name;
  if (isShapefile_) {
    std::vector<std::string> earlier;
    for (const FieldDef& existing : fields_) {
      // The shortener is given the names as callers first asked for them where these are known,
      // and the stored names otherwise.
      auto given = givenNames_.find(existing.name);
      earlier.push_back(given != givenNames_.end() ? given->second : existing.name);
    }
    stored = ShapefileFieldName(field.name, earlier);
  }
  // Checked on the stored name, after shortening, and without regard to case, because FindField
  // falls back to that.
  if (FindField(stored) >= 0)
    throw Error(errc::kKeyExists, kErrorSource, "The table " + Name() + " already has a field " + stored);
  OgrFieldDefnPtr defn = FieldToOgr(field, stored);
  if (!defn) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Cannot add a field of this type: " + field.name);
  BeforeWrite("Cannot add a field to");
  // Clears any older message, so that an error raised below doesn't quote a failure from an
  // earlier call.
  CPLErrorReset();
  const OGRErr added = OGR_L_CreateField(WritableLayer(), defn.get(), FALSE);
  if (outer_) AfterWrite(added == OGRERR_NONE, "Cannot add a field to");
  CheckOgr(added, "Cannot add the field " + field.name);
  OGRFeatureDefnH layerDefn = OGR_L_GetLayerDefn(layer_);
  // The driver may store a different name from the one asked for, so it is read back from the last
  // field, the one just added. Both maps are keyed by it because LoadFields looks aliases up by
  // the layer's own names.
  std::string actual = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(layerDefn, OGR_FD_GetFieldCount(layerDefn) - 1));
  givenNames_[actual] = field.name;
  if (!field.alias.empty()) aliases_[actual] = field.alias;
  LoadFields();
  Sync();  // other readers of the file see the new field at once
}

// Gives the layer as it is when the dataset was opened for update; otherwise opens a second,
// writable dataset and swaps it in.
OGRLayerH OgrStore::WritableLayer() {
  CheckRecordsOnce();  // as the files were found, before rows of ours change them
  if (update_) return layer_;
  std::string name = OGR_L_GetName(layer_);
  GdalDatasetPtr dataset = OpenVectorDataset(path_, true);
  OGRLayerH layer = FindLayer(dataset.get(), name, path_);
  // Swapped only once the new dataset is open and its layer found: if either step raises, the
  // store keeps its old pair and can still be read.
  dataset_ = std::move(dataset);
  layer_ = layer;
  update_ = true;
  LoadFields();
  return layer_;
}

bool OgrStore::SupportsTransactions() const {
  return GDALDatasetTestCapability(dataset_.get(), ODsCTransactions) != 0;
}

// The row has one value for each entry in fields_, in the same order. The object id is set twice,
// as the row's own id and as the value at position 0.
Row OgrStore::ToRow(OGRFeatureH feature) const {
  Row row(static_cast<int>(fields_.size()));
  std::int64_t oid = OGR_F_GetFID(feature);
  row.SetOid(oid);
  row.Set(0, oid);
  if (hasGeometry_) row.SetShape(GeometryFromOgr(OGR_F_GetGeometryRef(feature)));
  for (int position = firstAttribute_; position < static_cast<int>(fields_.size()); ++position) {
    int index = OgrIndex(position);
    // An unset or null field keeps what a new Row holds there, so it isn't mistaken for 0 or an
    // empty text.
    if (!OGR_F_IsFieldSetAndNotNull(feature, index)) continue;
    switch (OGR_Fld_GetType(OGR_F_GetFieldDefnRef(feature, index))) {
      case OFTInteger:
      case OFTInteger64:
        row.Set(position, static_cast<std::int64_t>(OGR_F_GetFieldAsInteger64(feature, index)));
        break;
      case OFTReal:
        row.Set(position, OGR_F_GetFieldAsDouble(feature, index));
        break;
      // Other types, dates among them, are carried as the text OGR makes of them.
      default:
        row.Set(position, std::string(OGR_F_GetFieldAsString(feature, index)));
        break;
    }
  }
  return row;
}

// The object id is not written here; the caller sets it on the feature where one is needed.
void OgrStore::FillFeature(OGRFeatureH feature, const Row& row) const {
  if (hasGeometry_) {
    // Released from its owner because both calls below take the geometry over:
    // OGR_G_ForceToMultiPolygon consumes its argument, and OGR_F_SetGeometryDirectly hands the
    // result to the feature.
    OGRGeometryH shape = GeometryToOgr(row.Shape()).release();
    // A layer of multipolygons (GeoPackage) takes no plain polygon.
    if (shape && wkbFlatten(OGR_L_GetGeomType(layer_)) == wkbMultiPolygon &&
        wkbFlatten(OGR_G_GetGeometryType(shape)) == wkbPolygon)
      shape = OGR_G_ForceToMultiPolygon(shape);
    OGR_F_SetGeometryDirectly(feature, shape);
  }
  // A row with fewer values than the layer has fields leaves the remaining fields of the feature
  // untouched.
  int last = std::min(row.FieldCount(), static_cast<int>(fields_.size()));
  for (int position = firstAttribute_; position < last; ++position) {
    int index = OgrIndex(position);
    const Value& value = row.Get(position);
    const FieldDef& field = fields_[static_cast<std::size_t>(position)];
    if (IsNull(value)) {
      OGR_F_SetFieldNull(feature, index);
    } else if (field.type == FieldType::Text || field.type == FieldType::Date) {
      OGR_F_SetFieldString(feature, index, ValueToText(value).c_str());
    } else if (auto* whole = std::get_if<std::int64_t>(&value)) {
      // Whole numbers go in as 64-bit integers, since a double can't hold each one beyond 2^53
      // exactly.
      OGR_F_SetFieldInteger64(feature, index, *whole);
    } else {
      OGR_F_SetFieldDouble(feature, index, ValueToDouble(value));
    }
  }
}

// Makes one pass over the layer and keeps the rows that meet all attribute conditions and, if
// given, the spatial one. The bounding rectangle narrows the pass inside OGR; GEOS then decides
// exactly. Field names are resolved first, so an unknown one raises before anything is read.
std::vector<std::int64_t> OgrStore::MatchingOids(const QueryFilter& filter) {
  CheckRecordsOnce();
  std::vector<std::pair<int, const AttributeCondition*>> conditions;
  for (const AttributeCondition& condition : filter.attributes) {
    int position = FindField(condition.field);
    if (position < 0) throw Error(errc::kHost, kErrorSource, "No field " + condition.field + " in " + Name());
    conditions.emplace_back(position, &condition);
  }
  // Declared in this order so that they are destroyed in reverse: the prepared geometry refers to
  // the area, and both depend on the context.
  std::optional<GeosContext> geos;
  GeomPtr area;
  PreparedPtr prepared;
  if (filter.spatial) {
    if (filter.spatial->geometry.IsEmpty()) return {};
    geos.emplace();
    area = ReadForPredicate(*geos, filter.spatial->geometry);
    prepared = Prepare(*geos, *area);
    const Envelope& box = filter.spatial->geometry.GetEnvelope();
    // Only a coarse filter: a feature may meet the rectangle and still miss the area. It stays on
    // the shared layer until cleared, hence the clearing on both ways out.
    OGR_L_SetSpatialFilterRect(layer_, box.xmin, box.ymin, box.xmax, box.ymax);
  }
  // Attribute-only passes skip decoding geometries.
  struct GeometrySkip {
    OGRLayerH layer;
    explicit GeometrySkip(OGRLayerH l) : layer(l) {
      const char* ignored[] = {"OGR_GEOMETRY", nullptr};
      OGR_L_SetIgnoredFields(layer, ignored);
    }
    ~GeometrySkip() { OGR_L_SetIgnoredFields(layer, nullptr); }
  };
  std::optional<GeometrySkip> skip;
  if (!filter.spatial) skip.emplace(layer_);
  std::vector<std::int64_t> oids;
  GdalErrorTrap trap;
  StartReading();
  try {
    // OGR ends the reading at a record it can't read, or hands it over
    // without its geometry: only the error tells either from the data.
    for (std::int64_t record = 1;; ++record) {
      OgrFeaturePtr feature{OGR_L_GetNextFeature(layer_)};
      // Asked before the null test below, because a null feature can mean either the end of the
      // layer or a failed read.
      if (std::optional<std::string> failure = trap.TakeFailure()) {
        // Behind a spatial filter the count of records read is no position.
        std::optional<std::int64_t> position = filter.spatial ? std::nullopt : std::optional(record);
        // The feature gives its own FID when there is one. Without it, a shapefile's FID is taken
        // from the count, as its FIDs start at 0: record 5 gives FID 4.
        std::optional<std::int64_t> fid;
        if (feature) fid = OGR_F_GetFID(feature.get());
        else if (isShapefile_ && position) fid = record - 1;
        ThrowReadError(position, fid, *failure);
      }
      if (!feature) break;
      Row row = ToRow(feature.get());
      bool passes = std::all_of(conditions.begin(), conditions.end(), [&](const auto& condition) {
        return MatchesCondition(row.Get(condition.first), condition.second->op, condition.second->value);
      });
      if (passes && prepared) {
        // A row without a shape can't intersect anything, so GEOS isn't asked.
        if (row.Shape().IsEmpty()) continue;
        GeomPtr shape = ReadForPredicate(*geos, row.Shape());
        char result = GEOSPreparedIntersects_r(geos->Handle(), prepared.get(), shape.get());
        // GEOS answers 1 for true, 0 for false and 2 for an error, which must not pass for a "no".
        if (result == 2) throw Error(errc::kHost, kErrorSource, "Spatial test failed: " + geos->TakeError());
        passes = result == 1;
      }
      if (passes) oids.push_back(row.Oid());
    }
  } catch (...) {
    // Left in place, the filter would hide features from the next pass by any other user of this
    // store.
    OGR_L_SetSpatialFilter(layer_, nullptr);
    throw;
  }
  OGR_L_SetSpatialFilter(layer_, nullptr);
  return oids;
}

// Numbers start at 1, which leaves 0 free for a cursor that has not begun.
std::uint64_t OgrStore::StartReading() {
  OGR_L_ResetReading(layer_);
  return ++readings_;
}

OgrFeaturePtr OgrStore::ReadNext(std::uint64_t& reading, std::int64_t read) {
  if (reading == 0) CheckRecordsOnce();
  // True on a cursor's first call, and when another pass has moved the layer's read position since
  // its last one.
  if (reading != readings_ || reading == 0) {
    reading = StartReading();
    // The index counts from 0, so with 3 records read it makes the fourth the next one. If the
    // layer refuses, those 3 are read again and dropped.
    if (read > 0 && OGR_L_SetNextByIndex(layer_, read) != OGRERR_NONE) {
      for (std::int64_t skipped = 0; skipped < read; ++skipped) OgrFeaturePtr{OGR_L_GetNextFeature(layer_)};
    }
  }
  GdalErrorTrap trap;
  OgrFeaturePtr feature{OGR_L_GetNextFeature(layer_)};
  if (std::optional<std::string> failure = trap.TakeFailure()) {
    const std::int64_t record = read + 1;
    std::optional<std::int64_t> fid;
    if (feature) fid = OGR_F_GetFID(feature.get());
    else if (isShapefile_) fid = record - 1;
    ThrowReadError(record, fid, *failure);
  }
  return feature;
}

OgrFeaturePtr OgrStore::Fetch(std::int64_t oid) {
  CheckRecordsOnce();
  GdalErrorTrap trap;
  OgrFeaturePtr feature(OGR_L_GetFeature(layer_, oid));
  std::optional<std::string> failure = trap.TakeFailure();
  // Without a feature the id is not (or no longer) in the layer, whatever
  // GDAL says about it; a feature that comes with an error was read in part.
  if (feature && failure) {
    // A shapefile's FIDs count from 0 and its records from 1, so FID 4 is reported as record 5.
    // Other formats have no such link, and only the FID is named.
    ThrowReadError(isShapefile_ ? std::optional<std::int64_t>(oid + 1) : std::nullopt, oid, *failure);
  }
  return feature;
}

std::int64_t OgrStore::FeatureCount() {
  CheckRecordsOnce();
  GdalErrorTrap trap;
  // TRUE lets GDAL scan the layer when it has no count at hand; that scan can fail, hence the
  // trap.
  const GIntBig count = OGR_L_GetFeatureCount(layer_, TRUE);
  if (std::optional<std::string> failure = trap.TakeFailure()) ThrowReadError(std::nullopt, std::nullopt, *failure);
  return count;
}

// In a folder of shapefiles the layer's name picks the files; otherwise "roads.shp" gives "roads".
// A .dbf opened by itself has no .shp or .shx to compare, which CheckRecordsOnce takes as a reason
// to look at the table alone.
std::optional<std::filesystem::path> OgrStore::ShapefileBase() const {
  std::filesystem::path source(path_);
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) return source / Name();
  if (HasExtension(path_, ".dbf")) return std::nullopt;
  return source.replace_extension();
}

void OgrStore::CheckRecordsOnce() {
  if (recordsChecked_) return;
  if (isShapefile_) {
    if (std::optional<std::filesystem::path> base = ShapefileBase())
      CheckShapefileRecords(*base);
    else
      CheckDbaseRecords(path_);
  }
  // Reached only when the checks above did not raise, so files that disagree are refused again at
  // the next call.
  recordsChecked_ = true;
}

void OgrStore::CheckProjectionFile() const {
  // A coordinate system that GDAL did read settles the matter; the .prj is looked for only when
  // there is none.
  if (!isShapefile_ || !hasGeometry_ || OGR_L_GetSpatialRef(layer_)) return;
  if (std::optional<std::filesystem::path> base = ShapefileBase())
    if (std::optional<std::filesystem::path> prj = ShapefileProjectionFile(*base)) RefuseProjectionFile(*prj);
}

void OgrStore::ThrowReadError(std::optional<std::int64_t> record, std::optional<std::int64_t> fid,
                              const std::string& message) const {
  // With record 5, FID 4 and no layer name the text reads "Cannot read roads.shp: record 5 (FID
  // 4): ..."; with the FID alone, "Cannot read roads.shp: FID 4: ...".
  std::string text = "Cannot read " + path_ + (layerName_.empty() ? "" : ":" + layerName_);
  if (record) text += ": record " + std::to_string(*record);
  if (fid) text += record ? " (FID " + std::to_string(*fid) + ")" : ": FID " + std::to_string(*fid);
  throw Error(errc::kHost, kErrorSource, text + ": " + message);
}

// A layer that declares no particular type is judged by its first feature; with no feature, or one
// without geometry, the answer is Null.
GeometryType OgrStore::ShapeType() const {
  OGRwkbGeometryType type = OGR_L_GetGeomType(layer_);
  if (type == wkbNone) return GeometryType::Null;
  if (wkbFlatten(type) != wkbUnknown) return ContractType(type);
  auto& self = const_cast<OgrStore&>(*this);  // a pass of its own: others go back to their place
  self.StartReading();
  OgrFeaturePtr first(OGR_L_GetNextFeature(layer_));
  // Rewinds after the peek. Each StartReading also changes the pass number, which is how a cursor
  // under way notices that its place is lost.
  self.StartReading();
  OGRGeometryH geometry = first ? OGR_F_GetGeometryRef(first.get()) : nullptr;
  return geometry ? ContractType(OGR_G_GetGeometryType(geometry)) : GeometryType::Null;
}

SpatialReference OgrStore::GetSpatialReference() const { return SpatialReferenceFromOgr(OGR_L_GetSpatialRef(layer_)); }

Envelope OgrStore::Extent() const {
  OGREnvelope extent;
  // TRUE lets GDAL scan the features for the extent. A layer without geometry, or one that yields
  // no extent, gives a default Envelope.
  if (!hasGeometry_ || OGR_L_GetExtent(layer_, &extent, TRUE) != OGRERR_NONE) return {};
  return Envelope{extent.MinX, extent.MinY, extent.MaxX, extent.MaxY};
}

void OgrStore::Sync() {
  if (!update_) return;
  BeforeWrite("Cannot write");
  const OGRErr synced = OGR_L_SyncToDisk(layer_);
  AfterWrite(synced == OGRERR_NONE || !outer_, "Cannot write");
}

// Does nothing unless the store takes part in an outer transaction. Callers run it before they
// touch the layer.
void OgrStore::BeforeWrite(const char* doing) const {
  if (outer_) outer_->EnsureOpen(doing + std::string(" ") + Name());
}

// Returns only on success. After a failure the outer transaction, if there is one, is told first;
// ThrowGdalError never returns, so the failure can't go unnoticed.
void OgrStore::AfterWrite(bool succeeded, const char* doing) const {
  if (succeeded) return;
  const std::string context = doing + std::string(" ") + Name();
  if (outer_) outer_->Check(false, context);
  ThrowGdalError(context);
}

}  // namespace quaro::host::gdal
