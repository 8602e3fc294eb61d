#pragma once

// One SQLite transaction on a GeoPackage, checked statement by statement.
// After a full disk, an I/O error or a lock SQLite may end a transaction
// by itself, and every statement after that would commit on its own: so
// the first failure rolls the transaction back, and nothing more is issued
// through it unless it is known to be open. Once it has ended, committed or
// not, the connection takes no write at all: GDAL would otherwise complete
// its deferred work (a spatial index, feature counts) on its own when the
// dataset closes, outside any transaction.

#include <chrono>
#include <string>

#include <gdal.h>

struct sqlite3;

namespace quaro::host::gdal {

// How long a GeoPackage another program holds locked is waited for.
inline constexpr int kGeoPackageBusySeconds = 60;

// The open option that makes GDAL's connection wait for such a lock from
// its first statement on.
std::string GeoPackageBusyOption();

class GeoPackageTransaction {
 public:
  // Begins the transaction on the dataset (a GeoPackage opened for
  // writing), a lock of another program waited for up to `busy`. Raises
  // quaro::Error naming the file when it can't.
  GeoPackageTransaction(GDALDatasetH dataset, std::string path,
                        std::chrono::milliseconds busy = std::chrono::seconds(kGeoPackageBusySeconds));
  // Rolls back a transaction neither committed nor ended.
  ~GeoPackageTransaction();
  GeoPackageTransaction(const GeoPackageTransaction&) = delete;
  GeoPackageTransaction& operator=(const GeoPackageTransaction&) = delete;

  // Before a statement: raises when an earlier one failed, or when SQLite
  // ended the transaction by itself (which rolls nothing more back).
  void EnsureOpen(const std::string& doing);
  // After a statement: when it failed, rolls back and raises, telling a
  // full disk or a lock that outlasted the wait as such.
  void Check(bool succeeded, const std::string& doing);
  void Commit(const std::string& doing);
  // Ends a transaction still open, without a word.
  void Rollback();

  const std::string& Path() const { return path_; }
  sqlite3* Database() const { return database_; }

 private:
  enum class State { Open, Committed, Ended };
  [[noreturn]] void Fail(const std::string& doing, const std::string& gdalMessage);
  void Seal() const;

  GDALDatasetH dataset_;
  sqlite3* database_;
  std::string path_;
  std::chrono::milliseconds busy_;
  State state_ = State::Open;
};

}  // namespace quaro::host::gdal
