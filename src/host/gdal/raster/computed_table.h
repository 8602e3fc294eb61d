#pragma once

// A result table whose rows are made when they are read, from data the
// raster host keeps anyway (the tabulation's counts, the zone keys), so
// that a million zones cost no stored rows. Rows carry given object ids,
// ascending. Writing to it (a new field, an update, an insert) first
// stores every row as a plain in-memory table, which then takes over.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gdal/raster/keyed_table.h"
#include "host/table.h"

namespace quaro::host::gdal {

class ComputedTable final : public ITable {
 public:
  // Fills fields 1 and up of the row with this object id, with values of
  // its fields' types.
  using Fill = std::function<void(std::int64_t oid, Row& row)>;

  // fields start with the object id; oids ascending.
  ComputedTable(std::string name, std::vector<FieldDef> fields, std::vector<std::int64_t> oids, Fill fill);
  // Rows with object ids 1 to rows.
  ComputedTable(std::string name, std::vector<FieldDef> fields, std::int64_t rows, Fill fill);

  std::string Name() const override { return name_; }
  std::string WorkspacePath() const override { return workspacePath_; }
  void SetWorkspacePath(std::string path) { workspacePath_ = std::move(path); }

  int FieldCount() const override;
  const FieldDef& Field(int position) const override;
  int FindField(std::string_view name) const override;
  void AddField(const FieldDef& field) override;

  std::int64_t RowCount(const QueryFilter& filter = {}) const override;
  std::unique_ptr<ICursor> Search(const QueryFilter& filter = {}) override;
  std::unique_ptr<IUpdateCursor> Update(const QueryFilter& filter = {}) override;
  std::unique_ptr<IInsertCursor> Insert(bool buffered) override;
  Row GetRow(std::int64_t oid) override;

 private:
  class Cursor;
  std::size_t Size() const { return dense_ ? static_cast<std::size_t>(rows_) : oids_.size(); }
  std::int64_t OidAt(std::size_t index) const { return dense_ ? static_cast<std::int64_t>(index) + 1 : oids_[index]; }
  void MakeRow(std::size_t index, Row& row) const;
  void CheckFilter(const QueryFilter& filter) const;
  bool Passes(const Row& row, const QueryFilter& filter) const;
  KeyedTable& Stored();

  std::string name_;
  std::string workspacePath_;
  std::vector<FieldDef> fields_;
  bool dense_ = false;
  std::int64_t rows_ = 0;
  std::vector<std::int64_t> oids_;
  Fill fill_;
  std::shared_ptr<KeyedTable> stored_;  // once written to
};

}  // namespace quaro::host::gdal
