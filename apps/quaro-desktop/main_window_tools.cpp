// The main window's tools for reading the map: Identify, the attribute
// tables, zooming to the selection, a layer's properties and the scale.

#include <QLabel>
#include <QStatusBar>

#include <algorithm>
#include <exception>
#include <functional>
#include <set>

#include "attribute_table_window.h"
#include "feature_hits.h"
#include "feature_index.h"
#include "identify_window.h"
#include "layer_properties_dialog.h"
#include "main_window.h"
#include "main_window_attempt.h"
#include "map_canvas.h"
#include "map_scale.h"
#include "memory_return.h"
#include "table_of_contents.h"

namespace quaro::desktop {

namespace {

// The map's layers, groups entered, top first.
void ForEachLayer(const host::IMap& map, const std::function<void(const host::LayerPtr&)>& visit) {
  // A group is visited before its members, at whatever depth it sits. The walk has a std::function
  // for a name because a plain lambda can't call itself.
  const std::function<void(const host::LayerPtr&)> walk = [&](const host::LayerPtr& layer) {
    visit(layer);
    if (auto group = host::AsGroupLayer(layer))
      for (int i = 0; i < group->Count(); ++i) walk(group->Layer(i));
  };
  for (int i = 0; i < map.LayerCount(); ++i) walk(map.Layer(i));
}

// Walks down from the top of the map and gives up a branch at the first hidden layer, so a layer
// that is switched on inside a switched-off group still counts as hidden. Layers are matched by
// address, and one that isn't in the map gives false.
bool VisibleInMap(const host::IMap& map, const host::ILayer& target) {
  const std::function<bool(const host::LayerPtr&)> visible = [&](const host::LayerPtr& layer) {
    if (!layer->Visible()) return false;
    if (layer.get() == &target) return true;
    if (auto group = host::AsGroupLayer(layer))
      for (int i = 0; i < group->Count(); ++i)
        if (visible(group->Layer(i))) return true;
    return false;
  };
  for (int i = 0; i < map.LayerCount(); ++i)
    if (visible(map.Layer(i))) return true;
  return false;
}

}  // namespace

// Tries the visible feature layers from the top down and stops at the first with a hit, so the
// features shown come from one layer. The result is their number, 0 for a miss.
std::size_t MainWindow::IdentifyAt(QPointF mapPoint, double tolerance) {
  host::FeatureLayerPtr found;
  std::vector<std::int64_t> oids;
  const host::IMap& map = application_.Map();
  std::vector<host::FeatureLayerPtr> candidates;
  ForEachLayer(map, [&](const host::LayerPtr& layer) {
    if (auto features = host::AsFeatureLayer(layer); features && VisibleInMap(map, *features)) candidates.push_back(features);
  });
  for (const host::FeatureLayerPtr& layer : candidates) {
    Attempt("Identify", [&] {
      const FeatureIndex* index = canvas_->IndexOf(*layer);
      // oids is assigned only once FeaturesAt has returned, so a lookup that throws leaves it
      // empty and can't pass for a hit.
      if (index != nullptr) oids = FeaturesAt(*layer->FeatureClass(), *index, mapPoint, tolerance);
    });
    if (!oids.empty()) {
      found = layer;
      break;
    }
  }
  if (!identify_) identify_ = new IdentifyWindow(this);
  if (found) {
    Attempt("Identify", [&] { identify_->ShowFeatures(*found, oids); });
  } else if (!candidates.empty()) {
    // After a miss the topmost candidate goes to the window with an empty list. With no visible
    // feature layer at all, the window's contents aren't touched.
    identify_->ShowFeatures(*candidates.front(), {});
  }
  identify_->show();
  identify_->raise();
  return oids.size();
}

AttributeTableWindow* MainWindow::OpenAttributeTable(host::FeatureLayerPtr layer) {
  if (!layer) layer = host::AsFeatureLayer(contents_->CurrentLayer());
  if (!layer || !layer->FeatureClass()) {
    Tell("Attribute Table", "Choose a feature layer in the table of contents first.");
    return nullptr;
  }
  // A QPointer turns null when its window is deleted. Those entries have to go first, because the
  // loop below uses each one without a check.
  std::erase_if(tables_, [](const QPointer<AttributeTableWindow>& table) { return table.isNull(); });
  for (const QPointer<AttributeTableWindow>& table : tables_) {
    if (table->Layer() == layer) {
      table->show();
      table->raise();
      table->activateWindow();
      return table;
    }
  }
  AttributeTableWindow* table = nullptr;
  // If the constructor throws, the assignment never happens and table is still null for the test
  // that follows.
  Attempt("Attribute Table", [&] { table = new AttributeTableWindow(layer, this); });
  if (table == nullptr) return nullptr;
  // Closing deletes the window, which empties its entry in tables_ and sets off the destroyed
  // handler below.
  table->setAttribute(Qt::WA_DeleteOnClose);
  connect(table, &AttributeTableWindow::zoomToSelectedRequested, this,
          [this](const host::FeatureLayerPtr& of) { ZoomToSelected(of); });
  // Its pages of rows go back to the system with it.
  connect(table, &QObject::destroyed, this, [] { ReturnFreedMemory(); });
  tables_.emplace_back(table);
  table->show();
  return table;
}

// Goes by what the map holds now, so call it after layers have been removed. Qt puts off the
// deletion that close() asks for, and tables_ itself isn't changed here, so the loop stays valid;
// the emptied entries are erased by the next OpenAttributeTable.
void MainWindow::CloseTablesOfGoneLayers() {
  std::set<const host::ILayer*> live;
  ForEachLayer(application_.Map(), [&](const host::LayerPtr& layer) { live.insert(layer.get()); });
  for (const QPointer<AttributeTableWindow>& table : tables_) {
    // Closing deletes the window and lets the layer go with it.
    if (table && live.count(table->Layer().get()) == 0) table->close();
  }
}

// Joins the index boxes of the selected features of one layer or, when layer is null, of every
// feature layer in the map, hidden ones included.
bool MainWindow::ZoomToSelected(const host::FeatureLayerPtr& layer) {
  host::Envelope extent;
  const auto add = [&](const host::FeatureLayerPtr& features) {
    // Groups and rasters arrive here as null from AsFeatureLayer.
    if (!features || features->SelectionCount() == 0) return;
    Attempt("Zoom to Selected Features", [&] {
      const FeatureIndex* index = canvas_->IndexOf(*features);
      if (index == nullptr) return;
      // A selected feature the index doesn't know adds nothing, so a selection made up of such
      // features ends in the message below instead of a zoom.
      for (const std::int64_t oid : features->SelectedOids())
        if (const auto at = index->Find(oid)) extent.Expand(index->Box(*at));
    });
  };
  if (layer) {
    add(layer);
  } else {
    ForEachLayer(application_.Map(), [&](const host::LayerPtr& each) { add(host::AsFeatureLayer(each)); });
  }
  if (extent.IsEmpty()) {
    statusBar()->showMessage("No feature with a shape is selected.", 5000);
    return false;
  }
  canvas_->ZoomTo(extent);
  return true;
}

void MainWindow::ShowLayerProperties() {
  const host::LayerPtr layer = contents_->CurrentLayer();
  if (!layer) {
    Tell("Properties", "Choose a layer in the table of contents first.");
    return;
  }
  Attempt("Properties", [&] {
    LayerPropertiesDialog dialog(DescribeLayer(*layer), this);
    dialog.exec();
  });
}

void MainWindow::UpdateScale() {
  const ViewTransform& view = canvas_->View();
  if (!view.IsSet() || application_.Map().LayerCount() == 0) {
    scale_->clear();
    return;
  }
  const host::SpatialReference reference = application_.Map().GetSpatialReference();
  const double dpi = canvas_->logicalDpiX();
  // The centre's y serves as the latitude, which ScaleDenominator uses only for maps in degrees.
  scale_->setText(ScaleText(ScaleDenominator(view.UnitsPerPixel(), application_.Map().Units(), reference.linearUnitMetres,
                                             view.Center().y(), dpi)));
}

}  // namespace quaro::desktop
