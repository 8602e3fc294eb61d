#pragma once

// The map and its document. Position 0 is the topmost layer; a layer added
// goes on top. Listeners hear of layers added, deleted, reordered and
// renamed.

#include <memory>
#include <string>

#include "host/events.h"
#include "host/layer.h"
#include "host/types.h"

namespace quaro::host {

class IActiveViewEvents {
 public:
  virtual ~IActiveViewEvents() = default;
  virtual void ItemAdded(ILayer& /*layer*/) {}
  virtual void ItemDeleted(ILayer& /*layer*/) {}
  virtual void ItemReordered(ILayer& /*layer*/, int /*toIndex*/) {}
  // The layer carries its new name already.
  virtual void ItemRenamed(ILayer& /*layer*/, const std::string& /*oldName*/) {}
  virtual void SelectionChanged() {}
  virtual void ContentsChanged() {}
};

class IMap {
 public:
  virtual ~IMap() = default;
  virtual std::string Name() const = 0;
  virtual int LayerCount() const = 0;
  // 0-based; raises a subscript error outside 0..LayerCount()-1.
  virtual LayerPtr Layer(int position) const = 0;
  virtual MapUnits Units() const = 0;
  virtual SpatialReference GetSpatialReference() const = 0;

  virtual void AddLayer(LayerPtr layer) = 0;
  virtual void DeleteLayer(const ILayer& layer) = 0;
  virtual void MoveLayer(const ILayer& layer, int toIndex) = 0;
  // Gives a layer of the map (a group's member too) its new name and tells
  // the listeners; the same name again changes nothing.
  virtual void RenameLayer(const ILayer& layer, const std::string& name) = 0;

  virtual Subscription Subscribe(IActiveViewEvents& listener) = 0;
};

using MapPtr = std::shared_ptr<IMap>;

class IDocumentEvents {
 public:
  virtual ~IDocumentEvents() = default;
  virtual void OpenDocument() {}
  virtual void NewDocument() {}
};

class IDocument {
 public:
  virtual ~IDocument() = default;
  virtual MapPtr FocusMap() const = 0;
  // Redraws the active view.
  virtual void Refresh() = 0;
  // Redraws the table of contents.
  virtual void UpdateContents() = 0;
  virtual Subscription Subscribe(IDocumentEvents& listener) = 0;
};

}  // namespace quaro::host
