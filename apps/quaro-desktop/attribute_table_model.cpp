/*
 * Shows a layer's attributes from a list of object ids, one per row, and fetches the records when
 * cells are asked for. A request goes from data() to RowAt(), which finds the page that holds the
 * row or reads it. Sorting replaces the id list, after which the index from id to row is rebuilt
 * and the cached pages are dropped, as both depend on the order of the rows.
 */
#include "attribute_table_model.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <string>

namespace quaro::desktop {

namespace {

constexpr int kPageRows = 128;
// With 128 rows to a page, the cache settles at 2,048 rows at most.
constexpr std::size_t kPagesKept = 16;

bool IsText(const host::FieldDef& field) { return field.type == host::FieldType::Text || field.type == host::FieldType::Date; }

// The order a column sorts in: empty values first, numbers by value, texts
// as the locale compares them.
struct SortKey {
  // Stays true for an empty value. Otherwise sort() fills either the number or the text, by the
  // field's type, and leaves the other at its default.
  bool null = true;
  double number = 0;
  QString text;
};

}  // namespace

AttributeTableModel::AttributeTableModel(host::FeatureLayerPtr layer, QObject* parent)
    : QAbstractTableModel(parent), layer_(std::move(layer)), featureClass_(layer_->FeatureClass()) {
  // Without a feature class the id and column lists stay empty, so the model reports no rows and
  // no columns.
  if (!featureClass_) return;
  labels_ = FieldLabels::Of(*layer_);
  for (int i = 0; i < featureClass_->FieldCount(); ++i)
    if (featureClass_->Field(i).type != host::FieldType::Geometry) columns_.push_back(i);
  featureClass_->VisitOutlines(nullptr, 0, -1, [this](const host::FeatureOutline& outline) { oids_.push_back(outline.oid); });
  // The list lives as long as the table, so the spare capacity left by growing it is given back.
  oids_.shrink_to_fit();
  IndexRows();
}

// Has to run after each change to oids_, as RowOf searches this list by bisection. Ids {30, 10,
// 20} give the pairs (10, 1), (20, 2), (30, 0).
void AttributeTableModel::IndexRows() {
  rowByOid_.resize(oids_.size());
  for (std::size_t row = 0; row < oids_.size(); ++row) rowByOid_[row] = {oids_[row], static_cast<int>(row)};
  std::sort(rowByOid_.begin(), rowByOid_.end());
}

int AttributeTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(oids_.size());
}

int AttributeTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const host::FieldDef& AttributeTableModel::FieldAt(int column) const {
  return featureClass_->Field(columns_[static_cast<std::size_t>(column)]);
}

int AttributeTableModel::RowOf(std::int64_t oid) const {
  // Pairs compare by id, then by row. As -1 lies below the row numbers, the search lands on the
  // id's own pair and not behind it.
  const auto found = std::lower_bound(rowByOid_.begin(), rowByOid_.end(), std::make_pair(oid, -1));
  return found != rowByOid_.end() && found->first == oid ? found->second : -1;
}

// Row 300 lies in the page that starts at 300 - 300 % 128 = 256, at place 44. The pointer leads
// into the cached page, so use it before the next call, which may drop that page. If a read
// throws, the cache is unchanged, because the page is added after its last row has been read.
const host::Row* AttributeTableModel::RowAt(int row) const {
  const int first = row - row % kPageRows;
  auto page = std::find_if(pages_.begin(), pages_.end(), [first](const Page& p) { return p.first == first; });
  if (page == pages_.end()) {
    Page read;
    read.first = first;
    // The last page may be short: in a table of 300 rows, the page that starts at 256 holds 44.
    const int last = std::min(first + kPageRows, rowCount());
    read.rows.reserve(static_cast<std::size_t>(last - first));
    for (int r = first; r < last; ++r) read.rows.push_back(featureClass_->GetRow(OidAt(r)));
    rowsRead_ += read.rows.size();
    pages_.push_front(std::move(read));
    if (pages_.size() > kPagesKept) pages_.pop_back();
    page = pages_.begin();
  } else if (page != pages_.begin()) {
    // Moves the list node to the front without copying its rows. The page at the back is therefore
    // the one unused for longest, and the one dropped when the cache is full.
    pages_.splice(pages_.begin(), pages_, page);
    page = pages_.begin();
  }
  return &page->rows[static_cast<std::size_t>(row - first)];
}

QVariant AttributeTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !featureClass_) return {};
  const host::FieldDef& field = FieldAt(index.column());
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment((IsText(field) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return {};
  // Answered from the id list, so this column costs no read from the layer.
  if (field.type == host::FieldType::ObjectId) return QString::number(OidAt(index.row()));
  try {
    const host::Row* row = RowAt(index.row());
    return QString::fromStdString(host::ValueToText(row->Get(columns_[static_cast<std::size_t>(index.column())])));
  } catch (...) {
    // A record that can't be read shows empty; drawing and the run say why.
    return {};
  }
}

QVariant AttributeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (section < 0 || section >= columnCount()) return {};
  const host::FieldDef& field = FieldAt(section);
  if (role == Qt::DisplayRole) return FieldCaption(*layer_, field);
  if (role == Qt::ToolTipRole) {
    const QString definition = labels_.Definition(field.name);
    return definition.isEmpty() ? QString::fromStdString(field.name)
                                : QString::fromStdString(field.name) + ": " + definition;
  }
  return {};
}

void AttributeTableModel::sort(int column, Qt::SortOrder order) {
  if (!featureClass_ || column < 0 || column >= columnCount()) return;
  const host::FieldDef& field = FieldAt(column);
  const int position = columns_[static_cast<std::size_t>(column)];
  std::vector<std::pair<SortKey, std::int64_t>> keys;
  keys.reserve(oids_.size());
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  try {
    if (field.type == host::FieldType::ObjectId) {
      for (const std::int64_t oid : oids_) keys.push_back({{false, static_cast<double>(oid), {}}, oid});
    } else {
      // One cursor reads the column from start to end, past the page cache, and the new row list
      // is made from the ids it returns.
      for (auto cursor = featureClass_->Search(); const host::Row* row = cursor->Next();) {
        const host::Value& value = row->Get(position);
        SortKey key;
        key.null = host::IsNull(value);
        if (!key.null && IsText(field)) key.text = QString::fromStdString(host::ValueToText(value));
        if (!key.null && !IsText(field)) key.number = host::ValueToDouble(value);
        keys.push_back({std::move(key), row->Oid()});
      }
    }
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    return;  // the table stays in its order
  }
  const bool text = IsText(field);
  // Equal values fall back to the object id, since std::sort doesn't keep the order of equals. An
  // empty value with id 4 and the value 7 with ids 9 and 2 sort as 4, 2, 9.
  const auto less = [text](const std::pair<SortKey, std::int64_t>& a, const std::pair<SortKey, std::int64_t>& b) {
    if (a.first.null != b.first.null) return a.first.null;
    if (!a.first.null) {
      if (text) {
        const int compared = QString::localeAwareCompare(a.first.text, b.first.text);
        if (compared != 0) return compared < 0;
      } else if (a.first.number != b.first.number) {
        return a.first.number < b.first.number;
      }
    }
    return a.second < b.second;
  };
  std::sort(keys.begin(), keys.end(), less);
  // Reversing the finished order also puts empty values last and ties by falling id.
  if (order == Qt::DescendingOrder) std::reverse(keys.begin(), keys.end());

  emit layoutAboutToBeChanged();
  oids_.clear();
  for (const auto& key : keys) oids_.push_back(key.second);
  // The index must match the new order before layoutChanged goes out, because a listener may look
  // up rows by id at once. The pages are stored by row number and would show the old records.
  IndexRows();
  pages_.clear();
  emit layoutChanged();
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace quaro::desktop
