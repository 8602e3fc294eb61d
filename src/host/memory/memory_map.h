#pragma once

// An in-memory map: layers by position (0 on top), events to subscribers
// in the order they subscribed, units and spatial reference settable.

#include <memory>
#include <string>
#include <vector>

#include "host/map.h"
#include "host/memory/listeners.h"

namespace quaro::host {

class MemoryMap final : public IMap {
 public:
  explicit MemoryMap(std::string name = "Layers") : name_(std::move(name)) {}

  std::string Name() const override { return name_; }
  int LayerCount() const override { return static_cast<int>(layers_.size()); }
  LayerPtr Layer(int position) const override;
  MapUnits Units() const override { return units_; }
  void SetUnits(MapUnits units) { units_ = units; }
  SpatialReference GetSpatialReference() const override { return spatialReference_; }
  void SetSpatialReference(SpatialReference spatialReference) { spatialReference_ = std::move(spatialReference); }

  // Puts the layer on top (position 0).
  void AddLayer(LayerPtr layer) override;
  // The layer is the very object in the map, not one of the same name.
  // Raises an error when the map doesn't hold it.
  void DeleteLayer(const ILayer& layer) override;
  // Raises a subscript error outside 0..LayerCount()-1.
  void MoveLayer(const ILayer& layer, int toIndex) override;
  // Raises an error when the map doesn't hold the layer.
  void RenameLayer(const ILayer& layer, const std::string& name) override;

  Subscription Subscribe(IActiveViewEvents& listener) override { return listeners_.Add(listener); }
  std::size_t ListenerCount() const { return listeners_.Count(); }

  // What the host's view would announce on its own.
  void FireSelectionChanged();
  void FireContentsChanged();

  // Position of the layer object, -1 when absent.
  int PositionOf(const ILayer& layer) const;

 private:
  int RequirePosition(const ILayer& layer) const;

  std::string name_;
  std::vector<LayerPtr> layers_;
  MapUnits units_ = MapUnits::Unknown;
  SpatialReference spatialReference_;
  Listeners<IActiveViewEvents> listeners_;
};

using MemoryMapPtr = std::shared_ptr<MemoryMap>;

}  // namespace quaro::host
