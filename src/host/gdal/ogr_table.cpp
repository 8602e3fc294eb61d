/*
 * Carries out table operations by handing them to the shared OgrStore and wrapping the outcome in
 * cursors or rows. Filtered searches and updates first collect the matching object ids, then let a
 * cursor fetch row by row. MakeOgrTable picks the class from whether the layer has geometry.
 */
#include "host/gdal/ogr_table.h"

#include <algorithm>

#include "host/gdal/feature_outline.h"
#include "host/gdal/ogr_cursors.h"
#include "host/gdal/parallel_read.h"
#include "util/error.h"

namespace quaro::host::gdal {

template <class Interface>
std::int64_t OgrTableBase<Interface>::RowCount(const QueryFilter& filter) const {
  // Without a filter the layer's own count will do; with one, the matching ids have to be gathered
  // and counted.
  if (filter.IsEmpty()) return store_->FeatureCount();
  return static_cast<std::int64_t>(store_->MatchingOids(filter).size());
}

template <class Interface>
std::unique_ptr<ICursor> OgrTableBase<Interface>::Search(const QueryFilter& filter) {
  // A layer nobody writes to is read in one pass; the rest by object id,
  // so that rows written meanwhile are seen as they are.
  if (filter.IsEmpty() && !store_->IsWritable()) return std::make_unique<OgrStreamCursor>(store_);
  return std::make_unique<OgrSearchCursor>(store_, store_->MatchingOids(filter), false);
}

template <class Interface>
std::unique_ptr<IUpdateCursor> OgrTableBase<Interface>::Update(const QueryFilter& filter) {
  // Must come before MatchingOids: it may reopen the dataset, and the ids should come from the
  // layer that is going to be written.
  store_->WritableLayer();
  return std::make_unique<OgrSearchCursor>(store_, store_->MatchingOids(filter), true);
}

template <class Interface>
std::unique_ptr<IInsertCursor> OgrTableBase<Interface>::Insert(bool buffered) {
  return std::make_unique<OgrInsertCursor>(store_, buffered);
}

template <class Interface>
Row OgrTableBase<Interface>::GetRow(std::int64_t oid) {
  // Fetch answers null for an id that isn't in the layer; here that becomes an error, so callers
  // always get a real row.
  OgrFeaturePtr feature = store_->Fetch(oid);
  if (!feature)
    throw Error(errc::kHost, kErrorSource, "No row with object id " + std::to_string(oid) + " in " + store_->Name());
  return store_->ToRow(feature.get());
}

void OgrFeatureClass::VisitOutlines(const std::vector<std::int64_t>* selection, int threads, int keyPosition,
                                    const std::function<void(const FeatureOutline&)>& visit) {
  // True means the parallel reader has visited everything; otherwise the plain cursor below does
  // the work.
  if (VisitShapefileOutlinesInParallel(*this, selection, threads, keyPosition, visit)) return;
  for (auto cursor = Search(); const Row* row = cursor->Next();) {
    // The selection must be sorted in ascending order, as binary search relies on it. A null
    // pointer selects all rows, an empty vector none.
    if (selection && !std::binary_search(selection->begin(), selection->end(), row->Oid())) continue;
    visit(OutlineOf(*row, keyPosition));
  }
}

// The header declares these two instantiations extern, and the member bodies live here, so a table
// over another interface needs its own line.
template class OgrTableBase<ITable>;
template class OgrTableBase<IFeatureClass>;

TablePtr MakeOgrTable(std::shared_ptr<OgrStore> store) {
  if (store->HasGeometry()) return std::make_shared<OgrFeatureClass>(std::move(store));
  return std::make_shared<OgrTable>(std::move(store));
}

}  // namespace quaro::host::gdal
