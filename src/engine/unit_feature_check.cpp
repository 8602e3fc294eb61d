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
constexpr const char* kCorrectIt = ".\rCorrect its geometry, then run the analysis again.";

// What is wrong with the coordinates inside the envelope, if anything.
std::optional<std::string> CoordinateFault(const host::Envelope& box) {
  const std::pair<const char*, double> sides[] = {{"x", box.xmin}, {"x", box.xmax}, {"y", box.ymin}, {"y", box.ymax}};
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
                       std::int64_t* withoutGeometryCount) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return true;
  const int key = featureClass->FindField(keyField);
  // Only the few units a message names are read for their key.
  auto unitName = [&](std::int64_t oid) {
    const std::string text = key >= 0 ? host::ValueToText(featureClass->GetRow(oid).Get(key)) : std::string();
    return text.empty() ? "FID " + std::to_string(oid) : text;
  };

  std::vector<std::int64_t> selection;
  const bool selectedOnly = layer.SelectionCount() > 0;
  if (selectedOnly) {
    selection = layer.SelectedOids();
    std::sort(selection.begin(), selection.end());
  }
  std::int64_t withoutGeometry = 0;
  std::vector<std::int64_t> unshaped;  // the first ones, to name
  std::optional<std::pair<std::int64_t, std::string>> fault;  // the first unit with a bad coordinate
  featureClass->VisitOutlines(selectedOnly ? &selection : nullptr, threads, [&](const host::FeatureOutline& unit) {
    if (fault) return;
    if (!unit.hasShape) {
      if (static_cast<std::size_t>(withoutGeometry++) < kNamedUnits) unshaped.push_back(unit.oid);
      return;
    }
    if (std::optional<std::string> found = CoordinateFault(unit.envelope)) fault.emplace(unit.oid, *found);
  });
  if (fault) {
    const std::string unit = key >= 0 ? keyField + " " + unitName(fault->first) : unitName(fault->first);
    prompts.Message("The unit " + unit + " of the Analysis Layer (" + layer.Name() + ") has " + fault->second + kCorrectIt,
                    16, kCoordinatesTitle);
    return false;
  }
  if (withoutGeometryCount) *withoutGeometryCount = withoutGeometry;
  if (withoutGeometry > 0) {
    std::string named;
    for (std::int64_t oid : unshaped) named += (named.empty() ? "" : ", ") + unitName(oid);
    if (static_cast<std::size_t>(withoutGeometry) > kNamedUnits) named += ", ...";
    const bool one = withoutGeometry == 1;
    prompts.Notice(std::to_string(withoutGeometry) + (one ? " feature of " : " features of ") + layer.Name() +
                       (one ? " has no geometry and takes" : " have no geometry and take") +
                       " no part in the analysis (" + (key >= 0 ? keyField + " " : "") + named + ").",
                   "No Geometry");
  }
  return true;
}

bool CheckLayerCoordinates(host::IFeatureLayer& layer, ui::Prompts& prompts) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return true;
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
  for (const std::string& name : names)
    if (host::FeatureLayerPtr layer = host::AsFeatureLayer(FindLayer(name, map))) layers.push_back(layer);
  return layers;
}

bool CheckOverlayFeatures(const RunRequest& request, const host::IMap& map, ui::Prompts& prompts) {
  for (const host::FeatureLayerPtr& layer : OverlayLayers(request, map))
    if (!CheckLayerCoordinates(*layer, prompts)) return false;
  return true;
}

}  // namespace quaro::engine
