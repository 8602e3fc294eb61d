#pragma once

// The rows of an in-memory table or feature class: fields by position, rows
// by ascending object id, and the cursors over them. The object id sits at
// position 0 both as the row's Oid() and as its value.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/table.h"

namespace quaro::host {

class MemoryRowSet {
 public:
  using Predicate = std::function<bool(const Row&)>;

  explicit MemoryRowSet(std::vector<FieldDef> fields);

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int position) const;
  int FindField(std::string_view name) const;
  // A new field at the end; existing rows get a null there.
  void AddField(const FieldDef& field);

  std::int64_t Count(const Predicate& passes) const;
  // Cursors see the rows as they are when Next reaches them; rows deleted
  // meanwhile are skipped, rows added after the cursor was opened are not
  // visited. The row set must outlive its cursors.
  std::unique_ptr<ICursor> Search(Predicate passes);
  std::unique_ptr<IUpdateCursor> Update(Predicate passes);
  std::unique_ptr<IInsertCursor> Insert(bool buffered);

  // Raises an error when no row has this object id.
  Row Get(std::int64_t oid) const;
  const Row* Find(std::int64_t oid) const;
  std::vector<std::int64_t> Oids() const;
  void ForEach(const std::function<void(const Row&)>& visit) const;

  // Adds a row (values by position, possibly fewer than there are fields);
  // values are converted to their field's type. Returns the new object id.
  std::int64_t Add(const Row& row);
  void Store(std::int64_t oid, const Row& row);
  void Replace(std::int64_t oid, const Row& row);
  void Remove(std::int64_t oid);
  std::int64_t ReserveOid() { return nextOid_++; }
  // The row as it would be stored; raises the errors Add would raise.
  Row Prepare(std::int64_t oid, const Row& row) const;
  // Stores a row that Prepare(oid, ...) gave, as it is; rows stored in
  // ascending order go in without a search.
  void StorePrepared(std::int64_t oid, Row&& prepared) { rows_.insert_or_assign(rows_.end(), oid, std::move(prepared)); }

  // How often a buffered insert cursor has written its rows out (explicit
  // flushes and the one at its end), so tests can see a caller's batching.
  int BufferedFlushes() const { return bufferedFlushes_; }
  void CountBufferedFlush() { ++bufferedFlushes_; }

 private:
  std::vector<FieldDef> fields_;
  std::map<std::int64_t, Row> rows_;
  std::int64_t nextOid_ = 1;
  int bufferedFlushes_ = 0;
};

// The value as a field of this type holds it: whole numbers for integer
// fields (halves to even), doubles for real fields, texts for text fields.
// A text that holds no number raises a type-mismatch error in a numeric field.
Value ConvertToFieldType(const FieldDef& field, const Value& value);

// Upper-cases ASCII letters, for comparisons without regard to case.
std::string FoldCase(std::string_view text);

}  // namespace quaro::host
