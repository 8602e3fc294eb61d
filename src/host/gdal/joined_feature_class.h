#pragma once

// A feature class joined to a table on a key: each feature carries the
// attributes of the first table row whose key equals its own (nulls when
// none does). Fields: the class's, then the table's without its object id.
// Read-only; the table is read once when the join is made.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/gdal/gdal_data_source.h"
#include "host/table.h"

namespace quaro::host::gdal {

class JoinedFeatureClass : public IFeatureClass,
                           public IGdalDataSource,
                           public std::enable_shared_from_this<JoinedFeatureClass> {
 public:
  // Raises when a key field is missing. Made with make_shared: cursors keep
  // the class alive.
  JoinedFeatureClass(FeatureClassPtr features, const std::string& featureKey, TablePtr table,
                     const std::string& tableKey);

  std::string Name() const override { return features_->Name(); }
  std::string WorkspacePath() const override { return features_->WorkspacePath(); }
  std::vector<std::string> SourceFiles() const override;
  int FieldCount() const override { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int position) const override;
  int FindField(std::string_view name) const override;
  void AddField(const FieldDef& field) override;

  std::int64_t RowCount(const QueryFilter& filter = {}) const override;
  std::unique_ptr<ICursor> Search(const QueryFilter& filter = {}) override;
  std::unique_ptr<IUpdateCursor> Update(const QueryFilter& filter = {}) override;
  std::unique_ptr<IInsertCursor> Insert(bool buffered) override;
  Row GetRow(std::int64_t oid) override;

  GeometryType ShapeType() const override { return features_->ShapeType(); }
  std::string ShapeFieldName() const override { return features_->ShapeFieldName(); }
  SpatialReference GetSpatialReference() const override { return features_->GetSpatialReference(); }
  Envelope Extent() const override { return features_->Extent(); }
  bool IsJoined() const override { return true; }

  DataSource Source() const override;
  bool SourceExists() const override;

  // The joined row of a feature row.
  Row Join(const Row& feature) const;
  // True when the joined row passes the filter's attribute conditions.
  bool Passes(const Row& row, const QueryFilter& filter) const;

 private:
  FeatureClassPtr features_;
  std::vector<std::string> tableFiles_;
  int featureKey_;
  std::vector<FieldDef> fields_;
  std::map<std::string, std::vector<Value>> tableRows_;  // key as text -> attributes
};

}  // namespace quaro::host::gdal
