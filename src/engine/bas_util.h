#pragma once

// Layer, shapefile and field helpers that the dialogs and the run share.
// Every temporary dataset lives in the work folder's "temp" subfolder.

#include <cstdint>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/layer.h"
#include "host/map.h"
#include "host/progress.h"
#include "host/table.h"
#include "host/types.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kBasUtilModule = "basUtil";
inline constexpr const char* kTempAnalysisName = "tempAnalysis";
inline constexpr const char* kAnalysisCopyField = "analyfld";

// The work folder's "temp" subfolder.
std::string TempFolder(const std::string& workFolder);

// The last layer in map order (members of top-level groups included, one
// level deep) whose name equals `name` exactly; nullptr when none does.
host::LayerPtr FindLayer(const std::string& name, const host::IMap& map);

// Overlays first (all features) with second (its selection when it has
// one) into a shapefile `outName` in the temp folder; where polygons of
// first overlap, the later one takes the overlap, and the object ids of
// those that lost area go to `overlapped` when it is given. An "Area" field
// that came from the first layer is filled with each polygon's area.
// nullptr on any failure.
host::FeatureLayerPtr IntersectLayers(host::IApplication& application, const host::FeatureLayerPtr& first,
                                      const host::FeatureLayerPtr& second, const std::string& outName,
                                      const std::string& workFolder, ui::Prompts& prompts,
                                      const host::Progress& progress, std::vector<std::int64_t>* overlapped = nullptr);

// The position at which the output of IntersectLayers holds a field of its
// second layer, named as that layer names it. The output holds the object
// id, the shape, the first layer's attributes and then the second's, each in
// its own order, and renames or shortens a name that both hold; so a field
// is found by the layer it came from, never by a name the other layer may
// hold too. -1 when the second layer lacks the field.
int OverlaidFieldPosition(const host::ITable& output, const host::ITable& first, const host::ITable& second,
                          const std::string& fieldName);

host::FieldDef CreateFields(const std::string& name, const std::string& aliasName, host::FieldType type, int length,
                            int precision, int scale);

// The name under which a long field name of `table` is stored in a
// shapefile: the k-th field sharing its first ten characters becomes its
// first eight, "_" and k. Empty text when the table lacks the field.
std::string SetFieldName(const std::string& fieldName, const host::ITable& table, ui::Prompts& prompts);

// The name under which `table` holds the field given as `fieldName`: the
// table's own spelling of it, or, where a dBASE table (a shapefile the run
// made) had to shorten a long name to ten characters, the shortened name,
// which keeps the given one as its alias. A GeoPackage (or any other) layer
// holds its fields under their own names. Empty text when there is none.
std::string StoredFieldName(const std::string& fieldName, const host::ITable& table);

// Copies the source's polygons and its grouping field (as "analyfld") into
// "tempAnalysis"; nullptr after a reported failure.
host::FeatureLayerPtr CreateShapefile(host::IApplication& application, const std::string& workFolder,
                                      const std::string& fieldName, host::IFeatureClass& source,
                                      ui::Prompts& prompts);

// Inserts every source feature into target, flushing every 100 inserts. A
// failing step shows its description and the copy goes on.
void CopyFeatures(host::IFeatureClass* target, host::IFeatureClass* source, const std::string& fieldName,
                  ui::Prompts& prompts);

// Copies the grouping value into position 2 of the buffer.
void AddFields(host::Row& buffer, const host::ITable& target, const host::Row& sourceFeature,
               const host::ITable& source, const std::string& fieldName);

}  // namespace quaro::engine
