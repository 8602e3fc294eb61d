/*
 * Reads and writes rows through a shared OgrStore, which each cursor keeps alive. The reading
 * cursors convert a feature into their own row_ and return its address, so the next successful
 * Next overwrites the row a caller holds. Changes reach the layer at once or through a
 * transaction, and Sync follows when the cursor ends or is flushed.
 */
#include "host/gdal/ogr_cursors.h"

#include "util/error.h"

namespace quaro::host::gdal {

OgrSearchCursor::OgrSearchCursor(std::shared_ptr<OgrStore> store, std::vector<std::int64_t> oids, bool writable)
    : store_(std::move(store)), oids_(std::move(oids)), writable_(writable) {}

OgrSearchCursor::~OgrSearchCursor() {
  if (dirty_) store_->Sync();
}

// Keeps the fetched feature as the current one for UpdateRow and DeleteRow. At the end it is
// released, so that both then raise an error.
const Row* OgrSearchCursor::Next() {
  while (next_ < oids_.size()) {
    feature_ = store_->Fetch(oids_[next_++]);
    if (!feature_) continue;  // deleted since the filter ran
    row_ = store_->ToRow(feature_.get());
    return &row_;
  }
  feature_.reset();
  return nullptr;
}

void OgrSearchCursor::UpdateRow(const Row& row) {
  if (!writable_) throw Error(errc::kHost, kErrorSource, "The cursor is read-only");
  if (!feature_) throw Error(errc::kHost, kErrorSource, "No current row to update");
  store_->FillFeature(feature_.get(), row);
  CheckOgr(OGR_L_SetFeature(store_->WritableLayer(), feature_.get()), "Cannot write a row of " + store_->Name());
  dirty_ = true;
}

void OgrSearchCursor::DeleteRow() {
  if (!writable_) throw Error(errc::kHost, kErrorSource, "The cursor is read-only");
  if (!feature_) throw Error(errc::kHost, kErrorSource, "No current row to delete");
  CheckOgr(OGR_L_DeleteFeature(store_->WritableLayer(), OGR_F_GetFID(feature_.get())),
           "Cannot delete a row of " + store_->Name());
  // Without a current feature, a second delete or an update raises an error until Next finds
  // another row.
  feature_.reset();
  dirty_ = true;
}

// read_ grows only after a successful read, so the store is given 0 for the first row and 1 for
// the second. done_ keeps calls after the end from asking the store again.
const Row* OgrStreamCursor::Next() {
  if (done_) return nullptr;
  OgrFeaturePtr feature = store_->ReadNext(reading_, read_);
  if (!feature) {
    done_ = true;
    return nullptr;
  }
  ++read_;
  row_ = store_->ToRow(feature.get());
  return &row_;
}

OgrInsertCursor::OgrInsertCursor(std::shared_ptr<OgrStore> store, bool buffered)
    : store_(std::move(store)), buffered_(buffered) {
  store_->WritableLayer();
}

OgrInsertCursor::~OgrInsertCursor() {
  try {
    Flush();
  } catch (...) {
    // Nothing may leave a destructor; callers that must know call Flush.
  }
}

std::int64_t OgrInsertCursor::Insert(const Row& row) {
  // The transaction starts with the first row, not with the cursor, and starts anew with the first
  // row after a Flush. Inside an outer transaction none is started, so Flush has none to commit.
  if (buffered_ && !inTransaction_ && !store_->OuterTransaction() && store_->SupportsTransactions()) {
    CheckOgr(GDALDatasetStartTransaction(store_->Dataset(), FALSE), "Cannot start writing to " + store_->Name());
    inTransaction_ = true;
  }
  OGRLayerH layer = store_->WritableLayer();
  OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
  store_->FillFeature(feature.get(), row);
  store_->BeforeWrite("Cannot insert a row into");
  store_->AfterWrite(OGR_L_CreateFeature(layer, feature.get()) == OGRERR_NONE, "Cannot insert a row into");
  return OGR_F_GetFID(feature.get());
}

void OgrInsertCursor::Flush() {
  if (inTransaction_) {
    // Cleared before the commit, so that if it fails, the destructor's Flush doesn't commit a
    // second time.
    inTransaction_ = false;
    CheckOgr(GDALDatasetCommitTransaction(store_->Dataset()), "Cannot commit rows to " + store_->Name());
  }
  store_->Sync();
}

}  // namespace quaro::host::gdal
