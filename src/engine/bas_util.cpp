/*
 * Helpers for layers, shapefiles and dBASE field names: finding a layer, overlaying two layers
 * into the temp folder, locating a field in such an overlay, and copying features with one key
 * field. CreateShapefile builds the target and calls CopyFeatures, which calls AddFields for each
 * feature. For names over ten characters, SetFieldName makes a short form and StoredFieldName
 * looks up the name a table really holds.
 */
#include "engine/bas_util.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "errors/error_handling.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr int kCopyFlushInterval = 100;
constexpr std::size_t kDbaseNameLength = 10;

std::string StemOf(const std::string& name) { return name.substr(0, kDbaseNameLength); }

// Runs one statement of a copy; a failure shows its description and the
// copy goes on with the next statement. The error ends here, so the next
// report starts afresh.
template <class Statement>
void ResumeNext(ui::Prompts& prompts, Statement&& statement) {
  try {
    statement();
  } catch (const std::exception& error) {
    ErrorHandling::ClearFormattedFlag();
    prompts.Message(error.what(), 0);
  } catch (...) {
    ErrorHandling::ClearFormattedFlag();
    prompts.Message("Unknown error", 0);
  }
}

}  // namespace

std::string TempFolder(const std::string& workFolder) {
  return (std::filesystem::path(workFolder) / "temp").string();
}

// Searches the map's top level and the direct members of its groups. The name of a top-level group
// is not compared, and a group within a group is compared by name but not opened. The search
// doesn't stop at a hit, so of several layers with the same name the last one is returned; with no
// match the pointer is empty.
host::LayerPtr FindLayer(const std::string& name, const host::IMap& map) {
  return Propagating({"FindLayer", kBasUtilModule}, [&] {
    host::LayerPtr found;
    for (int i = 0; i < map.LayerCount(); ++i) {
      host::LayerPtr layer = map.Layer(i);
      if (auto group = host::AsGroupLayer(layer)) {
        for (int j = 0; j < group->Count(); ++j) {
          host::LayerPtr member = group->Layer(j);
          if (member->Name() == name) found = member;
        }
      } else if (layer->Name() == name) {
        found = layer;
      }
    }
    return found;
  });
}

host::FeatureLayerPtr IntersectLayers(host::IApplication& application, const host::FeatureLayerPtr& first,
                                      const host::FeatureLayerPtr& second, const std::string& outName,
                                      const std::string& workFolder, ui::Prompts& prompts,
                                      const host::Progress& progress, std::vector<std::int64_t>* overlapped) {
  // A failure is the caller's to report: taken as a missing overlay it
  // would read as "no overlap", and the run would go on without the layer.
  return Propagating({"IntersectLayers", kBasUtilModule}, [&]() -> host::FeatureLayerPtr {
    // Missing input is answered with a message and an empty layer, while an error thrown further
    // down goes on to the caller.
    if (!first || !second || !first->FeatureClass() || !second->FeatureClass()) {
      prompts.Message("Table QI failed", 0);
      return nullptr;
    }
    auto workspace = application.ShapefileWorkspaceFactory().OpenFromFile(TempFolder(workFolder));
    host::FeatureClassPtr output =
        application.Geoprocessor().Intersect(*first, *second, *workspace, outName, progress, overlapped);
    if (!output) return nullptr;
    // Only an "Area" of the first layer's: the second's fields (the units'
    // key among them) keep their values, whatever their names.
    const int areaField = output->FindField("Area");
    // The overlay cuts polygons, so an area carried over from the first layer no longer fits its
    // pieces. The first layer's fields lead the output, so a position below their count is one of
    // them.
    if (areaField >= 0 && areaField < first->FeatureClass()->FieldCount()) {
      auto cursor = output->Update();
      while (const host::Row* feature = cursor->Next()) {
        host::Row row = *feature;
        row.Set(areaField, application.Geoprocessor().Area(row.Shape()));
        cursor->UpdateRow(row);
      }
    }
    return application.CreateFeatureLayer(output);
  });
}

// Finds a field of the second table in the overlay by position, so its name there doesn't matter.
// The output is taken to hold all fields of the first, then those of the second without object id
// and shape: with 5 fields in the first and the field at 3 in the second, the result is 5 + 3 - 2
// = 6.
int OverlaidFieldPosition(const host::ITable& output, const host::ITable& first, const host::ITable& second,
                          const std::string& fieldName) {
  constexpr int kFirstAttribute = 2;  // after the object id and the shape
  const int inSecond = second.FindField(StoredFieldName(fieldName, second));
  if (inSecond < kFirstAttribute) return -1;
  const int position = first.FieldCount() + inSecond - kFirstAttribute;
  return position < output.FieldCount() ? position : -1;
}

host::FieldDef CreateFields(const std::string& name, const std::string& aliasName, host::FieldType type, int length,
                            int precision, int scale) {
  return Propagating({"CreateFields", kBasUtilModule}, [&] {
    host::FieldDef field;
    field.name = name;
    field.alias = aliasName;
    field.length = length;
    field.precision = precision;
    field.scale = scale;
    field.type = type;
    field.editable = true;
    return field;
  });
}

// Builds a short form from the first eight characters, an underscore and the number of earlier
// fields that share the first ten. If a table holds Coefficient1 and Coefficient2 in that order,
// the second becomes Coeffici_1. A long name must stand in the table in full and in the same case,
// otherwise the result is empty; a name of up to ten characters comes back unchanged.
std::string SetFieldName(const std::string& fieldName, const host::ITable& table, ui::Prompts& /*prompts*/) {
  return Reporting({"SetFieldName", kBasUtilModule}, std::string(), [&]() -> std::string {
    if (fieldName.size() <= kDbaseNameLength) return fieldName;
    const std::string stem = StemOf(fieldName);
    int count = 0;
    for (int i = 0; i < table.FieldCount(); ++i) {
      const std::string& name = table.Field(i).name;
      if (StemOf(name) != stem) continue;
      if (name == fieldName) return fieldName.substr(0, 8) + "_" + std::to_string(count);
      ++count;
    }
    return {};
  });
}

// Tries the name itself first. A name over ten characters may be stored shortened with the full
// name as its alias, so the second pass compares aliases, but only of fields whose own name fits
// dBASE.
std::string StoredFieldName(const std::string& fieldName, const host::ITable& table) {
  if (const int position = table.FindField(fieldName); position >= 0) return table.Field(position).name;
  if (fieldName.size() <= kDbaseNameLength) return {};
  for (int i = 0; i < table.FieldCount(); ++i) {
    const host::FieldDef& field = table.Field(i);
    if (field.name.size() <= kDbaseNameLength && field.alias == fieldName) return field.name;
  }
  return {};
}

host::FeatureLayerPtr CreateShapefile(host::IApplication& application, const std::string& workFolder,
                                      const std::string& fieldName, host::IFeatureClass& source,
                                      ui::Prompts& prompts) {
  return Reporting({"CreateShapefile", kBasUtilModule}, host::FeatureLayerPtr(), [&] {
    host::SpatialReference spatialReference = source.GetSpatialReference();
    auto workspace = application.ShapefileWorkspaceFactory().OpenFromFile(TempFolder(workFolder));

    int sourceField = source.FindField(fieldName);
    // FindField can match without regard to case, so the name is compared again to insist on the
    // exact spelling.
    if (sourceField < 0 || source.Field(sourceField).name != fieldName) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + fieldName);
    }
    std::vector<host::FieldDef> fields;
    host::FieldDef oid;
    oid.name = "FID";
    oid.alias = "FID";
    oid.type = host::FieldType::ObjectId;
    fields.push_back(oid);
    host::FieldDef shape;
    shape.name = "Shape";
    shape.alias = "Shape";
    shape.type = host::FieldType::Geometry;
    shape.geometryType = host::GeometryType::Polygon;
    shape.spatialReference = spatialReference;
    fields.push_back(shape);
    host::FieldDef key;
    key.length = 30;
    key.name = kAnalysisCopyField;
    key.alias = kAnalysisCopyField;
    key.type = source.Field(sourceField).type;
    key.precision = source.Field(sourceField).precision;
    key.scale = source.Field(sourceField).scale;
    key.editable = true;
    // The key has to be the third field, because AddFields writes to position 2.
    fields.push_back(key);

    host::FeatureClassPtr target = workspace->CreateFeatureClass(kTempAnalysisName, fields, "Shape");
    CopyFeatures(target.get(), &source, fieldName, prompts);
    return application.CreateFeatureLayer(target);
  });
}

void CopyFeatures(host::IFeatureClass* target, host::IFeatureClass* source, const std::string& fieldName,
                  ui::Prompts& prompts) {
  if (!target) return;
  std::unique_ptr<host::IInsertCursor> insert;
  host::Row buffer;
  ResumeNext(prompts, [&] { insert = target->Insert(true); });
  ResumeNext(prompts, [&] { buffer = target->CreateRowBuffer(); });
  if (!source) return;
  std::unique_ptr<host::ICursor> cursor;
  ResumeNext(prompts, [&] { cursor = source->Search(); });
  // Opening a cursor may have failed with just a message, which leaves its pointer empty.
  if (!cursor || !insert) return;
  int pending = 0;
  // Next is not wrapped in ResumeNext: an error while reading ends the copy and goes to the
  // caller.
  while (const host::Row* feature = cursor->Next()) {
    ResumeNext(prompts, [&] { buffer.SetShape(feature->Shape()); });
    ResumeNext(prompts, [&] { AddFields(buffer, *target, *feature, *source, fieldName); });
    ResumeNext(prompts, [&] { insert->Insert(buffer); });
    // Counts attempts, failed inserts included. With 250 features, flushes follow the 100th and
    // the 200th, and the one after the loop covers the last 50.
    if (++pending == kCopyFlushInterval) {
      ResumeNext(prompts, [&] { insert->Flush(); });
      pending = 0;
    }
  }
  ResumeNext(prompts, [&] { insert->Flush(); });
}

void AddFields(host::Row& buffer, const host::ITable& target, const host::Row& sourceFeature,
               const host::ITable& source, const std::string& fieldName) {
  Propagating({"AddFields", kBasUtilModule}, [&] {
    const host::FieldDef& field = target.Field(2);
    // A target field that can't be written is left alone without an error.
    if (field.type == host::FieldType::ObjectId || field.type == host::FieldType::Geometry || !field.editable) return;
    int sourceField = source.FindField(fieldName);
    if (sourceField < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + fieldName);
    buffer.Set(2, sourceFeature.Get(sourceField));
  });
}

}  // namespace quaro::engine
