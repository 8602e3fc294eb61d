/*
 * Answers a run's calls for raster analysis and geoprocessing from what the test set beforehand,
 * computing no areas from cells. DistinctKeys feeds both the zone raster and the dissolve, so
 * zones and output features follow the same key order when given the same features and selection.
 * TabulateArea reads the attribute table that FeaturesToRaster attached, so the zone raster has to
 * be made first. Error reports are caught separately, by a dialog installed for the life of a
 * RecordedReports object.
 */
#include "engine_fakes.h"

#include <fstream>

#include <set>

#include "util/error.h"

namespace quaro::test {

namespace {

// Throws instead of handing back an empty result, so a run that strays into such a call fails
// visibly. Being noreturn, it also lets the functions below end without a return value.
[[noreturn]] void NotSupported(const char* what) {
  throw Error(errc::kHost, kErrorSource, std::string(what) + " is not part of this fake");
}

// Keys of the features taking part, as text, in ascending order of value.
std::vector<host::Value> DistinctKeys(host::IFeatureClass& features, const std::string& field, bool selectedOnly,
                                      const std::vector<std::int64_t>& selection) {
  const int position = features.FindField(field);
  if (position < 0) throw Error(errc::kHost, kErrorSource, "no field " + field);
  std::set<std::int64_t> chosen(selection.begin(), selection.end());
  std::vector<host::Value> keys;
  for (auto cursor = features.Search(); const host::Row* row = cursor->Next();) {
    // With selectedOnly set and nothing selected, every row is skipped and the key list comes back
    // empty.
    if (selectedOnly && !chosen.count(row->Oid())) continue;
    const host::Value& key = row->Get(position);
    bool seen = false;
    // A linear search needs no more than equality between values; the lists in these tests are a
    // handful of keys long.
    for (const host::Value& known : keys) seen = seen || known == key;
    if (!seen) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

// Drops the dialog and flag an earlier test may have left, then installs a factory whose dialogs
// write into reports_. The factory captures this object's address, so the object must stay where
// it is while installed.
RecordedReports::RecordedReports() {
  ErrorHandling::ReleaseDialog();
  ErrorHandling::ClearFormattedFlag();
  ErrorHandling::Install([this] { return std::make_unique<RecordingDialog>(&reports_); }, nullptr);
}

// The dialog goes first because it holds a pointer to reports_, which is still alive here; then
// the factory that captured this object is taken out.
RecordedReports::~RecordedReports() {
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install(nullptr, nullptr);
}

host::RasterPtr FakeRasterAnalysis::FeaturesToRaster(const host::FeatureDescription& features, const std::string&,
                                                     const std::string& name, const host::Progress&) {
  // The extent comes from the environment, so SetEnvironment has to be called before this. No
  // cells are filled in: the later steps work from the attribute table alone.
  auto raster = std::make_shared<host::MemoryRaster>(name, 10, 10, environment_.extent);
  const int position = features.featureClass->FindField(features.valueField);
  const bool text = features.featureClass->Field(position).type == host::FieldType::Text;
  std::vector<host::FieldSpec> fields{{"Value", host::FieldType::Integer}, {"Count", host::FieldType::Integer}};
  if (text) fields.push_back({features.valueField, host::FieldType::Text});
  auto attributes = host::MakeTable(name + "_vat", fields);
  std::int64_t value = 0;
  for (const host::Value& key :
       DistinctKeys(*features.featureClass, features.valueField, features.selectedOnly, features.selection)) {
    ++value;
    // Text keys can't be cell values, so they are numbered from 1 and kept in a third column: "a"
    // and "b" give (1, 1, "a") and (2, 1, "b"). Integer keys serve as the value themselves: 7
    // gives (7, 1).
    if (text) {
      attributes->AddRow({value, std::int64_t{1}, key});
    } else {
      attributes->AddRow({key, std::int64_t{1}});
    }
  }
  raster->SetAttributeTable(attributes);
  return raster;
}

host::TablePtr FakeRasterAnalysis::TabulateArea(host::IRaster& zones, const std::string&, host::IRaster&,
                                                const host::Progress&) {
  // Lets a test prove that a run stopped before it reached the tabulation.
  ++tabulations;
  host::TablePtr attributes = zones.AttributeTable();
  // The columns are the union of the classes over all keys. With areas {"1": {21: 100}, "2": {11:
  // 50}} the table has VALUE_11 and VALUE_21, and zone 1 reads 0 and 100.
  std::set<int> classes;
  for (const auto& [key, byClass] : areas) {
    for (const auto& [value, area] : byClass) classes.insert(value);
  }
  std::vector<host::FieldSpec> fields{{"Value", host::FieldType::Integer}};
  for (int value : classes) fields.push_back({"VALUE_" + std::to_string(value), host::FieldType::Double});
  auto table = host::MakeTable("tabulated", fields);
  // The row id, Value and Count make three fields; a fourth is the text key that FeaturesToRaster
  // added. Without it the key is Value itself, at position 1.
  const int keyField = attributes->FieldCount() > 3 ? 3 : 1;
  // One row per zone, so row ids follow the zone raster's; zones without
  // areas are taken out afterwards.
  std::set<std::int64_t> empty;
  for (auto cursor = attributes->Search(); const host::Row* zone = cursor->Next();) {
    auto found = areas.find(host::ValueToText(zone->Get(keyField)));
    std::vector<host::Value> row{zone->Get(1)};
    for (int value : classes) {
      double area = 0;
      if (found != areas.end() && found->second.count(value)) area = found->second.at(value);
      row.push_back(area);
    }
    std::int64_t oid = table->AddRow(row);
    // Only a key without an entry in areas counts as empty. An entry whose areas are all 0 keeps
    // its row.
    if (found == areas.end()) empty.insert(oid);
  }
  for (auto cursor = table->Update(); const host::Row* row = cursor->Next();) {
    if (empty.count(row->Oid())) cursor->DeleteRow();
  }
  const bool any = table->RowCount() > 0;
  // Null stands for no overlap at all between the units and the grid.
  return any ? table : nullptr;
}

std::vector<std::int64_t> FakeRasterAnalysis::FeaturesTouchingNoData(host::IFeatureClass& features,
                                                                     host::IRaster& classes,
                                                                     const host::Progress& progress) {
  // Unset and empty differ: unset falls back on the interface's own answer, while an empty set
  // means the host looked and found no unit.
  if (!keysTouchingNoData) return IRasterAnalysis::FeaturesTouchingNoData(features, classes, progress);
  std::vector<std::int64_t> oids;
  for (auto cursor = features.Search(); const host::Row* row = cursor->Next();)
    if (keysTouchingNoData->count(host::ValueToText(row->Get(2)))) oids.push_back(row->Oid());
  return oids;
}

host::RasterPtr FakeRasterAnalysis::IsNull(host::IRaster& input, const host::Progress&) {
  return std::make_shared<host::MemoryRaster>("isnull", input.Columns(), input.Rows(), input.Extent());
}

// Ignores the raster it is given; the outlines are those the test put into noDataPolygons.
host::FeatureClassPtr FakeRasterAnalysis::RasterToPolygons(host::IRaster&, const std::string&, const std::string& name,
                                                           const host::Progress&) {
  auto layer = host::MakePolygonLayer(name, {{"GRIDCODE", host::FieldType::Integer}});
  for (const host::Geometry& polygon : noDataPolygons) layer->AddFeature(polygon, {std::int64_t{1}});
  return layer->MemoryClass();
}

host::FeatureClassPtr FakeGeoprocessor::Dissolve(host::IFeatureLayer& layer, const std::string& field,
                                                 bool selectedOnly, host::IWorkspace& output, const std::string& name,
                                                 const host::Progress&) {
  // Written where the driver asks, as the real dissolve does: the driver
  // moves the result into place from there.
  host::FeatureClassPtr source = layer.FeatureClass();
  // Copying the whole definition keeps the key's name, type and width in the output.
  host::FieldDef key = source->Field(source->FindField(field));
  host::FieldDef oid;
  oid.name = "FID";
  oid.type = host::FieldType::ObjectId;
  host::FieldDef shape;
  shape.name = "Shape";
  shape.type = host::FieldType::Geometry;
  shape.geometryType = host::GeometryType::Polygon;
  // This order puts the key at position 2, where the row filling below and FeaturesTouchingNoData
  // expect it.
  host::FeatureClassPtr result = output.CreateFeatureClass(name, {oid, shape, key}, "Shape");
  auto insert = result->Insert(false);
  host::Row row = result->CreateRowBuffer();
  double x = 0;
  for (const host::Value& value : DistinctKeys(*source, field, selectedOnly, layer.SelectedOids())) {
    // Rectangles are placed by rank, not by source shape: the first key spans x 0 to 10, the
    // second 20 to 30. With only keys 1 and 3 selected, key 3 therefore lies at 20 to 30.
    row.SetShape(host::MakeRectangle(x, 0, x + 10, 10));
    row.Set(2, value);
    insert->Insert(row);
    x += 20;
  }
  insert->Flush();
  return result;
}

void FakeGeoprocessor::SaveLayerFile(const host::IFeatureLayer&, const std::string& path,
                                     const std::string& dataSourcePath) {
  layerFiles.push_back({path, dataSourcePath});
  // A real file is needed because a test looks for it in the output folder after the run.
  std::ofstream(path) << "layer file\n";
}

host::FeatureClassPtr FakeGeoprocessor::Intersect(host::IFeatureLayer&, host::IFeatureLayer&, host::IWorkspace&,
                                                  const std::string&, const host::Progress&, std::vector<std::int64_t>*) {
  NotSupported("Intersect");
}

host::FeatureClassPtr FakeGeoprocessor::Join(host::IFeatureLayer&, const std::string&, host::TablePtr,
                                             const std::string&) {
  NotSupported("Join");
}

}  // namespace quaro::test
