/*
 * Keeps a layer's selection as a set of object ids, apart from the feature class that holds the
 * rows. Selecting runs a search on the class and combines the ids found with the current set.
 * Reading or updating the selection opens a cursor on the class with the caller's filter and drops
 * rows that are not selected. Operations that need the class go through RequireClass, which raises
 * an error when the layer has none or is invalid.
 */
#include "host/memory/memory_feature_layer.h"


#include "host/selection.h"
#include "util/error.h"

namespace quaro::host {
namespace {

// Passes on the rows of the inner cursor whose object id is selected.
template <class Base>
class SelectedRows : public Base {
 public:
  // The selection is held by value, so changing the layer's selection while a cursor is open does
  // not affect what that cursor returns.
  SelectedRows(std::unique_ptr<Base> inner, std::set<std::int64_t> selection)
      : inner_(std::move(inner)), selection_(std::move(selection)) {}

  const Row* Next() override {
    // The inner cursor has already applied the filter, so only membership is tested here.
    while (const Row* row = inner_->Next())
      if (selection_.count(row->Oid())) return row;
    return nullptr;
  }

 protected:
  std::unique_ptr<Base> inner_;

 private:
  std::set<std::int64_t> selection_;
};

// Next stops the inner cursor on the very row it returns, so forwarding an update or delete
// reaches the row the caller is looking at.
class SelectedUpdates final : public SelectedRows<IUpdateCursor> {
 public:
  using SelectedRows::SelectedRows;
  void UpdateRow(const Row& row) override { inner_->UpdateRow(row); }
  void DeleteRow() override { inner_->DeleteRow(); }
};

}  // namespace

// The base is initialized before featureClass_, so the class's name is read before the pointer is
// moved away.
MemoryFeatureLayer::MemoryFeatureLayer(FeatureClassPtr featureClass, std::string name)
    : MemoryLayerBase(name.empty() && featureClass ? featureClass->Name() : std::move(name)),
      featureClass_(std::move(featureClass)) {}

Envelope MemoryFeatureLayer::Extent() const {
  auto featureClass = FeatureClass();
  return featureClass ? featureClass->Extent() : Envelope{};
}

FeatureClassPtr MemoryFeatureLayer::FeatureClass() const { return Valid() ? featureClass_ : nullptr; }

void MemoryFeatureLayer::SetFeatureClass(FeatureClassPtr featureClass) {
  featureClass_ = std::move(featureClass);
  // Object ids mean something only within their own class, so the old ones could pick unrelated
  // rows in the new one.
  selection_.clear();
}

FeatureClassPtr MemoryFeatureLayer::RequireClass() const {
  auto featureClass = FeatureClass();
  if (!featureClass)
    throw Error(errc::kObjectNotSet, kErrorSource, "The layer \"" + Name() + "\" has no data source.");
  return featureClass;
}

std::vector<std::int64_t> MemoryFeatureLayer::SelectedOids() const {
  return {selection_.begin(), selection_.end()};
}

void MemoryFeatureLayer::Select(const QueryFilter& filter, SelectionMethod method) {
  std::set<std::int64_t> found;
  auto cursor = RequireClass()->Search(filter);
  while (const Row* row = cursor->Next()) found.insert(row->Oid());

  // Replaced only after the search has finished, so an error while searching leaves the old
  // selection as it was.
  selection_ = CombineSelection(selection_, std::move(found), method);
}

// The set sorts and removes duplicates: {3, 1, 3} becomes {1, 3}, with a count of 2. Ids are not
// checked against the class; one without a row still counts but never comes out of a cursor.
void MemoryFeatureLayer::SetSelection(std::vector<std::int64_t> oids) { selection_ = {oids.begin(), oids.end()}; }

std::unique_ptr<ICursor> MemoryFeatureLayer::SearchSelection(const QueryFilter& filter) {
  return std::make_unique<SelectedRows<ICursor>>(RequireClass()->Search(filter), selection_);
}

std::unique_ptr<IUpdateCursor> MemoryFeatureLayer::UpdateSelection(const QueryFilter& filter) {
  return std::make_unique<SelectedUpdates>(RequireClass()->Update(filter), selection_);
}

std::string MemoryFeatureLayer::FieldAlias(const std::string& fieldName) const {
  // The layer's own alias wins, even an empty one. This lookup is case-sensitive and works without
  // a valid class.
  if (auto found = aliases_.find(fieldName); found != aliases_.end()) return found->second;
  if (auto featureClass = FeatureClass()) {
    int position = featureClass->FindField(fieldName);
    if (position >= 0 && !featureClass->Field(position).alias.empty()) return featureClass->Field(position).alias;
  }
  // Reached when there is no usable class, the field is unknown, or its alias is empty.
  return fieldName;
}

void MemoryFeatureLayer::SetFieldAlias(const std::string& fieldName, const std::string& alias) {
  aliases_[fieldName] = alias;
}

MemoryFeatureClassPtr MemoryFeatureLayer::MemoryClass() const {
  // RequireClass raises first when there is no class, so a null result here means a class of
  // another type.
  auto memoryClass = std::dynamic_pointer_cast<MemoryFeatureClass>(RequireClass());
  if (!memoryClass)
    throw Error(errc::kTypeMismatch, kErrorSource, "The layer \"" + Name() + "\" is not over an in-memory class.");
  return memoryClass;
}

std::int64_t MemoryFeatureLayer::AddFeature(Geometry shape, const std::vector<Value>& attributes) {
  return MemoryClass()->AddFeature(std::move(shape), attributes);
}

MemoryFeatureLayerPtr MakeFeatureLayer(std::string name, GeometryType shapeType, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference) {
  // No layer name is passed on, so the layer takes the name from its new class.
  return std::make_shared<MemoryFeatureLayer>(
      MakeFeatureClass(std::move(name), shapeType, fields, std::move(spatialReference)));
}

MemoryFeatureLayerPtr MakePolygonLayer(std::string name, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference) {
  return MakeFeatureLayer(std::move(name), GeometryType::Polygon, fields, std::move(spatialReference));
}

}  // namespace quaro::host
