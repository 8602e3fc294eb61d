/*
 * Keeps rows as slots that point into shared storage: one string of key text and two parallel
 * arrays of field positions and values. A row stores just the values that differ from its fields'
 * absent values, and Read fills in the rest. Object ids are slot numbers plus one; removing a row
 * only marks its slot, so the other ids stay valid and none is reused. Cursors work on the table
 * by reference through Read, Write, Remove and Append, so the table must outlive them.
 */
#include "engine/area_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "host/query_match.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace {

bool IsNumber(host::FieldType type) { return type == host::FieldType::Double || type == host::FieldType::Single; }

// NaN stands for null among the values: no area is ever NaN, and a dBASE
// number field can't hold one.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

double AsNumber(const host::Value& value) { return host::IsNull(value) ? kNull : host::ValueToDouble(value); }

// Same bits of meaning: both null, or equal with the same sign (a -0 is
// kept as written).
bool SameNumber(double a, double b) {
  // NaN compares unequal even to itself, so two nulls have to be matched before the == below.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Where the next key or value goes; the table holds at most 4 G of each.
std::uint32_t Offset(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw Error(errc::kOutOfMemory, kErrorSource, "Out of memory (area table)");
  return static_cast<std::uint32_t>(size);
}

// Serves both Search and Update. Next fills the one row the cursor owns and hands out its address,
// so the row a caller holds changes at the next call. The filter is expected to have passed
// CheckFilter before the cursor is made.
class AreaCursor final : public host::IUpdateCursor {
 public:
  AreaCursor(AreaTable& table, host::QueryFilter filter)
      : table_(table), filter_(std::move(filter)), end_(table.Slots()), row_(table.FieldCount()) {}

  const host::Row* Next() override {
    while (next_ < end_) {
      const std::size_t slot = next_++;
      // Tested at the visit, not at opening, so a row removed in the meantime is skipped.
      if (!table_.IsLive(slot)) continue;
      table_.Read(slot, row_);
      if (!filter_.IsEmpty() && !table_.Passes(row_, filter_)) continue;
      current_ = slot;
      return &row_;
    }
    current_ = kNone;
    return nullptr;
  }
  void UpdateRow(const host::Row& row) override { table_.Write(Current(), row); }
  void DeleteRow() override {
    table_.Remove(Current());
    // With no current row, a second DeleteRow, or an UpdateRow before the next Next, raises an
    // error instead of touching the removed slot.
    current_ = kNone;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t Current() const {
    if (current_ == kNone) throw Error(errc::kHost, kErrorSource, "No current row");
    return current_;
  }

  AreaTable& table_;
  host::QueryFilter filter_;
  std::size_t next_ = 0;
  std::size_t end_;  // rows added after the cursor opened are not visited
  std::size_t current_ = kNone;
  host::Row row_;
};

class AreaInsertCursor final : public host::IInsertCursor {
 public:
  explicit AreaInsertCursor(AreaTable& table) : table_(table) {}
  std::int64_t Insert(const host::Row& row) override { return table_.Append(row); }
  // Each Insert has already stored its row in the table, so nothing is waiting.
  void Flush() override {}

 private:
  AreaTable& table_;
};

}  // namespace

AreaTable::AreaTable(std::string name, std::string folder, std::vector<host::FieldDef> fields)
    : name_(std::move(name)), folder_(std::move(folder)), fields_(std::move(fields)) {
  if (fields_.size() < 2 || fields_[0].type != host::FieldType::ObjectId)
    throw Error(errc::kInvalidProcedureCall, kErrorSource, "An area table starts with an object id and a key");
  // Cells keep their field position in 16 bits, and a slot counts its cells in 16 bits as well.
  if (fields_.size() > std::numeric_limits<std::uint16_t>::max())
    throw Error(errc::kInvalidProcedureCall, kErrorSource, "Too many fields for an area table");
  for (std::size_t i = 2; i < fields_.size(); ++i) {
    if (!IsNumber(fields_[i].type))
      throw Error(errc::kTypeMismatch, kErrorSource, "The area table field " + fields_[i].name + " is not a number");
  }
  absentIsNull_.assign(fields_.size(), false);
}

const host::FieldDef& AreaTable::Field(int position) const {
  if (position < 0 || position >= FieldCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return fields_[static_cast<std::size_t>(position)];
}

int AreaTable::FindField(std::string_view name) const {
  // An exact match wins over one that differs in case, wherever the two stand in the table.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (SameTextIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void AreaTable::AddField(const host::FieldDef& field) {
  if (!IsNumber(field.type))
    throw Error(errc::kTypeMismatch, kErrorSource, "The area table field " + field.name + " is not a number");
  if (FindField(field.name) >= 0)
    throw Error(errc::kKeyExists, kErrorSource, "The table " + name_ + " already has a field " + field.name);
  if (fields_.size() >= std::numeric_limits<std::uint16_t>::max())
    throw Error(errc::kInvalidProcedureCall, kErrorSource, "Too many fields for an area table");
  fields_.push_back(field);
  // Rows already there hold no cell for the new field, so the absent value alone decides what they
  // read: null here, or 0 if the table has no slots yet. Removed rows still count as slots.
  absentIsNull_.push_back(!slots_.empty());
}

double AreaTable::AbsentValue(std::size_t field) const { return absentIsNull_[field] ? kNull : 0.0; }

void AreaTable::CheckFilter(const host::QueryFilter& filter) const {
  if (filter.spatial)
    throw Error(errc::kHost, kErrorSource, "A table without shapes cannot be searched by location.");
  for (const host::AttributeCondition& condition : filter.attributes)
    if (FindField(condition.field) < 0)
      throw Error(errc::kHost, kErrorSource,
                  "The field \"" + condition.field + "\" does not exist in \"" + name_ + "\".");
}

bool AreaTable::Passes(const host::Row& row, const host::QueryFilter& filter) const {
  return host::MatchesAttributes(row, *this, filter);
}

std::int64_t AreaTable::RowCount(const host::QueryFilter& filter) const {
  CheckFilter(filter);
  std::int64_t count = 0;
  host::Row row(FieldCount());
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (!IsLive(slot)) continue;
    if (!filter.IsEmpty()) {
      Read(slot, row);
      if (!Passes(row, filter)) continue;
    }
    ++count;
  }
  return count;
}

std::unique_ptr<host::ICursor> AreaTable::Search(const host::QueryFilter& filter) {
  CheckFilter(filter);
  return std::make_unique<AreaCursor>(*this, filter);
}

std::unique_ptr<host::IUpdateCursor> AreaTable::Update(const host::QueryFilter& filter) {
  CheckFilter(filter);
  return std::make_unique<AreaCursor>(*this, filter);
}

std::unique_ptr<host::IInsertCursor> AreaTable::Insert(bool /*buffered*/) {
  return std::make_unique<AreaInsertCursor>(*this);
}

host::Row AreaTable::GetRow(std::int64_t oid) {
  // Valid ids run from 1 to the number of slots; the id of a removed row raises the same error.
  if (oid < 1 || static_cast<std::size_t>(oid) > slots_.size() || !IsLive(static_cast<std::size_t>(oid - 1)))
    throw Error(errc::kHost, kErrorSource, "No row with object id " + std::to_string(oid) + " in " + name_);
  host::Row row(FieldCount());
  Read(static_cast<std::size_t>(oid - 1), row);
  return row;
}

void AreaTable::Read(std::size_t slot, host::Row& row) const {
  if (row.FieldCount() != FieldCount()) row = host::Row(FieldCount());
  const Slot& at = slots_[slot];
  const auto oid = static_cast<std::int64_t>(slot) + 1;
  row.SetOid(oid);
  row.Set(0, oid);
  if (at.keyNull) {
    row.Set(1, host::Value());
  } else {
    row.Set(1, std::string(keys_, at.keyStart, at.keyLength));
  }
  // Each number field gets its absent value first, then the stored cells overwrite theirs. Callers
  // reuse one row for many slots, so without this pass figures of the previous row would remain.
  for (std::size_t f = 2; f < fields_.size(); ++f) {
    if (absentIsNull_[f]) {
      row.Set(static_cast<int>(f), host::Value());
    } else {
      row.Set(static_cast<int>(f), 0.0);
    }
  }
  for (std::uint32_t c = at.cellStart; c < at.cellStart + at.cellCount; ++c) {
    const double value = cellValues_[c];
    if (std::isnan(value)) {
      row.Set(cellFields_[c], host::Value());
    } else {
      row.Set(cellFields_[c], value);
    }
  }
}

// Replaces the whole row: a number field beyond the end of a shorter `row` falls back to its
// absent value.
void AreaTable::Write(std::size_t slot, const host::Row& row) {
  Slot& at = slots_[slot];
  const host::Value& key = row.FieldCount() > 1 ? row.Get(1) : host::Value();
  const bool keyNull = host::IsNull(key);
  const std::string text = keyNull ? std::string() : host::ValueToText(key);
  if (keyNull != at.keyNull || text != std::string_view(keys_).substr(at.keyStart, at.keyLength)) {
    at.keyNull = keyNull;
    // A key that fits is written over the old one without moving its neighbours; a longer one goes
    // to the end of `keys_`, and its old text stays behind unused. The room is measured by the
    // present length, so after "A12" becomes "B7" a later three-letter key moves to the end.
    if (text.size() <= at.keyLength) {
      keys_.replace(at.keyStart, text.size(), text);
    } else {
      at.keyStart = Offset(keys_.size());
      keys_ += text;
    }
    at.keyLength = static_cast<std::uint32_t>(text.size());
  }
  // The values that differ from what an empty row reads.
  std::vector<std::pair<std::uint16_t, double>>& cells = scratch_;
  cells.clear();
  const int last = std::min(row.FieldCount(), FieldCount());
  for (int f = 2; f < last; ++f) {
    const double value = AsNumber(row.Get(f));
    // In a field whose absent value is 0, a 0 takes no cell while a null or a -0 does; in a field
    // added after rows, null takes none and 0 does.
    if (!SameNumber(value, AbsentValue(static_cast<std::size_t>(f))))
      cells.emplace_back(static_cast<std::uint16_t>(f), value);
  }
  // A row's cells must lie together, so a larger set gets a new run at the end, while an equal or
  // smaller one overwrites the old run. A row that grows from two cells to three leaves its old
  // two behind.
  if (cells.size() > at.cellCount) {
    at.cellStart = Offset(cellValues_.size());
    cellFields_.resize(cellFields_.size() + cells.size());
    cellValues_.resize(cellValues_.size() + cells.size());
  }
  at.cellCount = static_cast<std::uint16_t>(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cellFields_[at.cellStart + i] = cells[i].first;
    cellValues_[at.cellStart + i] = cells[i].second;
  }
}

std::int64_t AreaTable::Append(const host::Row& row) {
  Slot slot;
  // The slot starts with no key text and no cells, which makes Write put the row's data at the end
  // of the shared storage.
  slot.keyStart = Offset(keys_.size());
  slot.cellStart = Offset(cellValues_.size());
  slots_.push_back(slot);
  Write(slots_.size() - 1, row);
  return static_cast<std::int64_t>(slots_.size());
}

std::int64_t AreaTable::AppendValues(const std::string& key, const std::vector<std::pair<int, double>>& values) {
  Slot slot;
  slot.keyStart = Offset(keys_.size());
  slot.keyLength = static_cast<std::uint32_t>(key.size());
  keys_ += key;
  slot.cellStart = Offset(cellValues_.size());
  for (const auto& [field, value] : values) {
    if (field < 2 || field >= FieldCount())
      throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
    const auto f = static_cast<std::size_t>(field);
    if (SameNumber(value, AbsentValue(f))) continue;
    cellFields_.push_back(static_cast<std::uint16_t>(field));
    cellValues_.push_back(value);
    ++slot.cellCount;
  }
  // The slot is added last, so a bad field position raised above leaves no half-made row, just key
  // text and cells that no slot points to.
  slots_.push_back(slot);
  return static_cast<std::int64_t>(slots_.size());
}

void AreaTable::WriteTo(host::IWorkspace& workspace) const {
  host::TablePtr table = workspace.CreateTable(name_, fields_);
  auto insert = table->Insert(true);
  host::Row row(FieldCount());
  host::Row buffer = table->CreateRowBuffer();
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (!IsLive(slot)) continue;
    Read(slot, row);
    // The object id at position 0 is not copied. The other fields are matched by position, which
    // relies on the created table keeping the order of `fields_`.
    for (int f = 1; f < std::min(buffer.FieldCount(), row.FieldCount()); ++f) buffer.Set(f, row.Get(f));
    insert->Insert(buffer);
  }
  insert->Flush();
}

}  // namespace quaro::engine
