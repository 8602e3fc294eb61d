/*
 * Keeps a layer's selection as a set of object ids, apart from the feature class, and runs queries
 * against it. Select fills the set from a query; SearchSelection and UpdateSelection query the
 * feature class and pass on only rows whose id is in the set. These three go through
 * FeatureClass(), which gives null once the source is gone, and raise an error then. Changes of
 * the selection end in SelectionChanged, which calls the listeners.
 */
#include "host/gdal/gdal_layers.h"


#include "host/gdal/gdal_data_source.h"
#include "host/selection.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// Rows of an inner cursor whose object ids are selected.
class SelectedRowsCursor : public IUpdateCursor {
 public:
  SelectedRowsCursor(std::unique_ptr<ICursor> inner, std::set<std::int64_t> selection)
      : inner_(std::move(inner)), selection_(std::move(selection)) {}

  // The inner cursor has already applied the filter, so a row must pass both tests: if it yields
  // ids 1, 2 and 3 while {2, 5} is selected, only row 2 comes out.
  const Row* Next() override {
    while (const Row* row = inner_->Next())
      if (selection_.count(row->Oid())) return row;
    return nullptr;
  }
  void UpdateRow(const Row& row) override { Writable().UpdateRow(row); }
  void DeleteRow() override { Writable().DeleteRow(); }

 private:
  IUpdateCursor& Writable() {
    // One class serves reading and updating, so whether writing is possible is found out here,
    // from the inner cursor's real type.
    auto* writable = dynamic_cast<IUpdateCursor*>(inner_.get());
    if (!writable) throw Error(errc::kHost, kErrorSource, "The cursor is read-only");
    return *writable;
  }
  std::unique_ptr<ICursor> inner_;
  std::set<std::int64_t> selection_;
};

}  // namespace

GdalFeatureLayer::GdalFeatureLayer(FeatureClassPtr featureClass, std::string name)
    : featureClass_(std::move(featureClass)), name_(std::move(name)),
      selectionListeners_(std::make_shared<std::map<int, std::function<void()>>>()) {
  if (name_.empty() && featureClass_) name_ = featureClass_->Name();
}

bool GdalFeatureLayer::Valid() const {
  if (!featureClass_) return false;
  auto* source = dynamic_cast<const IGdalDataSource*>(featureClass_.get());
  // A feature class that doesn't implement IGdalDataSource can't report a lost file and counts as
  // valid.
  return !source || source->SourceExists();
}

Envelope GdalFeatureLayer::Extent() const { return Valid() ? featureClass_->Extent() : Envelope{}; }

FeatureClassPtr GdalFeatureLayer::FeatureClass() const { return Valid() ? featureClass_ : nullptr; }

void GdalFeatureLayer::SetFeatureClass(FeatureClassPtr featureClass) {
  featureClass_ = std::move(featureClass);
  // Object ids mean something only within their own feature class; kept, they would select
  // unrelated rows in the new one. Listeners are called only if something was selected.
  if (!selection_.empty()) {
    selection_.clear();
    SelectionChanged();
  }
}

std::vector<std::int64_t> GdalFeatureLayer::SelectedOids() const { return {selection_.begin(), selection_.end()}; }

void GdalFeatureLayer::Select(const QueryFilter& filter, SelectionMethod method) {
  FeatureClassPtr featureClass = FeatureClass();
  if (!featureClass) throw Error(errc::kObjectNotSet, kErrorSource, "The data source of layer " + name_ + " is missing");
  // Ids are gathered apart from selection_, so a search that throws midway leaves the old
  // selection in place and tells no listener.
  std::set<std::int64_t> found;
  auto cursor = featureClass->Search(filter);
  while (const Row* row = cursor->Next()) found.insert(row->Oid());
  selection_ = CombineSelection(selection_, std::move(found), method);
  SelectionChanged();
}

void GdalFeatureLayer::SetSelection(std::vector<std::int64_t> oids) {
  // Duplicates collapse, and ids aren't checked against the feature class: {7, 3, 7} is kept as 3
  // and 7, a count of 2.
  selection_ = std::set<std::int64_t>(oids.begin(), oids.end());
  SelectionChanged();
}

void GdalFeatureLayer::ClearSelection() {
  selection_.clear();
  SelectionChanged();
}

std::unique_ptr<ICursor> GdalFeatureLayer::SearchSelection(const QueryFilter& filter) {
  FeatureClassPtr featureClass = FeatureClass();
  if (!featureClass) throw Error(errc::kObjectNotSet, kErrorSource, "The data source of layer " + name_ + " is missing");
  // The cursor gets its own copy of the selection, so changing the selection while rows are being
  // read doesn't alter which rows it returns.
  return std::make_unique<SelectedRowsCursor>(featureClass->Search(filter), selection_);
}

std::unique_ptr<IUpdateCursor> GdalFeatureLayer::UpdateSelection(const QueryFilter& filter) {
  FeatureClassPtr featureClass = FeatureClass();
  if (!featureClass) throw Error(errc::kObjectNotSet, kErrorSource, "The data source of layer " + name_ + " is missing");
  return std::make_unique<SelectedRowsCursor>(featureClass->Update(filter), selection_);
}

std::string GdalFeatureLayer::FieldAlias(const std::string& fieldName) const {
  // The layer's own alias wins over the feature class's, and the plain field name is the last
  // resort.
  if (auto alias = aliases_.find(fieldName); alias != aliases_.end()) return alias->second;
  if (featureClass_) {
    int position = featureClass_->FindField(fieldName);
    if (position >= 0 && !featureClass_->Field(position).alias.empty()) return featureClass_->Field(position).alias;
  }
  return fieldName;
}

void GdalFeatureLayer::SetFieldAlias(const std::string& fieldName, const std::string& alias) {
  aliases_[fieldName] = alias;
}

Subscription GdalFeatureLayer::OnSelectionChanged(std::function<void()> listener) {
  int id = nextListener_++;
  (*selectionListeners_)[id] = std::move(listener);
  std::weak_ptr<std::map<int, std::function<void()>>> weak = selectionListeners_;
  return Subscription([weak, id] {
    if (auto listeners = weak.lock()) listeners->erase(id);
  });
}

void GdalFeatureLayer::SelectionChanged() {
  auto listeners = *selectionListeners_;  // a listener may unsubscribe while called
  for (auto& [id, listener] : listeners) listener();
}

}  // namespace quaro::host::gdal
