#pragma once

// Geoprocessing the engine asks of the host: dissolve, intersect, polygon
// area, attribute joins and layer files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/layer.h"
#include "host/progress.h"
#include "host/workspace.h"

namespace quaro::host {

// Fields a dissolve writes after the key, with each unit's values, so that
// the output is written once.
struct DissolveFields {
  std::vector<FieldDef> fields;
  // Sets the fields (positions 3 on) of the unit with this key. It may be
  // called again for a key once the units are written, from several
  // threads at once: it only reads.
  std::function<void(const Value& key, Row& row)> fill;
  // Told the object id under which the unit with this key was written.
  std::function<void(const Value& key, std::int64_t oid)> written;
  // The name the output gives the key field (the units' own name for it,
  // where the layer dissolved holds it under another); empty: the field's.
  // A host that fills the fields afterwards keeps the field's name.
  std::string keyName;
};

class IGeoprocessor {
 public:
  virtual ~IGeoprocessor() = default;

  // One feature per distinct value of `field`, merging the layer's
  // polygons (only the selected ones when selectedOnly). The output carries
  // the object id, "Shape" and the field under its own name, in ascending
  // order of the field's values.
  virtual FeatureClassPtr Dissolve(IFeatureLayer& layer, const std::string& field, bool selectedOnly,
                                   IWorkspace& output, const std::string& name, const Progress& progress) = 0;

  // Dissolve, with the extra fields written beside the key. A host that
  // can't write them in the same pass adds them and fills them afterwards.
  virtual FeatureClassPtr DissolveWithFields(IFeatureLayer& layer, const std::string& field, bool selectedOnly,
                                             IWorkspace& output, const std::string& name,
                                             const DissolveFields& extra, const Progress& progress) {
    FeatureClassPtr result = Dissolve(layer, field, selectedOnly, output, name, progress);
    if (!result) return result;
    for (const FieldDef& added : extra.fields) result->AddField(added);
    for (auto cursor = result->Update(); const Row* feature = cursor->Next();) {
      Row row = *feature;
      if (extra.fill) extra.fill(row.Get(2), row);
      cursor->UpdateRow(row);
      if (extra.written) extra.written(row.Get(2), row.Oid());
    }
    return result;
  }

  // The pieces where input and overlay polygons meet, with the attributes of
  // both: the object id, the shape, the input's attributes in their order,
  // then the overlay's; a name of the overlay that clashes with one of the
  // input gets a "_1" form. Callers find a field by its place, never by a
  // name the other layer may hold too. All input features take part; of
  // the overlay only the selected ones when it has a selection. Where input
  // polygons overlap, the later one alone takes the overlap, so that the
  // pieces of one overlay feature never overlap; `overlapped`, when given,
  // receives the object ids (ascending) of the input features that lost
  // area so.
  virtual FeatureClassPtr Intersect(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output,
                                    const std::string& name, const Progress& progress,
                                    std::vector<std::int64_t>* overlapped) = 0;

  // Area of a polygon in square map units.
  virtual double Area(const Geometry& polygon) = 0;

  // The layer's feature class joined to `table`: each feature gets the
  // attributes of the table row whose `tableKey` equals its `layerKey`.
  virtual FeatureClassPtr Join(IFeatureLayer& layer, const std::string& layerKey, TablePtr table,
                               const std::string& tableKey) = 0;

  // Stores the layer (data source and renderer) as a layer file. The file
  // names dataSourcePath as the layer's data when it is given (data that is
  // to be moved there, the layer file with it into that folder), else where
  // the data is now, relative to the layer file's folder; a style file for
  // other programs goes beside the data as it is now (a GeoPackage's layer
  // keeps its style inside the GeoPackage, its style file goes beside the
  // layer file).
  virtual void SaveLayerFile(const IFeatureLayer& layer, const std::string& path,
                             const std::string& dataSourcePath) = 0;
};

}  // namespace quaro::host
