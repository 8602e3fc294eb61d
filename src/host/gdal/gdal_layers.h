#pragma once

// The host's layers: a feature layer over any feature class (a selection
// kept as object ids, a renderer, per-layer aliases), a raster layer and a
// group layer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/events.h"
#include "host/layer.h"

namespace quaro::host::gdal {

class GdalFeatureLayer : public IFeatureLayer {
 public:
  // The name defaults to the feature class's name.
  explicit GdalFeatureLayer(FeatureClassPtr featureClass, std::string name = "");

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  // False when there is no feature class or its file is gone.
  bool Valid() const override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  Envelope Extent() const override;

  FeatureClassPtr FeatureClass() const override;
  void SetFeatureClass(FeatureClassPtr featureClass) override;

  std::int64_t SelectionCount() const override { return static_cast<std::int64_t>(selection_.size()); }
  std::vector<std::int64_t> SelectedOids() const override;
  void Select(const QueryFilter& filter, SelectionMethod method) override;
  void SetSelection(std::vector<std::int64_t> oids) override;
  void ClearSelection() override;
  std::unique_ptr<ICursor> SearchSelection(const QueryFilter& filter = {}) override;
  std::unique_ptr<IUpdateCursor> UpdateSelection(const QueryFilter& filter = {}) override;

  std::optional<ClassBreaksRenderer> Renderer() const override { return renderer_; }
  void SetRenderer(std::optional<ClassBreaksRenderer> renderer) override { renderer_ = std::move(renderer); }

  std::string FieldAlias(const std::string& fieldName) const override;
  void SetFieldAlias(const std::string& fieldName, const std::string& alias) override;

  // The feature class even when its data source is gone (to name it).
  const FeatureClassPtr& StoredFeatureClass() const { return featureClass_; }

  // Heard after every change of the selection (the map relays it).
  Subscription OnSelectionChanged(std::function<void()> listener);

 private:
  void SelectionChanged();

  FeatureClassPtr featureClass_;
  std::string name_;
  bool visible_ = true;
  std::set<std::int64_t> selection_;
  std::optional<ClassBreaksRenderer> renderer_;
  std::map<std::string, std::string> aliases_;
  std::shared_ptr<std::map<int, std::function<void()>>> selectionListeners_;
  int nextListener_ = 0;
};

class GdalRasterLayer : public IRasterLayer {
 public:
  // The name defaults to the raster's name.
  explicit GdalRasterLayer(RasterPtr raster, std::string name = "");

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  // False when there is no raster or its file is gone.
  bool Valid() const override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  Envelope Extent() const override;
  RasterPtr Raster() const override;
  // The raster even when its file is gone (to name it).
  const RasterPtr& StoredRaster() const { return raster_; }

 private:
  RasterPtr raster_;
  std::string name_;
  bool visible_ = true;
};

class GdalGroupLayer : public IGroupLayer {
 public:
  explicit GdalGroupLayer(std::string name) : name_(std::move(name)) {}

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  bool Valid() const override { return true; }
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  // The union of the members' extents.
  Envelope Extent() const override;
  int Count() const override { return static_cast<int>(layers_.size()); }
  // Raises a subscript error outside 0..Count()-1.
  LayerPtr Layer(int position) const override;
  void Add(LayerPtr layer) override;

 private:
  std::string name_;
  bool visible_ = true;
  std::vector<LayerPtr> layers_;
};

// A layer over a file: a vector file (shapefile, GeoPackage, any OGR
// format) gives a feature layer, anything GDAL reads as a raster gives a
// raster layer. The layer inside the file is layerName, or the part after
// ':' of "FILE:LAYER", or the file's first layer. The map layer is named
// after the dataset (SetName renames it). Raises quaro::Error when the file
// can't be opened.
LayerPtr OpenLayerFromFile(const std::string& path, const std::string& layerName = "");

}  // namespace quaro::host::gdal
