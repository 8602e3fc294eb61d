#pragma once

// The run's area tables ("areaTemp", "areaTab", a scenario's table) in
// memory: a key per row and, per row, only the area values it holds, so
// that a million units with a class or two each cost tens of bytes a unit.
// Values are kept whole, as doubles: the run rounds a figure only when it
// writes it. Written to "temp" as dBASE tables only when a run keeps its
// intermediate data.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/table.h"
#include "host/workspace.h"

namespace quaro::engine {

class AreaTable final : public host::ITable {
 public:
  // fields: the object id, the key (held as text), then number fields.
  // A row that leaves a number field unset holds 0 there; a field added
  // later holds null in the rows already there.
  AreaTable(std::string name, std::string folder, std::vector<host::FieldDef> fields);

  std::string Name() const override { return name_; }
  std::string WorkspacePath() const override { return folder_; }

  int FieldCount() const override { return static_cast<int>(fields_.size()); }
  const host::FieldDef& Field(int position) const override;
  int FindField(std::string_view name) const override;
  // Number fields only (the areas a scenario adds).
  void AddField(const host::FieldDef& field) override;

  std::int64_t RowCount(const host::QueryFilter& filter = {}) const override;
  std::unique_ptr<host::ICursor> Search(const host::QueryFilter& filter = {}) override;
  std::unique_ptr<host::IUpdateCursor> Update(const host::QueryFilter& filter = {}) override;
  std::unique_ptr<host::IInsertCursor> Insert(bool buffered) override;
  host::Row GetRow(std::int64_t oid) override;

  // A new row of this key with these values (positions from 2 on; a
  // position not given reads as in an empty row), stored as Insert would
  // store a row holding them: for the tabulation's pass over every unit.
  std::int64_t AppendValues(const std::string& key, const std::vector<std::pair<int, double>>& values);

  // Writes the table under its name into the workspace.
  void WriteTo(host::IWorkspace& workspace) const;

  // Each live row's key (as text; empty for null) and, per field from
  // position 2 on, the value it holds there (null as NaN), without making
  // rows: for the passes over every unit.
  template <class Visit>
  void ForEachRow(Visit&& visit) const {
    std::vector<double> values;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      const Slot& at = slots_[slot];
      if (at.deleted) continue;
      values.assign(fields_.size(), 0.0);
      for (std::size_t f = 2; f < fields_.size(); ++f) values[f] = AbsentValue(f);
      for (std::uint32_t c = at.cellStart; c < at.cellStart + at.cellCount; ++c) values[cellFields_[c]] = cellValues_[c];
      visit(std::string_view(keys_).substr(at.keyStart, at.keyLength), values);
    }
  }

  // For the cursors: rows by position (object id - 1).
  std::size_t Slots() const { return slots_.size(); }
  bool IsLive(std::size_t slot) const { return !slots_[slot].deleted; }
  void Read(std::size_t slot, host::Row& row) const;
  void Write(std::size_t slot, const host::Row& row);
  void Remove(std::size_t slot) { slots_[slot].deleted = true; }
  std::int64_t Append(const host::Row& row);
  bool Passes(const host::Row& row, const host::QueryFilter& filter) const;

 private:
  struct Slot {
    std::uint32_t keyStart = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t cellStart = 0;
    std::uint16_t cellCount = 0;
    bool keyNull = false;
    bool deleted = false;
  };

  void CheckFilter(const host::QueryFilter& filter) const;
  double AbsentValue(std::size_t field) const;

  std::string name_;
  std::string folder_;
  std::vector<host::FieldDef> fields_;
  // Per field: what a row that holds no value there reads (0, or null
  // for a field added after rows were).
  std::vector<bool> absentIsNull_;
  std::vector<Slot> slots_;
  std::string keys_;
  // A row's values: (field, value) pairs, a row's together; null is NaN.
  std::vector<std::uint16_t> cellFields_;
  std::vector<double> cellValues_;
  // Reused by Write for the row it stores.
  std::vector<std::pair<std::uint16_t, double>> scratch_;
};

}  // namespace quaro::engine
