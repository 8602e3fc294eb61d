#pragma once

// An in-memory feature layer over any feature class: a selection kept as
// object ids, a renderer and per-layer field aliases.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/memory/memory_feature_class.h"
#include "host/memory/memory_layer_base.h"

namespace quaro::host {

class MemoryFeatureLayer final : public MemoryLayerBase<IFeatureLayer> {
 public:
  // The layer takes the class's name unless given one.
  explicit MemoryFeatureLayer(FeatureClassPtr featureClass, std::string name = {});

  Envelope Extent() const override;

  // nullptr while the layer is made invalid.
  FeatureClassPtr FeatureClass() const override;
  // A new class drops the selection.
  void SetFeatureClass(FeatureClassPtr featureClass) override;

  std::int64_t SelectionCount() const override { return static_cast<std::int64_t>(selection_.size()); }
  std::vector<std::int64_t> SelectedOids() const override;
  void Select(const QueryFilter& filter, SelectionMethod method) override;
  void SetSelection(std::vector<std::int64_t> oids) override;
  void ClearSelection() override { selection_.clear(); }
  std::unique_ptr<ICursor> SearchSelection(const QueryFilter& filter = {}) override;
  std::unique_ptr<IUpdateCursor> UpdateSelection(const QueryFilter& filter = {}) override;

  std::optional<ClassBreaksRenderer> Renderer() const override { return renderer_; }
  void SetRenderer(std::optional<ClassBreaksRenderer> renderer) override { renderer_ = std::move(renderer); }

  std::string FieldAlias(const std::string& fieldName) const override;
  void SetFieldAlias(const std::string& fieldName, const std::string& alias) override;

  // Test filling, when the class is an in-memory one (raises otherwise).
  std::int64_t AddFeature(Geometry shape, const std::vector<Value>& attributes = {});
  MemoryFeatureClassPtr MemoryClass() const;

 private:
  FeatureClassPtr RequireClass() const;

  FeatureClassPtr featureClass_;
  std::set<std::int64_t> selection_;
  std::optional<ClassBreaksRenderer> renderer_;
  std::map<std::string, std::string> aliases_;
};

using MemoryFeatureLayerPtr = std::shared_ptr<MemoryFeatureLayer>;

// A polygon layer over a new in-memory class of the same name:
//   auto sheds = MakePolygonLayer("sheds", {{"SHED_ID", FieldType::Integer}});
//   sheds->AddFeature(MakeRectangle(0, 0, 10, 10), {std::int64_t{1}});
MemoryFeatureLayerPtr MakeFeatureLayer(std::string name, GeometryType shapeType, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference = {});
MemoryFeatureLayerPtr MakePolygonLayer(std::string name, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference = {});

}  // namespace quaro::host
