// A GeoPackage transaction checked statement by statement: a write that
// finds the disk full rolls the whole transaction back and nothing more
// goes through it; a lock another program holds is waited for, and when it
// outlasts the wait it is told as such.

#include "host/gdal/geopackage_transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/ogr_handles.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;

GdalDatasetPtr OpenForUpdate(const fs::path& path) {
  EnsureGdalRegistered();
  return GdalDatasetPtr(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
}

fs::path EarlierGeoPackage(const test::TempDir& dir) {
  const fs::path path = dir / "result.gpkg";
  test::WriteOgrLayer(path, "GPKG", "earlier", wkbPolygon, 32618, {{"UID", OFTInteger}},
                      {{"POLYGON((0 0,1 0,1 1,0 0))", {std::int64_t{1}}}, {"POLYGON((2 0,3 0,3 1,2 0))", {std::int64_t{2}}}});
  // GDAL completes a new file's tables the first time it opens it to write.
  OpenForUpdate(path).reset();
  return path;
}

std::string Description(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return std::to_string(error.number()) + " " + error.description();
  }
  return "no error";
}

TEST(GeoPackageTransaction, AWriteThatFindsTheDiskFullRollsItAllBackAndNothingMoreGoesThrough) {
  test::TempDir dir;
  const fs::path path = EarlierGeoPackage(dir);
  const std::string before = test::ReadFile(path);
  std::string told;
  {
    GdalDatasetPtr dataset = OpenForUpdate(path);
    ASSERT_NE(dataset, nullptr);
    GeoPackageTransaction transaction(dataset.get(), path.string());
    // A disk that takes a few pages more: SQLite's own limit on the file.
    sqlite3_exec(transaction.Database(), "PRAGMA max_page_count = 40", nullptr, nullptr, nullptr);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset.get(), "new", nullptr, wkbPolygon, nullptr);
    ASSERT_NE(layer, nullptr);
    OgrFieldDefnPtr field(OGR_Fld_Create("note", OFTString));
    OGR_L_CreateField(layer, field.get(), TRUE);
    const std::string note(2000, 'x');
    told = Description([&] {
      for (int i = 0; i < 1000; ++i) {
        transaction.EnsureOpen("Cannot insert a row into new");
        OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
        OGR_F_SetFieldString(feature.get(), 0, note.c_str());
        transaction.Check(OGR_L_CreateFeature(layer, feature.get()) == OGRERR_NONE, "Cannot insert a row into new");
      }
    });
    // Whatever SQLite made of the error, nothing more is issued.
    EXPECT_NE(Description([&] { transaction.EnsureOpen("Cannot write the style"); }).find("an earlier write"),
              std::string::npos);
    EXPECT_NE(Description([&] { transaction.Commit("Cannot commit"); }), "no error");
  }
  EXPECT_EQ(told.rfind("61 Cannot insert a row into new: the disk holding " + path.string() + " is full", 0), 0u)
      << told;
  EXPECT_NE(told.find("(database or disk is full)"), std::string::npos) << told;
  EXPECT_TRUE(test::ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(test::ReadOgrLayer(path, "earlier").rows, (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

TEST(GeoPackageTransaction, ALockOfAnotherProgramIsWaitedForAndOneThatOutlastsTheWaitIsToldAsSuch) {
  test::TempDir dir;
  const fs::path path = EarlierGeoPackage(dir);
  const std::string before = test::ReadFile(path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  auto write = [&](std::chrono::milliseconds busy) {
    return Description([&] {
      GdalDatasetPtr dataset = OpenForUpdate(path);
      GeoPackageTransaction transaction(dataset.get(), path.string(), busy);
      OGRLayerH layer = GDALDatasetGetLayerByName(dataset.get(), "earlier");
      OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
      OGR_F_SetFieldInteger(feature.get(), 0, 3);
      transaction.EnsureOpen("Cannot insert a row into earlier");
      transaction.Check(OGR_L_CreateFeature(layer, feature.get()) == OGRERR_NONE, "Cannot insert a row into earlier");
      transaction.Commit("Cannot commit to earlier");
    });
  };
  const auto waited = [&](std::chrono::milliseconds busy, std::string* told) {
    const auto start = std::chrono::steady_clock::now();
    *told = write(busy);
    return std::chrono::steady_clock::now() - start;
  };

  // The other program writes: readers go on, a second writer waits.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE scratch(a)", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string outlasted;
  EXPECT_GE(waited(std::chrono::milliseconds(300), &outlasted), std::chrono::milliseconds(300));
  EXPECT_EQ(outlasted.rfind("75 Cannot start writing to " + path.string() + ": another program kept " + path.string() +
                                " locked for more than 300 ms (database is locked)",
                            0),
            0u)
      << outlasted;
  EXPECT_TRUE(test::ReadFile(path) == before) << "the file changed";

  // Let go after a moment: the write waits and goes through.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK; BEGIN IMMEDIATE; CREATE TABLE scratch(a)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  std::string after;
  EXPECT_GE(waited(std::chrono::seconds(20), &after), std::chrono::milliseconds(300));
  EXPECT_EQ(after, "no error");
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(test::ReadOgrLayer(path, "earlier").rows.size(), 3u);
}

}  // namespace
}  // namespace quaro::host::gdal
