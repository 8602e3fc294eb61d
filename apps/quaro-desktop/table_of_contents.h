#pragma once

// The table of contents: the map's layers in map order (position 0 at the
// top), group layers with their members, a check box per layer for its
// visibility, the selected count of feature layers, and a feature layer's
// legend (its class-breaks classes with colour patches and labels, and
// "No data" when some of its features fall in no class; or the default
// symbol). Layer names are edited in place.

#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

#include "host/map.h"

namespace quaro::desktop {

class DefaultSymbols;

class TableOfContents : public QTreeWidget {
  Q_OBJECT

 public:
  enum Column { kNameColumn = 0, kSelectedColumn = 1 };

  TableOfContents(host::IMap& map, DefaultSymbols& symbols, QWidget* parent = nullptr);

  // Builds the tree again from the map, keeping the current layer.
  void Rebuild();
  // Forgets what it read of the layers' data, for a refresh after the data
  // changed.
  void ForgetData() { unclassed_.clear(); }
  // The layer of the current item (a legend row counts as its layer).
  host::LayerPtr CurrentLayer() const;
  void SetCurrentLayer(const host::ILayer& layer);
  // Top-level position of the layer in the map, -1 for a group member.
  int TopLevelPosition(const host::ILayer& layer) const;
  // The layer shown by an item, or nullptr for a legend row.
  host::LayerPtr LayerOf(const QTreeWidgetItem* item) const;

 signals:
  void layerVisibilityChanged();

 private:
  QTreeWidgetItem* AddLayerItem(const host::LayerPtr& layer, QTreeWidgetItem* parent);
  void AddLegend(const host::IFeatureLayer& layer, QTreeWidgetItem& item);
  void AddLandCoverLegend(const host::IRasterLayer& layer, QTreeWidgetItem& item);
  bool HasUnclassed(const host::IFeatureLayer& layer, const host::ClassBreaksRenderer& renderer);
  void OnItemChanged(QTreeWidgetItem* item, int column);

  host::IMap& map_;
  DefaultSymbols& symbols_;
  std::map<const QTreeWidgetItem*, host::LayerPtr> layers_;
  // The NLCD classes of each raster file, read once: every map change
  // rebuilds the tree.
  std::map<std::string, std::vector<int>> landCoverClasses_;
  // Whether a layer has features in no class of its renderer, read once
  // per renderer until ForgetData.
  struct Unclassed {
    const host::IFeatureClass* data = nullptr;
    host::ClassBreaksRenderer renderer;
    bool any = false;
  };
  std::map<const host::ILayer*, Unclassed> unclassed_;
  bool rebuilding_ = false;
};

// The selected-count column: the count, or nothing when none is selected.
QString SelectedCountText(std::int64_t count);

}  // namespace quaro::desktop
