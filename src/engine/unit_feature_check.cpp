/*
 * Decides before a run whether its layers can be measured, and tells the user through prompts what
 * stands in the way. CheckUnitFeatures gathers tallies and the first bad coordinate in one walk
 * over the unit outlines, then reports in a fixed order: bad coordinate, no features, a notice per
 * group left out, nothing measurable. CheckOverlayFeatures first looks for an empty density layer,
 * then passes what OverlayLayers finds to CheckLayerCoordinates. Both paths judge an envelope by
 * the same CoordinateFault, and a false result means a message has been shown.
 */
#include "engine/unit_feature_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/bas_util.h"
#include "host/table.h"
#include "ui/prompts.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

// Beyond any coordinate system's plausible range, in any unit.
constexpr double kCoordinateLimit = 1e10;
// Units named in the notice at most.
constexpr std::size_t kNamedUnits = 5;

constexpr const char* kCoordinatesTitle = "Coordinates";
constexpr const char* kNoFeaturesTitle = "No Features";
constexpr const char* kCorrectIt = ".\rCorrect its geometry, then run the analysis again.";

// Features that take no part for one reason: how many, and the first
// ones, to name.
struct TakingNoPart {
  std::int64_t count = 0;
  std::vector<std::int64_t> first;
  // The count goes on after the list is full: with 7 features, count ends at 7 and first holds 5
  // ids, which is how the notice knows to add its dots.
  void Add(std::int64_t oid) {
    if (static_cast<std::size_t>(count++) < kNamedUnits) first.push_back(oid);
  }
};

// What is wrong with the coordinates inside the envelope, if anything.
std::optional<std::string> CoordinateFault(const host::Envelope& box) {
  const std::pair<const char*, double> sides[] = {{"x", box.xmin}, {"x", box.xmax}, {"y", box.ymin}, {"y", box.ymax}};
  // The finite test covers the four sides before the range test starts, because a NaN compares
  // false with the limit and would pass it.
  for (const auto& [axis, value] : sides)
    if (!std::isfinite(value)) return std::string("a coordinate that is not a finite number");
  for (const auto& [axis, value] : sides)
    if (std::abs(value) > kCoordinateLimit)
      return "a coordinate beyond the range of any coordinate system (" + std::string(axis) + " = " +
             FormatDouble(value) + ")";
  return std::nullopt;
}

}  // namespace

bool CheckUnitFeatures(host::IFeatureLayer& layer, const std::string& keyField, ui::Prompts& prompts, int threads,
                       UnitFeatureFindings* findings) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return true;
  const int key = featureClass->FindField(keyField);
  // Only the few units a message names are read for their key.
  auto unitName = [&](std::int64_t oid) {
    // Falls back to the object id when the layer lacks the key field or the key reads as empty
    // text, so a message has a name to show either way.
    const std::string text = key >= 0 ? host::ValueToText(featureClass->GetRow(oid).Get(key)) : std::string();
    return text.empty() ? "FID " + std::to_string(oid) : text;
  };

  std::vector<std::int64_t> selection;
  const bool selectedOnly = layer.SelectionCount() > 0;
  if (selectedOnly) {
    selection = layer.SelectedOids();
    std::sort(selection.begin(), selection.end());
  }
  std::int64_t features = 0;
  std::int64_t measured = 0;  // with a shape, an area and a key
  TakingNoPart unshaped, flat, keyless;
  std::optional<std::pair<std::int64_t, std::string>> fault;  // the first unit with a bad coordinate
  featureClass->VisitOutlines(selectedOnly ? &selection : nullptr, threads, key, [&](const host::FeatureOutline& unit) {
    // The visit is not broken off at a fault; later units just fall through. The tallies are plain
    // variables without a lock, so this must be called for one unit at a time, however many
    // threads read.
    if (fault) return;
    ++features;
    if (!unit.hasShape) {
      unshaped.Add(unit.oid);
      return;
    }
    if (std::optional<std::string> found = CoordinateFault(unit.envelope)) fault.emplace(unit.oid, *found);
    // A unit can lack both area and key and is then counted in both groups, so measured can't be
    // had by subtracting the groups from features.
    if (!unit.hasArea) flat.Add(unit.oid);
    if (unit.keyMissing) keyless.Add(unit.oid);
    measured += unit.hasArea && !unit.keyMissing;
  });
  // Leaves before the notices and with findings untouched, as the next exit does.
  if (fault) {
    const std::string unit = key >= 0 ? keyField + " " + unitName(fault->first) : unitName(fault->first);
    prompts.Message("The unit " + unit + " of the Analysis Layer (" + layer.Name() + ") has " + fault->second + kCorrectIt,
                    16, kCoordinatesTitle);
    return false;
  }
  if (features == 0) {
    prompts.Message("The Analysis Layer (" + layer.Name() + ") has no features: there is nothing to analyse.", 48,
                    kNoFeaturesTitle);
    return false;
  }
  // The named units with the key field's name before them; those without
  // a key by their object id.
  auto named = [&](const TakingNoPart& part, bool byKey) {
    std::vector<std::string> names;
    for (std::int64_t oid : part.first) {
      const std::string name = byKey ? unitName(oid) : "FID " + std::to_string(oid);
      names.push_back(byKey && key >= 0 && name.rfind("FID ", 0) != 0 ? keyField + " " + name : name);
    }
    return names;
  };
  const std::string layerName = layer.Name();
  auto tell = [&](const TakingNoPart& part, const std::vector<std::string>& names, const std::string& prefix,
                  const std::string& one, const std::string& several, const char* title) {
    if (part.count == 0) return;
    // A prefix all the names share ("UID ", "FID ") once, as in "UID 10, 11".
    const bool shared = !prefix.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.rfind(prefix, 0) == 0;
    });
    // The first name is written whole and later ones lose the shared prefix. In a mix such as "UID
    // 10" and "FID 3" nothing is shared, so both stay whole.
    std::string list;
    for (const std::string& name : names)
      list += list.empty() ? name : ", " + (shared ? name.substr(prefix.size()) : name);
    if (static_cast<std::size_t>(part.count) > kNamedUnits) list += ", ...";
    const bool single = part.count == 1;
    prompts.Notice(std::to_string(part.count) + (single ? " feature of " : " features of ") + layerName +
                       (single ? one : several) + " (" + list + ").",
                   title);
  };
  const std::vector<std::string> namesUnshaped = named(unshaped, true);
  const std::vector<std::string> namesFlat = named(flat, true);
  // Keyless units have no key to show, so they go by object id and their shared prefix is "FID ".
  const std::vector<std::string> namesKeyless = named(keyless, false);
  // Without a key field this prefix is empty and nothing is shortened: "FID 1, FID 2".
  const std::string keyPrefix = key >= 0 ? keyField + " " : "";
  tell(unshaped, namesUnshaped, keyPrefix, " has no geometry and takes no part in the analysis",
       " have no geometry and take no part in the analysis", "No Geometry");
  tell(flat, namesFlat, keyPrefix, " has no area and takes no part in the analysis",
       " have no area and take no part in the analysis", "No Area");
  tell(keyless, namesKeyless, "FID ", " has an empty or NULL " + keyField + ": it belongs to no unit and gets no figures",
       " have an empty or NULL " + keyField + ": they belong to no unit and get no figures", "No Key");
  // Filled before the last test, so a caller has the counts even when no unit is left and the
  // result is false.
  if (findings) {
    *findings = {unshaped.count, flat.count, keyless.count, namesUnshaped, namesFlat, namesKeyless};
  }
  if (measured == 0) {
    prompts.Message("No feature of the Analysis Layer (" + layerName + ") has a shape with an area" +
                        (key >= 0 ? " and a " + keyField : std::string()) + ": there is nothing to analyse.",
                    48, kNoFeaturesTitle);
    return false;
  }
  return true;
}

bool CheckLayerCoordinates(host::IFeatureLayer& layer, ui::Prompts& prompts) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return true;
  // Reads the whole layer whatever its selection and stops at the first bad feature. A layer
  // without rows passes.
  for (auto cursor = featureClass->Search(); const host::Row* row = cursor->Next();) {
    if (row->Shape().IsEmpty()) continue;
    if (std::optional<std::string> fault = CoordinateFault(row->Shape().GetEnvelope())) {
      prompts.Message("The feature with id " + std::to_string(row->Oid()) + " of the layer " + layer.Name() + " has " +
                          *fault + kCorrectIt,
                      16, kCoordinatesTitle);
      return false;
    }
  }
  return true;
}

std::vector<host::FeatureLayerPtr> OverlayLayers(const RunRequest& request, const host::IMap& map) {
  std::vector<std::string> names;
  if (request.popDensity == PopDensityOption::Calculate) names.push_back(request.density.layer);
  for (const ScenarioRow& row : request.scenarios) names.push_back(row.layer);
  std::vector<host::FeatureLayerPtr> layers;
  // A name the map doesn't hold as a feature layer is dropped without a word. Names are not made
  // unique, so a layer used by two scenario rows is listed, and checked, twice.
  for (const std::string& name : names)
    if (host::FeatureLayerPtr layer = host::AsFeatureLayer(FindLayer(name, map))) layers.push_back(layer);
  return layers;
}

bool CheckOverlayFeatures(const RunRequest& request, const host::IMap& map, ui::Prompts& prompts) {
  // An empty scenario layer is skipped, and said so, in its step; without
  // density polygons no unit has a coefficient.
  if (request.popDensity == PopDensityOption::Calculate) {
    const host::FeatureLayerPtr density = host::AsFeatureLayer(FindLayer(request.density.layer, map));
    // Tested here because the coordinate check below finds nothing wrong in an empty layer. A
    // density layer that isn't found is passed over too.
    if (density && density->FeatureClass() && density->FeatureClass()->FeatureCount() == 0) {
      prompts.Message("The Population Density Layer (" + density->Name() + ") has no features: no unit can get its "
                      "coefficient from it.",
                      48, kNoFeaturesTitle);
      return false;
    }
  }
  for (const host::FeatureLayerPtr& layer : OverlayLayers(request, map))
    if (!CheckLayerCoordinates(*layer, prompts)) return false;
  return true;
}

}  // namespace quaro::engine
