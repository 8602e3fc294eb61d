/*
 * Picks out the layers and fields that drop-down lists may offer. CheckLayers fills a layer list
 * from GetLayerIndex, which tests the map's layers by kind and, for feature layers, through
 * GetFThemes; LoadFldsCombobox fills a field list from a layer's name. Layers and fields are
 * filtered by separate tests, so a change to what a mode means has to be considered in both.
 */
#include "setup/layer_lists.h"

#include "engine/bas_util.h"
#include "errors/trap.h"
#include "util/error.h"

namespace quaro::setup {

namespace {

using host::FieldType;

bool LayerFieldQualifies(FieldType type, std::int16_t mode) {
  switch (mode) {
    case 1:
      return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::Single ||
             type == FieldType::Double;
    case 2:
      return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::Double ||
             type == FieldType::Text;
    // Mode 0 doesn't get here from GetFThemes, which accepts the layer before looking at its
    // fields; an unknown mode lists no feature layer.
    default:
      return false;
  }
}

bool ListedFieldQualifies(FieldType type, std::int16_t mode) {
  switch (mode) {
    case 0:
      return true;
    case 1:
      return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::Single ||
             type == FieldType::Double;
    case 2:
      return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::Text;
    // Unlike the layer test, an unknown mode isn't refused here: it offers the text fields.
    default:
      return type == FieldType::Text;
  }
}

bool Qualifies(const host::ILayer& layer, const std::string& layerKind, std::int16_t mode) {
  // The mode plays no part for rasters, and a raster that is not valid is left out.
  if (layerKind == kRasterLayerKind) return layer.Kind() == host::LayerKind::Raster && layer.Valid();
  auto* feature = dynamic_cast<const host::IFeatureLayer*>(&layer);
  return feature && feature->Valid() && GetFThemes(*feature, mode);
}

}  // namespace

std::vector<LayerEntry> GetLayerIndex(const std::string& layerKind, const host::IMap& map, std::int16_t mode) {
  return Reporting({"GetLayerIndex", kModelUtilModule}, std::vector<LayerEntry>{}, [&] {
    std::vector<LayerEntry> entries;
    if (layerKind != kRasterLayerKind && layerKind != kFeatureLayerKind) return entries;
    for (int position = 0; position < map.LayerCount(); ++position) {
      host::LayerPtr layer = map.Layer(position);
      // The position stored is the one in the map, not in the result: if layers 1 and 3 qualify,
      // the entries carry 1 and 3.
      if (layer && Qualifies(*layer, layerKind, mode)) entries.push_back({layer->Name(), position});
    }
    return entries;
  });
}

bool GetFThemes(const host::IFeatureLayer& layer, std::int16_t mode) {
  return Reporting({"GetFThemes", kModelUtilModule}, false, [&] {
    host::FeatureClassPtr featureClass = layer.FeatureClass();
    if (!featureClass) return false;
    if (featureClass->ShapeType() != host::GeometryType::Polygon) return false;
    if (mode == 0) return true;
    for (int i = 0; i < featureClass->FieldCount(); ++i) {
      if (LayerFieldQualifies(featureClass->Field(i).type, mode)) return true;
    }
    return false;
  });
}

void CheckLayers(ui::IListControl& list, const std::string& layerKind, const host::IMap& map, std::int16_t mode,
                 const RunButtonSwitch& runButton) {
  Reporting({"CheckLayers", kModelUtilModule}, [&] {
    list.Clear();
    if (map.LayerCount() == 0) {
      // Tested first because calling an empty std::function throws.
      if (runButton) runButton(false);
      return;
    }
    for (const LayerEntry& entry : GetLayerIndex(layerKind, map, mode)) {
      list.AddItem(entry.name, entry.position);
      // Within the loop, so that position 0 is selected only once an item exists.
      list.SetSelectedIndex(0);
    }
    if (runButton) runButton(true);
  });
}

void LoadFldsCombobox(ui::IListControl& list, const std::string& layerName, const host::IMap& map,
                      std::int16_t mode) {
  Reporting({"LoadFldsCombobox", kModelUtilModule}, [&] {
    list.Clear();
    // An empty name is what a layer list without a choice yields; it leaves the field list empty
    // rather than raising an error.
    if (layerName.empty()) return;
    auto layer = host::AsFeatureLayer(engine::FindLayer(layerName, map));
    if (!layer) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    host::FeatureClassPtr featureClass = layer->FeatureClass();
    if (!featureClass) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    for (int i = 0; i < featureClass->FieldCount(); ++i) {
      const host::FieldDef& field = featureClass->Field(i);
      if (ListedFieldQualifies(field.type, mode)) list.AddItem(field.name);
    }
  });
}

}  // namespace quaro::setup
