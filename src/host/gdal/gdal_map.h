#pragma once

// The host's map: layers with position 0 on top, events to listeners, map
// units and coordinate system from the first layer that has one.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/map.h"

namespace quaro::host::gdal {

class GdalMap : public IMap {
 public:
  explicit GdalMap(std::string name = "Layers");
  ~GdalMap() override;
  GdalMap(const GdalMap&) = delete;
  GdalMap& operator=(const GdalMap&) = delete;

  std::string Name() const override { return name_; }
  int LayerCount() const override { return static_cast<int>(layers_.size()); }
  LayerPtr Layer(int position) const override;
  // Feet 3, metres 9, degrees 11 from the first layer (in map order) whose
  // coordinate system is known; Unknown for an empty map.
  MapUnits Units() const override;
  SpatialReference GetSpatialReference() const override;

  // Puts the layer on top (position 0) and tells the listeners.
  void AddLayer(LayerPtr layer) override;
  // Does nothing for a layer that isn't in the map.
  void DeleteLayer(const ILayer& layer) override;
  // toIndex is clamped into 0..LayerCount()-1.
  void MoveLayer(const ILayer& layer, int toIndex) override;
  // Does nothing for a layer that is neither in the map nor in one of its
  // group layers.
  void RenameLayer(const ILayer& layer, const std::string& name) override;
  void ClearLayers();

  // Position of the layer, -1 when it isn't in the map.
  int IndexOf(const ILayer& layer) const;
  const std::vector<LayerPtr>& Layers() const { return layers_; }

  Subscription Subscribe(IActiveViewEvents& listener) override;
  // Tells the listeners that the map's contents changed otherwise (a
  // renderer, a name).
  void NotifyContentsChanged();

 private:
  struct Listeners;
  void WatchSelection(const LayerPtr& layer);

  std::string name_;
  std::vector<LayerPtr> layers_;
  std::shared_ptr<Listeners> listeners_;
  std::map<const ILayer*, Subscription> selectionWatches_;
};

}  // namespace quaro::host::gdal
