/*
 * Answers reads by making each row on demand, and moves for good to a stored table on the first
 * write. Reading methods hand over to stored_ once it is set; until then MakeRow turns a position
 * into an object id and lets fill_ supply the values. AddField, Update and Insert go through
 * Stored(), which copies the rows once and drops what they were made from.
 */
#include "host/gdal/raster/computed_table.h"

#include <algorithm>

#include "host/query_match.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::host::gdal {

// Refills a single row, so the pointer from Next holds only until the next call, and the table
// must outlive the cursor. Finish a cursor before the first write to the table: Stored() leaves
// Size() at 0, and Next then returns null.
class ComputedTable::Cursor final : public ICursor {
 public:
  Cursor(const ComputedTable& table, QueryFilter filter)
      : table_(table), filter_(std::move(filter)), row_(table.FieldCount()) {}
  const Row* Next() override {
    while (next_ < table_.Size()) {
      table_.MakeRow(next_++, row_);
      if (table_.Passes(row_, filter_)) return &row_;
    }
    return nullptr;
  }

 private:
  const ComputedTable& table_;
  QueryFilter filter_;
  Row row_;
  std::size_t next_ = 0;
};

ComputedTable::ComputedTable(std::string name, std::vector<FieldDef> fields, std::vector<std::int64_t> oids, Fill fill)
    : name_(std::move(name)), fields_(std::move(fields)), oids_(std::move(oids)), fill_(std::move(fill)) {}

ComputedTable::ComputedTable(std::string name, std::vector<FieldDef> fields, std::int64_t rows, Fill fill)
    : name_(std::move(name)), fields_(std::move(fields)), dense_(true), rows_(rows), fill_(std::move(fill)) {}

// A field added after the move exists only in the stored table, so the count has to come from
// there.
int ComputedTable::FieldCount() const { return stored_ ? stored_->FieldCount() : static_cast<int>(fields_.size()); }

const FieldDef& ComputedTable::Field(int position) const {
  if (stored_) return stored_->Field(position);
  if (position < 0 || position >= static_cast<int>(fields_.size()))
    throw Error(errc::kHost, kErrorSource, "There is no field at position " + std::to_string(position) + ".");
  return fields_[static_cast<std::size_t>(position)];
}

int ComputedTable::FindField(std::string_view name) const {
  if (stored_) return stored_->FindField(name);
  // An exact match goes first. With fields "Count" and "COUNT", asking for "COUNT" finds the
  // second, while "count" falls through to the folded search and finds the first.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
  const std::string folded = FoldCase(name);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (FoldCase(fields_[i].name) == folded) return static_cast<int>(i);
  return -1;
}

// Callers reuse one Row for many positions, so fill_ has to set every field after the object id
// each time.
void ComputedTable::MakeRow(std::size_t index, Row& row) const {
  const std::int64_t oid = OidAt(index);
  row.SetOid(oid);
  row.Set(0, oid);
  fill_(oid, row);
}

// Runs before a row is made, so a bad filter fails in Search or RowCount and not midway through a
// cursor.
void ComputedTable::CheckFilter(const QueryFilter& filter) const {
  for (const AttributeCondition& condition : filter.attributes)
    if (FindField(condition.field) < 0)
      throw Error(errc::kHost, kErrorSource,
                  "The field \"" + condition.field + "\" does not exist in \"" + name_ + "\".");
  if (filter.spatial) throw Error(errc::kHost, kErrorSource, "A table without shapes cannot be searched by location.");
}

bool ComputedTable::Passes(const Row& row, const QueryFilter& filter) const {
  return MatchesAttributes(row, *this, filter);
}

std::int64_t ComputedTable::RowCount(const QueryFilter& filter) const {
  if (stored_) return stored_->RowCount(filter);
  CheckFilter(filter);
  // Without conditions the count is known without making a row.
  if (filter.attributes.empty()) return static_cast<std::int64_t>(Size());
  std::int64_t count = 0;
  Row row(FieldCount());
  for (std::size_t i = 0; i < Size(); ++i) {
    MakeRow(i, row);
    count += Passes(row, filter) ? 1 : 0;
  }
  return count;
}

std::unique_ptr<ICursor> ComputedTable::Search(const QueryFilter& filter) {
  if (stored_) return stored_->Search(filter);
  CheckFilter(filter);
  return std::make_unique<Cursor>(*this, filter);
}

Row ComputedTable::GetRow(std::int64_t oid) {
  if (stored_) return stored_->GetRow(oid);
  std::size_t index = 0;
  bool exists = false;
  if (dense_) {
    // Object id 5 sits at index 4; 0 and rows_ + 1 are refused.
    exists = oid >= 1 && oid <= rows_;
    index = exists ? static_cast<std::size_t>(oid - 1) : 0;
  } else {
    // The binary search needs ascending ids. Among 2, 5 and 9, asking for 5 gives index 1, while 7
    // lands on 9 and is refused.
    auto found = std::lower_bound(oids_.begin(), oids_.end(), oid);
    exists = found != oids_.end() && *found == oid;
    index = static_cast<std::size_t>(found - oids_.begin());
  }
  if (!exists)
    throw Error(errc::kHost, kErrorSource, "There is no row with the object id " + FormatInteger(oid) + ".");
  Row row(FieldCount());
  MakeRow(index, row);
  return row;
}

// Later calls return the same table. stored_ is set only after the last row is copied, so an
// exception on the way leaves the table computing its rows as before.
KeyedTable& ComputedTable::Stored() {
  if (!stored_) {
    auto stored = std::make_shared<KeyedTable>(name_, fields_);
    Row row(static_cast<int>(fields_.size()));
    for (std::size_t i = 0; i < Size(); ++i) {
      MakeRow(i, row);
      stored->Put(OidAt(i), row);
    }
    stored->SetWorkspacePath(workspacePath_);
    stored_ = std::move(stored);
    // Size, OidAt and MakeRow depend on these, so they are released only after the copy.
    oids_ = {};
    dense_ = false;
    fill_ = nullptr;
  }
  return *stored_;
}

void ComputedTable::AddField(const FieldDef& field) { Stored().AddField(field); }

std::unique_ptr<IUpdateCursor> ComputedTable::Update(const QueryFilter& filter) { return Stored().Update(filter); }

std::unique_ptr<IInsertCursor> ComputedTable::Insert(bool buffered) { return Stored().Insert(buffered); }

}  // namespace quaro::host::gdal
