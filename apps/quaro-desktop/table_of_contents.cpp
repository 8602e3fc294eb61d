/*
 * Shows the map's layers as a tree, with a check box for visibility, an editable name, the number
 * of selected features and legend rows below a layer. Rebuild discards the rows and makes them
 * anew from the map, while layers_ ties each layer row to its layer. Edits go the other way:
 * OnItemChanged writes a changed check box to the layer and a new name through the map. The caches
 * unclassed_ and landCoverClasses_ outlive a rebuild, which spares another scan of the data.
 */
#include "table_of_contents.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "default_symbols.h"
#include "feature_drawing.h"
#include "guarded_call.h"
#include "no_data_symbol.h"
#include "nlcd_colors.h"

namespace quaro::desktop {

namespace {

constexpr int kPatchSize = 14;

QIcon Patch(const QColor& fill) {
  QPixmap pixmap(kPatchSize, kPatchSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(kOutline);
  painter.setBrush(fill);
  // An outline reaches one pixel beyond the width it is given, so 13 covers pixels 0 to 13 of the
  // 14.
  painter.drawRect(0, 0, kPatchSize - 1, kPatchSize - 1);
  return QIcon(pixmap);
}

}  // namespace

QString SelectedCountText(std::int64_t count) { return count > 0 ? QString::number(count) : QString(); }

TableOfContents::TableOfContents(host::IMap& map, DefaultSymbols& symbols, QWidget* parent)
    : QTreeWidget(parent), map_(map), symbols_(symbols) {
  setObjectName("tocTree");
  setColumnCount(2);
  setHeaderLabels({"Layers", "Selected"});
  header()->setObjectName("tocHeader");
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  header()->setSectionResizeMode(kSelectedColumn, QHeaderView::ResizeToContents);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  connect(this, &QTreeWidget::itemChanged, this, &TableOfContents::OnItemChanged);
}

host::LayerPtr TableOfContents::LayerOf(const QTreeWidgetItem* item) const {
  const auto found = layers_.find(item);
  return found != layers_.end() ? found->second : nullptr;
}

// A legend row has no entry in layers_, so the climb to its parents finds the layer it belongs to.
host::LayerPtr TableOfContents::CurrentLayer() const {
  for (const QTreeWidgetItem* item = currentItem(); item != nullptr; item = item->parent()) {
    if (auto layer = LayerOf(item)) return layer;
  }
  return nullptr;
}

void TableOfContents::SetCurrentLayer(const host::ILayer& layer) {
  for (const auto& [item, shown] : layers_) {
    if (shown.get() == &layer) setCurrentItem(const_cast<QTreeWidgetItem*>(item));
  }
}

// Compares addresses in the map's own list only, so a layer inside a group gives -1.
int TableOfContents::TopLevelPosition(const host::ILayer& layer) const {
  for (int i = 0; i < map_.LayerCount(); ++i) {
    if (map_.Layer(i).get() == &layer) return i;
  }
  return -1;
}

void TableOfContents::Rebuild() {
  // Taken before clear(), which deletes the items that the lookup needs.
  const host::LayerPtr current = CurrentLayer();
  // Filling in rows emits itemChanged for their texts and check states; the flag keeps
  // OnItemChanged from taking these for the user's edits.
  rebuilding_ = true;
  clear();
  // The keys point to the items just deleted, so they have to go too.
  layers_.clear();
  for (int i = 0; i < map_.LayerCount(); ++i) {
    // A layer whose data can't be read still gets its row; only its legend
    // or notes may be missing.
    const host::LayerPtr layer = map_.Layer(i);
    GuardedCall("listing a layer", [&] { AddLayerItem(layer, nullptr); });
  }
  // Entries are keyed by the layer's address, which a later layer could be given again, so those
  // of layers no longer shown are dropped. This must follow the loop above, which refills layers_.
  std::erase_if(unclassed_, [&](const auto& entry) {
    return std::none_of(layers_.begin(), layers_.end(),
                        [&](const auto& shown) { return shown.second.get() == entry.first; });
  });
  expandAll();
  rebuilding_ = false;
  if (current) SetCurrentLayer(*current);
  // If the former layer has left the map, SetCurrentLayer finds no row for it and the first row
  // becomes current.
  if (currentItem() == nullptr && topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

QTreeWidgetItem* TableOfContents::AddLayerItem(const host::LayerPtr& layer, QTreeWidgetItem* parent) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  // Entered before the steps that read the data, so that the row already has its layer if one of
  // them throws.
  layers_[item] = layer;
  item->setText(kNameColumn, QString::fromStdString(layer->Name()));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  item->setCheckState(kNameColumn, layer->Visible() ? Qt::Checked : Qt::Unchecked);

  const host::SpatialReference mapReference = map_.GetSpatialReference();
  if (auto group = host::AsGroupLayer(layer)) {
    for (int i = 0; i < group->Count(); ++i) AddLayerItem(group->Layer(i), item);
  } else if (auto raster = host::AsRasterLayer(layer)) {
    AddLandCoverLegend(*raster, *item);
  } else if (auto features = host::AsFeatureLayer(layer)) {
    item->setText(kSelectedColumn, SelectedCountText(features->SelectionCount()));
    AddLegend(*features, *item);
    if (auto featureClass = features->FeatureClass()) {
      const std::string name = featureClass->GetSpatialReference().name;
      if (!name.empty() && !mapReference.name.empty() && name != mapReference.name) {
        item->setToolTip(kNameColumn, QString("Coordinate system %1 differs from the map's (%2); drawn unprojected")
                                          .arg(QString::fromStdString(name), QString::fromStdString(mapReference.name)));
      }
    }
  }
  // Set last, so that it replaces a tooltip about the coordinate system.
  if (!layer->Valid()) item->setToolTip(kNameColumn, "The layer's data source is missing");
  return item;
}

void TableOfContents::AddLegend(const host::IFeatureLayer& layer, QTreeWidgetItem& item) {
  const auto renderer = layer.Renderer();
  if (!renderer || renderer->breaks.empty()) {
    auto* row = new QTreeWidgetItem(&item);
    row->setIcon(kNameColumn, Patch(symbols_.FillOf(layer)));
    // With this flag alone the row can't be selected, checked or renamed.
    row->setFlags(Qt::ItemIsEnabled);
    return;
  }
  if (!renderer->field.empty()) {
    auto* fieldRow = new QTreeWidgetItem(&item);
    fieldRow->setText(kNameColumn, QString::fromStdString(renderer->field));
    fieldRow->setFlags(Qt::ItemIsEnabled);
  }
  for (const auto& classBreak : renderer->breaks) {
    auto* row = new QTreeWidgetItem(&item);
    const auto& rgb = classBreak.symbol.color;
    row->setIcon(kNameColumn, Patch(QColor(rgb.red, rgb.green, rgb.blue)));
    row->setText(kNameColumn, QString::fromStdString(classBreak.label));
    row->setFlags(Qt::ItemIsEnabled);
  }
  if (HasUnclassed(layer, *renderer)) {
    auto* row = new QTreeWidgetItem(&item);
    row->setIcon(kNameColumn, Patch(NoDataFill()));
    row->setText(kNameColumn, NoDataLabel());
    row->setFlags(Qt::ItemIsEnabled);
  }
}

bool TableOfContents::HasUnclassed(const host::IFeatureLayer& layer, const host::ClassBreaksRenderer& renderer) {
  const auto featureClass = layer.FeatureClass();
  if (!featureClass) return false;
  Unclassed& known = unclassed_[&layer];
  // The features are scanned again only when the layer has another feature class or a renderer
  // that compares unequal; otherwise the stored answer serves.
  if (known.data != featureClass.get() || known.renderer != renderer) {
    known = {featureClass.get(), renderer, HasUnclassedFeatures(*featureClass, renderer)};
  }
  return known.any;
}

void TableOfContents::AddLandCoverLegend(const host::IRasterLayer& layer, QTreeWidgetItem& item) {
  const auto data = layer.Raster();
  if (!data || data->Path().empty()) return;
  // An empty list is stored as well, so a raster that isn't land cover is examined once per path
  // and not at each rebuild.
  auto [entry, added] = landCoverClasses_.try_emplace(data->Path());
  if (added) entry->second = NlcdCodesOfFile(data->Path());
  for (const int code : entry->second) {
    auto* row = new QTreeWidgetItem(&item);
    row->setIcon(kNameColumn, Patch(QColor::fromRgb(NlcdColor(code))));
    row->setText(kNameColumn, QString("%1 %2").arg(code).arg(NlcdClassName(code)));
    row->setFlags(Qt::ItemIsEnabled);
  }
}

void TableOfContents::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (rebuilding_ || column != kNameColumn) return;
  const host::LayerPtr layer = LayerOf(item);
  if (!layer) return;
  const bool visible = item->checkState(kNameColumn) == Qt::Checked;
  // itemChanged doesn't tell whether the box or the text was changed, so both are compared with
  // the layer's present state.
  if (visible != layer->Visible()) {
    layer->SetVisible(visible);
    emit layerVisibilityChanged();
  }
  const std::string name = item->text(kNameColumn).trimmed().toStdString();
  if (name.empty()) {
    // An empty name is refused: the old one comes back.
    QSignalBlocker blocker(this);
    // Without the blocker this setText would emit itemChanged and enter the slot again.
    item->setText(kNameColumn, QString::fromStdString(layer->Name()));
  } else if (name != layer->Name()) {
    // Through the map, so that every open dialog hears of the new name.
    map_.RenameLayer(*layer, name);
  }
}

}  // namespace quaro::desktop
