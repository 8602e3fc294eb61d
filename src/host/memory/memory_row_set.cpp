/*
 * Stores rows in a map keyed by object id, which gives the ascending order that Oids, ForEach and
 * Count walk in. Add, Store, Replace and AddField pass rows through Prepare, which fits them to
 * the field list, converts the values and stamps the object id. StorePrepared skips that step and
 * expects a row Prepare has already made.
 */
#include "host/memory/memory_row_set.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "util/error.h"
#include "util/number_text.h"

namespace quaro::host {

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  // The unsigned char parameter matters: std::toupper is undefined for negative char values.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return folded;
}

Value ConvertToFieldType(const FieldDef& field, const Value& value) {
  if (IsNull(value)) return value;
  switch (field.type) {
    case FieldType::SmallInteger:
    case FieldType::Integer:
      // Returned as it is, since a detour through double would lose digits beyond 53 bits.
      if (std::holds_alternative<std::int64_t>(value)) return value;
      // Halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as 4.
      return static_cast<std::int64_t>(RoundHalfEven(ValueToDouble(value)));
    case FieldType::Single:
    case FieldType::Double:
      return ValueToDouble(value);
    case FieldType::Text:
      return ValueToText(value);
    case FieldType::Geometry:
      return Value{};  // the shape travels as the row's shape
    case FieldType::Date:
    case FieldType::ObjectId:
      return value;
  }
  return value;
}

MemoryRowSet::MemoryRowSet(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

const FieldDef& MemoryRowSet::Field(int position) const {
  if (position < 0 || position >= FieldCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return fields_[static_cast<std::size_t>(position)];
}

int MemoryRowSet::FindField(std::string_view name) const {
  // The exact spelling wins over an earlier field that differs only in case; the constructor
  // accepts such pairs, AddField does not.
  for (int i = 0; i < FieldCount(); ++i)
    if (fields_[static_cast<std::size_t>(i)].name == name) return i;
  std::string folded = FoldCase(name);
  for (int i = 0; i < FieldCount(); ++i)
    if (FoldCase(fields_[static_cast<std::size_t>(i)].name) == folded) return i;
  return -1;
}

void MemoryRowSet::AddField(const FieldDef& field) {
  if (field.name.empty()) throw Error(errc::kHost, kErrorSource, "A field needs a name.");
  if (FindField(field.name) >= 0)
    throw Error(errc::kHost, kErrorSource, "The field \"" + field.name + "\" already exists.");
  fields_.push_back(field);
  // Preparing each row again widens it to the new field count, with nothing set in the last
  // position.
  for (auto& [oid, row] : rows_) row = Prepare(oid, row);
}

std::int64_t MemoryRowSet::Count(const Predicate& passes) const {
  return std::count_if(rows_.begin(), rows_.end(), [&](const auto& entry) { return passes(entry.second); });
}

Row MemoryRowSet::Get(std::int64_t oid) const {
  if (const Row* row = Find(oid)) return *row;
  throw Error(errc::kHost, kErrorSource, "There is no row with the object id " + FormatInteger(oid) + ".");
}

// The pointer leads into the map: it stays good while other rows come and go, but not past the
// removal of its own row.
const Row* MemoryRowSet::Find(std::int64_t oid) const {
  auto found = rows_.find(oid);
  return found == rows_.end() ? nullptr : &found->second;
}

std::vector<std::int64_t> MemoryRowSet::Oids() const {
  std::vector<std::int64_t> oids;
  oids.reserve(rows_.size());
  for (const auto& entry : rows_) oids.push_back(entry.first);
  return oids;
}

void MemoryRowSet::ForEach(const std::function<void(const Row&)>& visit) const {
  for (const auto& entry : rows_) visit(entry.second);
}

// Accepts rows shorter than the field list but not longer ones. The loop starts at 1 because
// whatever the caller put at position 0 gives way to the object id.
Row MemoryRowSet::Prepare(std::int64_t oid, const Row& row) const {
  if (row.FieldCount() > FieldCount())
    throw Error(errc::kHost, kErrorSource, "The row has more values than the table has fields.");
  Row stored(FieldCount());
  for (int i = 1; i < row.FieldCount(); ++i) stored.Set(i, ConvertToFieldType(Field(i), row.Get(i)));
  if (FieldCount() > 0) stored.Set(0, oid);
  stored.SetOid(oid);
  stored.SetShape(row.Shape());
  return stored;
}

std::int64_t MemoryRowSet::Add(const Row& row) {
  // The id is taken before the row is checked, so a refused row leaves a gap: if id 3 fails, the
  // next row gets 4.
  std::int64_t oid = ReserveOid();
  Store(oid, row);
  return oid;
}

// Overwrites a row that has this id and does not advance nextOid_, so ids should come from
// ReserveOid. After Store(5, ...) on a new set, the fifth Add would replace that row.
void MemoryRowSet::Store(std::int64_t oid, const Row& row) {
  Row stored = Prepare(oid, row);
  rows_.insert_or_assign(oid, std::move(stored));
}

void MemoryRowSet::Replace(std::int64_t oid, const Row& row) {
  auto found = rows_.find(oid);
  if (found == rows_.end())
    throw Error(errc::kHost, kErrorSource, "The row with the object id " + FormatInteger(oid) + " is gone.");
  // Prepare runs before the assignment, so a value that can't be converted leaves the old row in
  // place.
  found->second = Prepare(oid, row);
}

// An unknown id is ignored. Removed ids are not handed out again, as the counter only grows.
void MemoryRowSet::Remove(std::int64_t oid) { rows_.erase(oid); }

}  // namespace quaro::host
