#pragma once

// A feature layer's attributes as a table model that reads its rows from
// the layer on demand, a page at a time, and keeps a few pages: a layer of
// a million features costs the table its object ids, never its rows.
// Sorting by a column reads that column once.

#include <QAbstractTableModel>

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "field_labels.h"
#include "host/layer.h"

namespace quaro::desktop {

class AttributeTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Reads the layer's object ids (in the layer's order) and its metadata
  // report's field definitions.
  explicit AttributeTableModel(host::FeatureLayerPtr layer, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  const host::FeatureLayerPtr& Layer() const { return layer_; }
  std::int64_t OidAt(int row) const { return oids_[static_cast<std::size_t>(row)]; }
  // The row that shows the feature, -1 for none.
  int RowOf(std::int64_t oid) const;
  // The field shown in a column.
  const host::FieldDef& FieldAt(int column) const;
  // How many rows have been read from the layer so far (pages read again
  // count again).
  std::size_t RowsRead() const { return rowsRead_; }

 private:
  struct Page {
    int first = 0;
    std::vector<host::Row> rows;
  };
  const host::Row* RowAt(int row) const;
  void IndexRows();

  host::FeatureLayerPtr layer_;
  host::FeatureClassPtr featureClass_;
  FieldLabels labels_;
  std::vector<int> columns_;          // field positions shown
  std::vector<std::int64_t> oids_;    // by row
  std::vector<std::pair<std::int64_t, int>> rowByOid_;  // ascending object ids
  // The pages read last, most recent first.
  mutable std::list<Page> pages_;
  mutable std::size_t rowsRead_ = 0;
};

}  // namespace quaro::desktop
