/*
 * Gives overlay operations their input rows, their output fields and a guarded way to write a
 * result. WriteOutput creates the feature class, runs the caller's fill and deletes the dataset
 * again if that raises.
 */
#include "host/gdal/overlay_support.h"

#include "util/error.h"

namespace quaro::host::gdal {

FeatureClassPtr RequireFeatureClass(const IFeatureLayer& layer) {
  FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass)
    throw Error(errc::kObjectNotSet, kErrorSource, "The data source of layer " + layer.Name() + " is missing");
  return featureClass;
}

std::unique_ptr<ICursor> FeaturesOf(IFeatureLayer& layer, bool selectedOnly) {
  if (selectedOnly) return layer.SearchSelection();
  return RequireFeatureClass(layer)->Search();
}

// The id is held by reference and read at each call, so one notice can serve a whole loop as the
// caller's variable moves on. That variable must outlive the notice. A null log drops the
// messages.
RepairNotice NoticeFor(const std::shared_ptr<NoticeLog>& log, const std::string& layerName, const std::int64_t& oid) {
  return [log, layerName, &oid](const std::string& what) {
    if (log) log->Add("Layer " + layerName + ", feature " + std::to_string(oid) + ": polygon " + what);
  };
}

FeatureClassPtr WriteOutput(IWorkspace& output, const std::string& name, const std::vector<FieldDef>& fields,
                            const std::function<void(IFeatureClass&)>& fill) {
  FeatureClassPtr result = output.CreateFeatureClass(name, fields, "Shape");
  try {
    fill(*result);
  } catch (...) {
    // Lets go of this reference before the deletion, so that it doesn't keep the dataset open.
    result.reset();
    try {
      output.DeleteDataset({name, DatasetType::FeatureClass});
    } catch (...) {
      // The first error is the one to report.
    }
    // Outside the inner catch, so it passes on the error from fill, not one from the deletion.
    throw;
  }
  return result;
}

FieldDef OutputFieldLike(const FieldDef& source) {
  FieldDef field = source;
  field.editable = true;
  if (field.type == FieldType::Text && field.length <= 0) field.length = 254;
  return field;
}

std::vector<FieldDef> OutputBaseFields(const IFeatureClass& source) {
  FieldDef oid;
  oid.name = oid.alias = "FID";
  oid.type = FieldType::ObjectId;
  oid.editable = false;
  FieldDef shape;
  shape.name = shape.alias = "Shape";
  shape.type = FieldType::Geometry;
  // A source whose type can't be told, such as an empty layer of undeclared type, gets a polygon
  // output.
  shape.geometryType = source.ShapeType() == GeometryType::Null ? GeometryType::Polygon : source.ShapeType();
  shape.spatialReference = source.GetSpatialReference();
  return {oid, shape};
}

}  // namespace quaro::host::gdal
