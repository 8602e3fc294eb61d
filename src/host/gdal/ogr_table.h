#pragma once

// Tables and feature classes over an OGR layer.

#include <memory>
#include <string>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/ogr_store.h"
#include "host/table.h"

namespace quaro::host::gdal {

// The table operations, for both a table and a feature class.
template <class Interface>
class OgrTableBase : public Interface, public IGdalDataSource {
 public:
  explicit OgrTableBase(std::shared_ptr<OgrStore> store) : store_(std::move(store)) {}

  std::string Name() const override { return store_->Name(); }
  std::string WorkspacePath() const override { return store_->WorkspacePath(); }
  std::vector<std::string> SourceFiles() const override { return store_->SourceFiles(); }
  int FieldCount() const override { return static_cast<int>(store_->Fields().size()); }
  const FieldDef& Field(int position) const override { return store_->Field(position); }
  int FindField(std::string_view name) const override { return store_->FindField(name); }
  void AddField(const FieldDef& field) override { store_->AddField(field); }

  std::int64_t RowCount(const QueryFilter& filter = {}) const override;
  std::unique_ptr<ICursor> Search(const QueryFilter& filter = {}) override;
  std::unique_ptr<IUpdateCursor> Update(const QueryFilter& filter = {}) override;
  std::unique_ptr<IInsertCursor> Insert(bool buffered) override;
  Row GetRow(std::int64_t oid) override;

  DataSource Source() const override { return store_->Source(); }
  bool SourceExists() const override { return store_->SourceExists(); }
  const std::shared_ptr<OgrStore>& Store() const { return store_; }

 protected:
  std::shared_ptr<OgrStore> store_;
};

class OgrTable final : public OgrTableBase<ITable> {
 public:
  using OgrTableBase::OgrTableBase;
};

class OgrFeatureClass final : public OgrTableBase<IFeatureClass> {
 public:
  using OgrTableBase::OgrTableBase;
  GeometryType ShapeType() const override { return store_->ShapeType(); }
  std::string ShapeFieldName() const override { return "Shape"; }
  SpatialReference GetSpatialReference() const override { return store_->GetSpatialReference(); }
  Envelope Extent() const override { return store_->Extent(); }
  // A large shapefile only read is read in slices on a few threads; each
  // shape's area is found as a run measures it.
  void VisitOutlines(const std::vector<std::int64_t>* selection, int threads, int keyPosition,
                     const std::function<void(const FeatureOutline&)>& visit) override;
};

// A feature class when the layer has geometry, a table otherwise.
TablePtr MakeOgrTable(std::shared_ptr<OgrStore> store);

extern template class OgrTableBase<ITable>;
extern template class OgrTableBase<IFeatureClass>;

}  // namespace quaro::host::gdal
