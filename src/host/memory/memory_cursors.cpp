/*
 * Implements the cursors a row set hands out: one class serves both searching and updating,
 * another inserts. They work on the row set by reference, so it must outlive them. A buffered
 * insert cursor holds rows back until it is flushed or destroyed.
 */
#include <utility>
#include <vector>

#include "host/memory/memory_row_set.h"
#include "util/error.h"

namespace quaro::host {
namespace {

// Walks a snapshot of the object ids taken when the cursor opens.
class MemorySearchCursor : public IUpdateCursor {
 public:
  MemorySearchCursor(MemoryRowSet& rows, MemoryRowSet::Predicate passes)
      : rows_(rows), passes_(std::move(passes)), oids_(rows.Oids()) {}

  const Row* Next() override {
    hasCurrent_ = false;
    while (next_ < oids_.size()) {
      // A row removed since the cursor opened is no longer found and is skipped; ids added later
      // are not in the snapshot.
      const Row* row = rows_.Find(oids_[next_++]);
      if (row && passes_(*row)) {
        // The caller gets the cursor's own copy, which the next call to Next may overwrite.
        current_ = *row;
        hasCurrent_ = true;
        return &current_;
      }
    }
    return nullptr;
  }

  void UpdateRow(const Row& row) override { rows_.Replace(CurrentOid(), row); }

  void DeleteRow() override {
    rows_.Remove(CurrentOid());
    // A second delete, or an update after a delete, now raises an error until Next finds another
    // row.
    hasCurrent_ = false;
  }

 private:
  std::int64_t CurrentOid() const {
    if (!hasCurrent_) throw Error(errc::kHost, kErrorSource, "The cursor has no current row.");
    return current_.Oid();
  }

  MemoryRowSet& rows_;
  MemoryRowSet::Predicate passes_;
  std::vector<std::int64_t> oids_;
  std::size_t next_ = 0;
  Row current_;
  bool hasCurrent_ = false;
};

class MemoryInsertCursor : public IInsertCursor {
 public:
  MemoryInsertCursor(MemoryRowSet& rows, bool buffered) : rows_(rows), buffered_(buffered) {}
  ~MemoryInsertCursor() override {
    if (buffered_) WriteOut();
  }
  MemoryInsertCursor(const MemoryInsertCursor&) = delete;
  MemoryInsertCursor& operator=(const MemoryInsertCursor&) = delete;

  std::int64_t Insert(const Row& row) override {
    if (!buffered_) return rows_.Add(row);
    // Converted now, so that a bad value fails here and not in the flush.
    std::int64_t oid = rows_.ReserveOid();
    pending_.emplace_back(oid, rows_.Prepare(oid, row));
    return oid;
  }

  void Flush() override {
    if (buffered_) WriteOut();
  }

 private:
  void WriteOut() {
    // Counted even with nothing pending: one Flush followed by destruction counts two.
    rows_.CountBufferedFlush();
    // Emptying the list before storing keeps a later flush or the destructor from storing the same
    // rows again.
    auto pending = std::exchange(pending_, {});
    for (const auto& [oid, row] : pending) rows_.Store(oid, row);
  }

  MemoryRowSet& rows_;
  bool buffered_;
  std::vector<std::pair<std::int64_t, Row>> pending_;
};

}  // namespace

std::unique_ptr<ICursor> MemoryRowSet::Search(Predicate passes) {
  return std::make_unique<MemorySearchCursor>(*this, std::move(passes));
}

std::unique_ptr<IUpdateCursor> MemoryRowSet::Update(Predicate passes) {
  return std::make_unique<MemorySearchCursor>(*this, std::move(passes));
}

std::unique_ptr<IInsertCursor> MemoryRowSet::Insert(bool buffered) {
  return std::make_unique<MemoryInsertCursor>(*this, buffered);
}

}  // namespace quaro::host
