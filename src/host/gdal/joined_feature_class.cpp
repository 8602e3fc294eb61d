/*
 * Shows a feature class and a table as one feature class whose rows are put together as they are
 * read. The constructor checks both keys, merges the field lists and loads the table into a map by
 * key, after which the table itself is no longer used. Search wraps the features' own cursor in a
 * JoinedCursor, which has Join add the table's values to a feature and Passes test the result;
 * RowCount uses the same path when there are attribute conditions, and GetRow calls Join directly.
 */
#include "host/gdal/joined_feature_class.h"

#include <algorithm>
#include <cctype>

#include "host/query_match.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// Being noreturn, it lets Update and Insert end without returning a cursor.
[[noreturn]] void ReadOnly(const std::string& name) {
  throw Error(errc::kPermissionDenied, kErrorSource, "The joined layer " + name + " is read-only");
}

// The row Next returns is the cursor's own and is overwritten by the following call, so a caller
// that keeps it must copy it. The shared pointer keeps the join's map alive as long as the cursor.
class JoinedCursor : public ICursor {
 public:
  JoinedCursor(std::shared_ptr<const JoinedFeatureClass> joined, std::unique_ptr<ICursor> features, QueryFilter filter)
      : joined_(std::move(joined)), features_(std::move(features)), filter_(std::move(filter)) {}

  const Row* Next() override {
    while (const Row* feature = features_->Next()) {
      row_ = joined_->Join(*feature);
      if (joined_->Passes(row_, filter_)) return &row_;
    }
    return nullptr;
  }

 private:
  std::shared_ptr<const JoinedFeatureClass> joined_;
  std::unique_ptr<ICursor> features_;
  QueryFilter filter_;
  Row row_;
};

// The attribute conditions are held back because they may name fields of the table, which the
// feature class doesn't know; they are tested on the joined row instead.
QueryFilter SpatialPart(const QueryFilter& filter) {
  QueryFilter spatial;
  spatial.spatial = filter.spatial;
  return spatial;
}

}  // namespace

JoinedFeatureClass::JoinedFeatureClass(FeatureClassPtr features, const std::string& featureKey, TablePtr table,
                                       const std::string& tableKey)
    : features_(std::move(features)) {
  if (!features_ || !table) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  featureKey_ = features_->FindField(featureKey);
  if (featureKey_ < 0) throw Error(errc::kHost, kErrorSource, "No field " + featureKey + " in " + features_->Name());
  int tableKeyPosition = table->FindField(tableKey);
  if (tableKeyPosition < 0) throw Error(errc::kHost, kErrorSource, "No field " + tableKey + " in " + table->Name());
  for (int i = 0; i < features_->FieldCount(); ++i) fields_.push_back(features_->Field(i));
  // Table field i lands at the class's field count + i - 1: after 4 class fields, table fields 1
  // and 2 become 4 and 5. The class's fields keep their positions, so featureKey_ fits both lists.
  for (int i = 1; i < table->FieldCount(); ++i) fields_.push_back(table->Field(i));
  // Changes the copies held here; the definitions in the class and the table stay as they are.
  for (FieldDef& field : fields_) field.editable = false;
  tableFiles_ = table->SourceFiles();
  auto cursor = table->Search();
  while (const Row* row = cursor->Next()) {
    // Keys meet as text, so key fields of different types match when their values read the same.
    std::string key = ValueToText(row->Get(tableKeyPosition));
    if (tableRows_.count(key)) continue;  // one-to-one: the first row of a key wins
    std::vector<Value> values;
    for (int i = 1; i < table->FieldCount(); ++i) values.push_back(row->Get(i));
    tableRows_.emplace(std::move(key), std::move(values));
  }
}

std::vector<std::string> JoinedFeatureClass::SourceFiles() const {
  std::vector<std::string> files = features_->SourceFiles();
  files.insert(files.end(), tableFiles_.begin(), tableFiles_.end());
  return files;
}

const FieldDef& JoinedFeatureClass::Field(int position) const {
  if (position < 0 || position >= FieldCount()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return fields_[static_cast<std::size_t>(position)];
}

int JoinedFeatureClass::FindField(std::string_view name) const {
  // An exact match anywhere goes before one that differs in case: with fields "Name" and "NAME",
  // "NAME" finds the second and "name" the first. A name that both sides hold finds the class's
  // field, as it comes first; the table's is then reached by position.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
  auto same = [name](const std::string& other) {
    return other.size() == name.size() && std::equal(other.begin(), other.end(), name.begin(), [](unsigned char a, unsigned char b) {
             return std::tolower(a) == std::tolower(b);
           });
  };
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (same(fields_[i].name)) return static_cast<int>(i);
  return -1;
}

void JoinedFeatureClass::AddField(const FieldDef&) { ReadOnly(Name()); }

std::int64_t JoinedFeatureClass::RowCount(const QueryFilter& filter) const {
  // The join neither adds nor drops features, so without attribute conditions the class's own
  // count holds. Otherwise the joined rows have to be walked and tested.
  if (filter.attributes.empty()) return features_->RowCount(filter);
  std::int64_t count = 0;
  JoinedCursor cursor(shared_from_this(), features_->Search(SpatialPart(filter)), filter);
  while (cursor.Next()) ++count;
  return count;
}

std::unique_ptr<ICursor> JoinedFeatureClass::Search(const QueryFilter& filter) {
  // Checked before reading starts, since Passes would merely reject the rows and an unknown field
  // would look like an empty result.
  for (const AttributeCondition& condition : filter.attributes)
    if (FindField(condition.field) < 0) throw Error(errc::kHost, kErrorSource, "No field " + condition.field + " in " + Name());
  return std::make_unique<JoinedCursor>(shared_from_this(), features_->Search(SpatialPart(filter)), filter);
}

std::unique_ptr<IUpdateCursor> JoinedFeatureClass::Update(const QueryFilter&) { ReadOnly(Name()); }

std::unique_ptr<IInsertCursor> JoinedFeatureClass::Insert(bool) { ReadOnly(Name()); }

Row JoinedFeatureClass::GetRow(std::int64_t oid) { return Join(features_->GetRow(oid)); }

DataSource JoinedFeatureClass::Source() const { return DataSourceOf(*features_); }

bool JoinedFeatureClass::SourceExists() const {
  auto* source = dynamic_cast<const IGdalDataSource*>(features_.get());
  // A class that is no IGdalDataSource can't be asked and counts as existing. The table's files
  // play no part in the answer.
  return !source || source->SourceExists();
}

Row JoinedFeatureClass::Join(const Row& feature) const {
  Row row(FieldCount());
  row.SetOid(feature.Oid());
  row.SetShape(feature.Shape());
  for (int i = 0; i < feature.FieldCount(); ++i) row.Set(i, feature.Get(i));
  const Value& key = feature.Get(featureKey_);
  // A null key is not looked up, so such a feature joins no table row, whatever the table holds.
  auto match = IsNull(key) ? tableRows_.end() : tableRows_.find(ValueToText(key));
  // The table's values follow the feature's: with 4 feature fields, values 0 and 1 go to positions
  // 4 and 5. Without a match those positions stay as the new row has them.
  if (match != tableRows_.end())
    for (std::size_t j = 0; j < match->second.size(); ++j)
      row.Set(feature.FieldCount() + static_cast<int>(j), match->second[j]);
  return row;
}

bool JoinedFeatureClass::Passes(const Row& row, const QueryFilter& filter) const {
  // The conditions must hold together; with none, the row passes.
  return std::all_of(filter.attributes.begin(), filter.attributes.end(), [&](const AttributeCondition& condition) {
    int position = FindField(condition.field);
    return position >= 0 && MatchesCondition(row.Get(position), condition.op, condition.value);
  });
}

}  // namespace quaro::host::gdal
