#pragma once

// In-memory tables for tests and for results that live only during a run:
// fields given at creation (the object id "OID" first), rows held in memory,
// typed filters evaluated row by row.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/memory/memory_row_set.h"
#include "host/query_match.h"
#include "host/table.h"
#include "util/error.h"

namespace quaro::host {

// A field in a builder's short form: {"SHED_ID", FieldType::Integer}.
struct FieldSpec {
  std::string name;
  FieldType type = FieldType::Text;
  int length = 0;
};

std::vector<FieldDef> ToFieldDefs(const std::vector<FieldSpec>& specs);
FieldDef ObjectIdField();

// What MemoryTable and MemoryFeatureClass share; Interface is ITable or
// IFeatureClass.
template <class Interface>
class MemoryTableBase : public Interface {
 public:
  std::string Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string WorkspacePath() const override { return workspacePath_; }
  void SetWorkspacePath(std::string path) { workspacePath_ = std::move(path); }

  int FieldCount() const override { return rows_.FieldCount(); }
  const FieldDef& Field(int position) const override { return rows_.Field(position); }
  int FindField(std::string_view name) const override { return rows_.FindField(name); }
  void AddField(const FieldDef& field) override { rows_.AddField(field); }

  std::int64_t RowCount(const QueryFilter& filter = {}) const override {
    CheckFilter(filter);
    return rows_.Count([&](const Row& row) { return Passes(row, filter); });
  }
  std::unique_ptr<ICursor> Search(const QueryFilter& filter = {}) override {
    CheckFilter(filter);
    return rows_.Search([this, filter](const Row& row) { return Passes(row, filter); });
  }
  std::unique_ptr<IUpdateCursor> Update(const QueryFilter& filter = {}) override {
    CheckFilter(filter);
    return rows_.Update([this, filter](const Row& row) { return Passes(row, filter); });
  }
  std::unique_ptr<IInsertCursor> Insert(bool buffered) override { return rows_.Insert(buffered); }
  Row GetRow(std::int64_t oid) override { return rows_.Get(oid); }

  // Test filling: the attribute values in field order from the first
  // attribute field (after the object id and, for features, the shape).
  std::int64_t AddRow(const std::vector<Value>& attributes) { return rows_.Add(Buffer(attributes)); }

  int FirstAttributePosition() const { return firstAttribute_; }
  // Buffered insert cursors' flushes so far (explicit ones and final ones).
  int BufferedFlushes() const { return rows_.BufferedFlushes(); }
  std::vector<std::int64_t> Oids() const { return rows_.Oids(); }

 protected:
  MemoryTableBase(std::string name, std::vector<FieldDef> fields, int firstAttribute)
      : rows_(std::move(fields)), name_(std::move(name)), firstAttribute_(firstAttribute) {}

  // A spatial condition needs shapes; only feature classes have them.
  virtual bool PassesSpatial(const Row& /*row*/, const SpatialCondition& /*condition*/) const {
    throw Error(errc::kHost, kErrorSource, "A table without shapes cannot be searched by location.");
  }

  Row Buffer(const std::vector<Value>& attributes) const {
    if (firstAttribute_ + static_cast<int>(attributes.size()) > FieldCount())
      throw Error(errc::kHost, kErrorSource, "More values than \"" + name_ + "\" has fields.");
    Row row(FieldCount());
    for (std::size_t i = 0; i < attributes.size(); ++i) row.Set(firstAttribute_ + static_cast<int>(i), attributes[i]);
    return row;
  }

  MemoryRowSet rows_;

 private:
  // Missing fields fail when the cursor opens, not at the first row.
  void CheckFilter(const QueryFilter& filter) const {
    for (const AttributeCondition& condition : filter.attributes)
      if (FindField(condition.field) < 0)
        throw Error(errc::kHost, kErrorSource,
                    "The field \"" + condition.field + "\" does not exist in \"" + name_ + "\".");
  }

  bool Passes(const Row& row, const QueryFilter& filter) const {
    if (filter.spatial && !PassesSpatial(row, *filter.spatial)) return false;
    return MatchesAttributes(row, *this, filter);
  }

  std::string name_;
  std::string workspacePath_;
  int firstAttribute_;
};

class MemoryTable final : public MemoryTableBase<ITable> {
 public:
  // An "OID" field is put first unless the first field given is already an
  // object id.
  MemoryTable(std::string name, std::vector<FieldDef> fields);
};

using MemoryTablePtr = std::shared_ptr<MemoryTable>;

MemoryTablePtr MakeTable(std::string name, const std::vector<FieldSpec>& fields);

}  // namespace quaro::host
