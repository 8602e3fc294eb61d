#pragma once

// Layers of a map: feature layers (over a feature class, with a selection,
// a renderer and per-layer field aliases), raster layers and group layers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/query.h"
#include "host/raster.h"
#include "host/renderer.h"
#include "host/table.h"

namespace quaro::host {

class ILayer {
 public:
  virtual ~ILayer() = default;
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // False when the layer's data source is gone.
  virtual bool Valid() const = 0;
  virtual LayerKind Kind() const = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual Envelope Extent() const = 0;
};

using LayerPtr = std::shared_ptr<ILayer>;

enum class SelectionMethod { New, Add, Subtract, And };

class IFeatureLayer : public ILayer {
 public:
  LayerKind Kind() const override { return LayerKind::Feature; }

  // nullptr when the data source is broken.
  virtual FeatureClassPtr FeatureClass() const = 0;
  virtual void SetFeatureClass(FeatureClassPtr featureClass) = 0;

  // Selection, in ascending object-id order.
  virtual std::int64_t SelectionCount() const = 0;
  virtual std::vector<std::int64_t> SelectedOids() const = 0;
  virtual void Select(const QueryFilter& filter, SelectionMethod method) = 0;
  virtual void SetSelection(std::vector<std::int64_t> oids) = 0;
  virtual void ClearSelection() = 0;
  // The selected features that also pass the filter (all selected ones for
  // an empty filter).
  virtual std::unique_ptr<ICursor> SearchSelection(const QueryFilter& filter = {}) = 0;
  // Selected features open for writing back.
  virtual std::unique_ptr<IUpdateCursor> UpdateSelection(const QueryFilter& filter = {}) = 0;

  virtual std::optional<ClassBreaksRenderer> Renderer() const = 0;
  virtual void SetRenderer(std::optional<ClassBreaksRenderer> renderer) = 0;

  // The alias of a field as this layer shows it; the field's own alias (or
  // its name) when the layer sets none.
  virtual std::string FieldAlias(const std::string& fieldName) const = 0;
  virtual void SetFieldAlias(const std::string& fieldName, const std::string& alias) = 0;
};

class IRasterLayer : public ILayer {
 public:
  LayerKind Kind() const override { return LayerKind::Raster; }
  // nullptr when the data source is broken.
  virtual RasterPtr Raster() const = 0;
};

class IGroupLayer : public ILayer {
 public:
  LayerKind Kind() const override { return LayerKind::Group; }
  virtual int Count() const = 0;
  virtual LayerPtr Layer(int position) const = 0;
  virtual void Add(LayerPtr layer) = 0;
};

using FeatureLayerPtr = std::shared_ptr<IFeatureLayer>;
using RasterLayerPtr = std::shared_ptr<IRasterLayer>;
using GroupLayerPtr = std::shared_ptr<IGroupLayer>;

inline FeatureLayerPtr AsFeatureLayer(const LayerPtr& layer) { return std::dynamic_pointer_cast<IFeatureLayer>(layer); }
inline RasterLayerPtr AsRasterLayer(const LayerPtr& layer) { return std::dynamic_pointer_cast<IRasterLayer>(layer); }
inline GroupLayerPtr AsGroupLayer(const LayerPtr& layer) { return std::dynamic_pointer_cast<IGroupLayer>(layer); }

}  // namespace quaro::host
