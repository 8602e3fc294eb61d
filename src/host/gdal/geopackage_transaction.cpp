/*
 * Runs one write transaction on a GeoPackage through GDAL's transaction calls and the SQLite
 * handle beneath them, whose autocommit flag tells whether a transaction is really open. The
 * constructor begins it and takes the write lock; callers then put EnsureOpen before a statement
 * and Check after it, and end with Commit. A failed statement goes through Fail, which rolls back
 * and raises an error chosen from SQLite's code and GDAL's message.
 */
#include "host/gdal/geopackage_transaction.h"

#include <sqlite3.h>

#include <cpl_error.h>

#include "host/gdal/ogr_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string GeoPackageBusyOption() {
  return "PRELUDE_STATEMENTS=PRAGMA busy_timeout=" + std::to_string(kGeoPackageBusySeconds * 1000);
}

GeoPackageTransaction::GeoPackageTransaction(GDALDatasetH dataset, std::string path, std::chrono::milliseconds busy)
    : dataset_(dataset),
      database_(static_cast<sqlite3*>(GDALGetInternalHandle(dataset, "SQLITE_HANDLE"))),
      path_(std::move(path)),
      busy_(busy) {
  if (!database_) throw Error(errc::kHost, kErrorSource, "Cannot write to " + path_ + ": it is not an SQLite file");
  sqlite3_busy_timeout(database_, static_cast<int>(busy_.count()));
  CPLErrorReset();
  const bool begun = GDALDatasetStartTransaction(dataset_, FALSE) == OGRERR_NONE;
  // Autocommit is on while no transaction is open, so a begin that GDAL calls done but that left
  // it on counts as failed. Fail has to roll back here, as a constructor that throws runs no
  // destructor.
  if (!begun || sqlite3_get_autocommit(database_)) {
    const std::string message = CPLGetLastErrorMsg();
    Fail("Cannot start writing to " + path_, message);
  }
  // The write lock at once, by a write that changes nothing: a transaction
  // that reads first is refused a lock another writer holds without any
  // wait (SQLite's way out of the deadlock), where this one waits.
  if (sqlite3_exec(database_, "DELETE FROM gpkg_contents WHERE 0", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("Cannot start writing to " + path_, sqlite3_errmsg(database_));
  }
}

GeoPackageTransaction::~GeoPackageTransaction() { Rollback(); }

void GeoPackageTransaction::EnsureOpen(const std::string& doing) {
  if (state_ != State::Open) {
    throw Error(errc::kHost, kErrorSource, doing + " (" + path_ + "): an earlier write to it failed");
  }
  if (sqlite3_get_autocommit(database_)) {
    Fail(doing, "SQLite ended the transaction after an error; nothing more is written");
  }
}

void GeoPackageTransaction::Check(bool succeeded, const std::string& doing) {
  if (succeeded) return;
  // Copied before Fail, whose rollback resets GDAL's error. It is the last message GDAL recorded,
  // so Check belongs straight after its statement.
  const std::string message = CPLGetLastErrorMsg();
  Fail(doing, message);
}

void GeoPackageTransaction::Commit(const std::string& doing) {
  EnsureOpen(doing);
  CPLErrorReset();
  // Autocommit still off means the transaction is still open, whatever GDAL returned.
  if (GDALDatasetCommitTransaction(dataset_) != OGRERR_NONE || !sqlite3_get_autocommit(database_)) {
    const std::string message = CPLGetLastErrorMsg();
    Fail(doing, message);
  }
  state_ = State::Committed;
  Seal();
}

void GeoPackageTransaction::Seal() const { sqlite3_exec(database_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr); }

void GeoPackageTransaction::Rollback() {
  if (state_ != State::Open) return;
  state_ = State::Ended;
  // Rolled back and sealed before GDAL hears of it: GDAL's own rollback
  // goes on to write what it had deferred, which must not reach the file.
  if (!sqlite3_get_autocommit(database_)) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  Seal();
  // GDAL then learns that it's over (its ROLLBACK finds none and changes
  // nothing).
  QuietGdalErrors quiet;
  GDALDatasetRollbackTransaction(dataset_);
  CPLErrorReset();
}

void GeoPackageTransaction::Fail(const std::string& doing, const std::string& gdalMessage) {
  // Read before Rollback, whose own statements replace the code. The mask cuts an extended code to
  // its primary one: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
  const int code = sqlite3_errcode(database_) & 0xff;
  Rollback();
  state_ = State::Ended;
  // The code tells of SQLite's latest call, which may come after the one that failed, so GDAL's
  // message is searched as well.
  const bool locked = code == SQLITE_BUSY || code == SQLITE_LOCKED || Holds(gdalMessage, "database is locked") ||
                      Holds(gdalMessage, "database table is locked");
  const bool full = code == SQLITE_FULL || Holds(gdalMessage, "database or disk is full");
  if (locked) {
    // 60000 ms reads as "60 s", 1500 ms as "1500 ms".
    const std::string waited = busy_.count() % 1000 == 0 ? std::to_string(busy_.count() / 1000) + " s"
                                                         : std::to_string(busy_.count()) + " ms";
    throw Error(errc::kPathFileAccess, kErrorSource,
                doing + ": another program kept " + path_ + " locked for more than " + waited +
                    " (database is locked); nothing was written to it");
  }
  if (full) {
    throw Error(errc::kDiskFull, kErrorSource,
                doing + ": the disk holding " + path_ + " is full (database or disk is full); nothing was written to it");
  }
  std::string text = doing + " (" + path_ + ")";
  if (!gdalMessage.empty()) text += ": " + gdalMessage;
  throw Error(errc::kHost, kErrorSource, text + "; nothing was written to it");
}

}  // namespace quaro::host::gdal
