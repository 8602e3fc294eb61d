#pragma once

// Tables and feature classes: fields by position (the object id and, for a
// feature class, the geometry field count as positions), cursors with row
// buffers and values by position.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.h"
#include "host/query.h"
#include "host/types.h"

namespace quaro::host {

// One row or row buffer: a value per field position. The geometry of a
// feature sits at its shape field's position as the row's shape.
class Row {
 public:
  Row() = default;
  explicit Row(int fieldCount) : values_(static_cast<std::size_t>(fieldCount)) {}

  int FieldCount() const { return static_cast<int>(values_.size()); }
  const Value& Get(int position) const;
  void Set(int position, Value value);

  std::int64_t Oid() const { return oid_; }
  void SetOid(std::int64_t oid) { oid_ = oid; }

  const Geometry& Shape() const { return shape_; }
  void SetShape(Geometry shape) { shape_ = std::move(shape); }

 private:
  std::vector<Value> values_;
  Geometry shape_;
  std::int64_t oid_ = -1;
};

// A forward cursor. The row returned stays valid until the next call
// (recycling); nullptr after the last row.
class ICursor {
 public:
  virtual ~ICursor() = default;
  virtual const Row* Next() = 0;
};

// A cursor that can write the current row back or delete it.
class IUpdateCursor : public ICursor {
 public:
  virtual void UpdateRow(const Row& row) = 0;
  virtual void DeleteRow() = 0;
};

// Inserts rows; a buffered cursor may hold rows until Flush or destruction.
class IInsertCursor {
 public:
  virtual ~IInsertCursor() = default;
  virtual std::int64_t Insert(const Row& row) = 0;
  virtual void Flush() = 0;
};

class ITable {
 public:
  virtual ~ITable() = default;

  // The dataset's name (file name without extension for a shapefile).
  virtual std::string Name() const = 0;
  // The folder (workspace) that holds the dataset.
  virtual std::string WorkspacePath() const = 0;
  // Every file the data is read from (a shapefile's parts, a joined
  // table's file); empty for data that lives in memory.
  virtual std::vector<std::string> SourceFiles() const { return {}; }

  virtual int FieldCount() const = 0;
  virtual const FieldDef& Field(int position) const = 0;
  // Exact name first, then without regard to case; -1 when absent.
  virtual int FindField(std::string_view name) const = 0;
  virtual void AddField(const FieldDef& field) = 0;

  virtual std::int64_t RowCount(const QueryFilter& filter = {}) const = 0;
  virtual std::unique_ptr<ICursor> Search(const QueryFilter& filter = {}) = 0;
  virtual std::unique_ptr<IUpdateCursor> Update(const QueryFilter& filter = {}) = 0;
  virtual std::unique_ptr<IInsertCursor> Insert(bool buffered) = 0;
  // A row buffer sized for this table's fields.
  virtual Row CreateRowBuffer() const { return Row(FieldCount()); }
  // The row with this object id; raises an error when there is none.
  virtual Row GetRow(std::int64_t oid) = 0;
};

// What a check over every feature needs of it: its object id, its shape's
// envelope (none for a feature without a shape), whether the shape covers
// any area and whether the feature lacks a key.
struct FeatureOutline {
  std::int64_t oid = -1;
  bool hasShape = false;
  Envelope envelope;
  // False when the host finds that the shape, repaired as a run measures
  // it, covers no area; a host that can't tell leaves it true.
  bool hasArea = true;
  // The key field's value is null or empty text.
  bool keyMissing = false;
};

// Whether a key value is none: null, or empty text.
inline bool IsMissingKey(const Value& key) {
  const std::string* text = std::get_if<std::string>(&key);
  return IsNull(key) || (text && text->empty());
}

class IFeatureClass : public ITable {
 public:
  // Calls visit for every feature (only those whose object ids are in
  // `selection`, ascending, when it is given) in the class's order, its
  // key read from the field at keyPosition (-1: none). A host may read them
  // on up to `threads` threads (0: one per CPU) and still hands them over
  // in order, on the calling thread.
  virtual void VisitOutlines(const std::vector<std::int64_t>* selection, int /*threads*/, int keyPosition,
                             const std::function<void(const FeatureOutline&)>& visit) {
    for (auto cursor = Search(); const Row* row = cursor->Next();) {
      if (selection && !std::binary_search(selection->begin(), selection->end(), row->Oid())) continue;
      FeatureOutline outline{row->Oid(), !row->Shape().IsEmpty(), row->Shape().GetEnvelope()};
      outline.keyMissing = keyPosition >= 0 && IsMissingKey(row->Get(keyPosition));
      visit(outline);
    }
  }

  virtual GeometryType ShapeType() const = 0;
  virtual std::string ShapeFieldName() const = 0;
  virtual SpatialReference GetSpatialReference() const = 0;
  virtual Envelope Extent() const = 0;
  std::int64_t FeatureCount(const QueryFilter& filter = {}) const { return RowCount(filter); }
  // True for a class made by joining a table to a layer (the host's
  // relationship-query table).
  virtual bool IsJoined() const { return false; }
};

using TablePtr = std::shared_ptr<ITable>;
using FeatureClassPtr = std::shared_ptr<IFeatureClass>;

}  // namespace quaro::host
