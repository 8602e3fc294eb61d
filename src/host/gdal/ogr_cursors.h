#pragma once

// Cursors over an OGR layer. Search and update cursors walk the object ids
// that passed their filter and fetch each feature by id, so cursors can be
// nested and rows written back while another cursor reads the same layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/gdal/ogr_store.h"
#include "host/table.h"

namespace quaro::host::gdal {

class OgrSearchCursor : public IUpdateCursor {
 public:
  // writable: the cursor may write rows back (the layer is opened for
  // writing first).
  OgrSearchCursor(std::shared_ptr<OgrStore> store, std::vector<std::int64_t> oids, bool writable);
  ~OgrSearchCursor() override;
  OgrSearchCursor(const OgrSearchCursor&) = delete;
  OgrSearchCursor& operator=(const OgrSearchCursor&) = delete;

  const Row* Next() override;
  void UpdateRow(const Row& row) override;
  void DeleteRow() override;

 private:
  std::shared_ptr<OgrStore> store_;
  std::vector<std::int64_t> oids_;
  std::size_t next_ = 0;
  bool writable_;
  bool dirty_ = false;
  OgrFeaturePtr feature_;
  Row row_;
};

// A search of every row of a layer that is only read: one pass in the
// layer's order, each feature read once.
class OgrStreamCursor : public ICursor {
 public:
  explicit OgrStreamCursor(std::shared_ptr<OgrStore> store) : store_(std::move(store)) {}
  const Row* Next() override;

 private:
  std::shared_ptr<OgrStore> store_;
  std::uint64_t reading_ = 0;
  std::int64_t read_ = 0;
  bool done_ = false;
  Row row_;
};

class OgrInsertCursor : public IInsertCursor {
 public:
  // buffered: rows go into a transaction (where the format has them)
  // committed on Flush and at the end.
  OgrInsertCursor(std::shared_ptr<OgrStore> store, bool buffered);
  ~OgrInsertCursor() override;
  OgrInsertCursor(const OgrInsertCursor&) = delete;
  OgrInsertCursor& operator=(const OgrInsertCursor&) = delete;

  std::int64_t Insert(const Row& row) override;
  void Flush() override;

 private:
  std::shared_ptr<OgrStore> store_;
  bool buffered_;
  bool inTransaction_ = false;
};

}  // namespace quaro::host::gdal
